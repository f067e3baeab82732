#pragma once

#include "app/StartMessages.h"

// The start-up's messages through the program's own message dialog, once the
// application object exists. Kinds are the dialog's: warning, error,
// information, confirmation.
class TStartMessagesDialog : public TStartMessages {
public:
    int32_t ShowMsgDlg(const QString& text, int32_t kind) override;
    void ShowMessage(const QString& text) override;

    // The last error an unattended run met, on one line; "" when none. Such
    // a run ends with it on standard error, as its one line.
    const QString& UnattendedError() const { return unattendedError_; }

private:
    QString unattendedError_;
};
