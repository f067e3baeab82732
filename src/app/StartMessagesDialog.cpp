#include "app/StartMessagesDialog.h"

#include "foundation/Logs.h"
#include "ui/look/MsgDlg.h"

int32_t TStartMessagesDialog::ShowMsgDlg(const QString& text, int32_t kind)
{
    if (kind == MsgError) {
        lastError_ = text.simplified();
        // Said once, by the end of the run, not here as well.
        if (MsgDlgUnattended() && gLogs.load(std::memory_order_acquire) == nullptr)
            return UnattendedResult(kind, -1);
    }
    return ::ShowMsgDlg(text, kind);
}

void TStartMessagesDialog::ShowMessage(const QString& text)
{
    // The start-up's plain messages are its failures that end it.
    lastError_ = text.simplified();
    ::ShowMsgDlg(text, mkInformation);
}
