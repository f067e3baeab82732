#include "app/StartMessagesDialog.h"

#include "ui/look/MsgDlg.h"

int32_t TStartMessagesDialog::ShowMsgDlg(const QString& text, int32_t kind)
{
    return ::ShowMsgDlg(text, kind);
}

void TStartMessagesDialog::ShowMessage(const QString& text)
{
    ::ShowMsgDlg(text, mkInformation);
}
