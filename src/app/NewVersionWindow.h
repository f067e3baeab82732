#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

// The window that announces a new version once: the announced version as
// plain text, the download page's link and the release notes' link. A
// click on a link opens it in the user's browser, for http and https only.
class TfNewVersion : public QDialog {
public:
    TfNewVersion(QWidget* owner, const QString& version);

    QLabel* NewVersionLabel() const { return lNewVersion; }
    QLabel* UrlLabel() const { return llURL; }
    QLabel* ReleaseNoteLabel() const { return llReleaseNote; }
    QPushButton* OkButton() const { return bOk; }

    // What opens a clicked link; QDesktopServices unless a test records it.
    using TOpener = std::function<void(const QUrl&)>;
    static void SetOpener(TOpener opener);

    void llURLLinkClick(const QString& link);

private:
    QString m_version;
    QPushButton* bOk = nullptr;
    QWidget* pTop = nullptr;
    QLabel* imLogo = nullptr;
    QLabel* lNewVersion = nullptr;
    QLabel* llURL = nullptr;
    QLabel* llReleaseNote = nullptr;
};

// Shows the window modally over `owner` and returns once the user closed it.
void ShowNewVersion(QWidget* owner, const QString& version);
