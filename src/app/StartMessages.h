#pragma once

#include <QString>

#include <cstdint>

// Message kinds and answers of the program's message dialog.
enum TMsgDlgKind : int32_t { MsgWarning = 0, MsgError = 1, MsgInformation = 2, MsgConfirmation = 3 };
constexpr int32_t kMsgResultOk = 1;

// What the start-up tells the user, before any window exists. The program's
// message dialog takes this place once the look is built; until then, and
// in a run without windows, the texts go to standard error.
class TStartMessages {
public:
    virtual ~TStartMessages() = default;
    // The program's own dialog, modal, with the buttons of its kind and the
    // default width; answers its modal result.
    virtual int32_t ShowMsgDlg(const QString& text, int32_t kind) = 0;
    // The platform's plain message box, for what happens before the
    // program's dialog can show.
    virtual void ShowMessage(const QString& text) = 0;
};

// The one in force; the standard-error one when none was set. Main thread.
TStartMessages& StartMessages();
// Null puts the standard-error one back. The object must outlive its use.
void SetStartMessages(TStartMessages* messages);
