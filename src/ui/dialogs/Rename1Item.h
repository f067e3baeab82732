#pragma once

// The dialog that renames one file of the results by hand, in its folder.
// It tests nothing of the name itself: the item's rename answers, and a
// refusal is logged and said in words, the dialog staying open with the
// typed name. It closes with 1 after a rename and 2 after Cancel. No close
// box; Escape does nothing; Enter renames (Rename is the default button).

#include <QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TScanItem;

class TfRename1Item : public QDialog {
    Q_OBJECT

public:
    TfRename1Item(QWidget* owner, TScanItem& item);

    QWidget* pTop = nullptr;
    QLabel* lFilename = nullptr;
    QLineEdit* eFilename = nullptr;
    QPushButton* bRename = nullptr;
    QPushButton* bCancel = nullptr;

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void bRenameClick();

    TScanItem& TargetItem;
};

// Where the name's base ends: the selection the dialog opens with covers the
// name up to its last ".", or the whole name without one; a name whose only
// dot is its first character selects nothing.
int32_t BaseNameSelectionLength(const QString& name);

// Shows the dialog modally over the active window and answers its modal result.
int32_t ExecuteRename1Item(TScanItem& item);

// Test hook: called with the dialog right before it would run modally; a
// hook that returns a result ends the dialog with it instead of waiting.
using TRename1ItemExecHook = std::function<int32_t(TfRename1Item&)>;
void SetRename1ItemExecHook(TRename1ItemExecHook hook);
