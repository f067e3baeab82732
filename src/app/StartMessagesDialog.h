#pragma once

#include "app/StartMessages.h"

// The start-up's messages through the program's own message dialog, once the
// application object exists. Kinds are the dialog's: warning, error,
// information, confirmation.
class TStartMessagesDialog : public TStartMessages {
public:
    int32_t ShowMsgDlg(const QString& text, int32_t kind) override;
    void ShowMessage(const QString& text) override;

    // The last error the start-up met, on one line; "" when none. A start
    // that fails ends with it on standard error, as its one line.
    const QString& LastError() const { return lastError_; }

private:
    QString lastError_;
};
