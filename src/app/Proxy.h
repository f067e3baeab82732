#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The proxy dialog: whether web requests go through an HTTP proxy, and its
// host, port, user name and password (settings ProxyON ... ProxyPassword).
// OK stores all five as typed, also from disabled edits, once the port is a
// number from 1 to 65535; a bad port is named in a message and nothing is
// stored. Cancel and the close box store nothing. The password shows and is
// stored in plain text, as the settings file keeps it (readable by the user
// alone).
class TfProxy : public QDialog {
public:
    explicit TfProxy(QWidget* owner);

    QCheckBox* UseProxy() const { return cbUseProxy; }
    QLineEdit* Host() const { return leHost; }
    QLineEdit* Port() const { return lePort; }
    QLineEdit* Username() const { return leUsername; }
    QLineEdit* Password() const { return lePassword; }
    QPushButton* OkButton() const { return bOk; }
    QPushButton* CancelButton() const { return bCancel; }

    void cbUseProxyClick();
    void bOkClick();

private:
    QWidget* pTop = nullptr;
    QLineEdit* leHost = nullptr;
    QLineEdit* lePort = nullptr;
    QLineEdit* leUsername = nullptr;
    QLineEdit* lePassword = nullptr;
    QCheckBox* cbUseProxy = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancel = nullptr;
};

// The port typed, when it is a decimal number from 1 to 65535.
std::optional<int32_t> ProxyPortOf(const QString& text);

// bProxyClick: the dialog, modal over `owner`.
void ShowProxyDialog(QWidget* owner);
