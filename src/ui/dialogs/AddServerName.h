#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class QPushButton;
class TLabeledEdit;

// The small modal dialog in which the user types the name of a server that
// discovery does not find. It checks nothing: the caller decides whether the
// name can be one. Escape does nothing, since no button answers to it; the
// close box cancels.
class TfAddServerName : public QDialog {
    Q_OBJECT

public:
    // `name` receives the typed text only when the user confirms.
    TfAddServerName(QWidget* owner, QString* name);

    QWidget* pTop = nullptr;
    TLabeledEdit* leServerName = nullptr;
    QPushButton* bAdd = nullptr;
    QPushButton* bCancel = nullptr;

    // The close box, as Cancel: modal result 2.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void leServerNameChange(const QString& text);
    void bAddClick();

    QString* m_name;
};

// Shows the dialog modally: 1 when the user confirmed with Add (or Enter
// while Add is enabled), the name then being exactly what was typed;
// another result, and the name untouched, when cancelled or closed.
int32_t ExecuteAddServerName(QString& name);

// Test hook: called with the dialog right before it would run modally; a
// hook that returns a result ends the dialog with it instead of waiting.
using TAddServerNameExecHook = std::function<int32_t(TfAddServerName&)>;
void SetAddServerNameExecHook(TAddServerNameExecHook hook);
