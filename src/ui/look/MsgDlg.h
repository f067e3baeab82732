#pragma once

#include "ui/look/MsgDlgRules.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// The program's own message dialog: a kind icon and caption, the word-wrapped
// message on a top band, one set of answer buttons, and, for a caller that
// passes its remembered-answer combo, the always-combo below them. The
// controls carry their names as object names.
class TfMsgDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kDesignedWidth = 488;
    static constexpr int32_t kDesignedHeight = 136;
    static constexpr int32_t kTopHeight = 78;
    static constexpr int32_t kIconLeft = 13;
    static constexpr int32_t kIconTop = 13;
    static constexpr int32_t kIconSize = 50;
    static constexpr int32_t kLabelLeft = 90;
    static constexpr int32_t kLabelTop = 20;
    static constexpr int32_t kLabelRight = 20;
    static constexpr int32_t kButtonWidth = 89;
    static constexpr int32_t kButtonHeight = 33;
    static constexpr int32_t kButtonTop = 90;
    static constexpr int32_t kComboStrip = 20;

    // cbCaller: the caller's remembered-answer combo (its "Tag" property
    // chooses the items), or null; not owned. width -1 is the designed one.
    TfMsgDlg(QWidget* owner, QComboBox* cbCaller, int32_t width, int32_t buttons, int32_t kind, const QString& text);

    QPushButton* Button(int32_t result) const;
    QComboBox* QuestionAlways() const { return cbQuestionAlways; }
    QWidget* TopPanel() const { return pTop; }
    QLabel* Message() const { return lMessage; }
    QLabel* Icon() const { return imIcon; }

    void done(int result) override;
    void reject() override;

private:
    void SetKindAndButtons(int32_t kind, int32_t buttons);
    void cbQuestionAlwaysChange(int index);

    QWidget* pTop = nullptr;
    QLabel* imIcon = nullptr;
    QLabel* lMessage = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bYes = nullptr;
    QPushButton* bNo = nullptr;
    QPushButton* bCancel = nullptr;
    QPushButton* bRetry = nullptr;
    QPushButton* bIgnore = nullptr;
    QComboBox* cbQuestionAlways = nullptr;
    QComboBox* cbCaller = nullptr;
    int32_t m_labelTopMargin = kLabelTop;
};

// The combo's Tag ("Tag" property, 0 when unset).
int32_t ComboTag(const QComboBox* combo);

// Shows the question and answers its modal result (1 Ok, 2 Cancel, 4 Retry,
// 5 Ignore, 6 Yes, 7 No). A remembered-answer combo that holds an
// always-answer answers at once. In an unattended run nothing shows: the
// kind and text are logged (standard error while there is no log) and the
// set's default button answers. buttons and width -1: the defaults.
int32_t ShowMsgDlg(const QString& text, int32_t kind, int32_t buttons = -1, int32_t width = -1,
                   QComboBox* cbCaller = nullptr);
// True when nothing exists at the name or the user agrees to replace it.
bool ConfirmOverwrite(const QString& fileName);

// The start-up tells whether the command line makes the run unattended.
void SetMsgDlgUnattended(bool unattended);
bool MsgDlgUnattended();

// The modal result an unattended run gives for the kind and set.
int32_t UnattendedResult(int32_t kind, int32_t buttons);

// Test hook: called with each dialog right before it would run modally; a
// hook that returns a result ends the dialog with it instead of waiting.
using TMsgDlgExecHook = std::function<int32_t(TfMsgDlg&)>;
void SetMsgDlgExecHook(TMsgDlgExecHook hook);
