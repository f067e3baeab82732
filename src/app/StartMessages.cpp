#include "app/StartMessages.h"

#include <cstdio>

namespace {

class StandardErrorMessages final : public TStartMessages {
public:
    int32_t ShowMsgDlg(const QString& text, int32_t /*kind*/) override
    {
        ShowMessage(text);
        return kMsgResultOk;
    }
    void ShowMessage(const QString& text) override
    {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    }
};

StandardErrorMessages gStandardError;
TStartMessages* gMessages = nullptr;

} // namespace

TStartMessages& StartMessages()
{
    return gMessages ? *gMessages : gStandardError;
}

void SetStartMessages(TStartMessages* messages)
{
    gMessages = messages;
}
