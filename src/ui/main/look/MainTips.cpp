#include "ui/main/look/MainTips.h"

#include "settings/Lang.h"
#include "ui/look/BbcodeMarkup.h"

namespace {

// "Did you know?" in the heading's blue and size, three breaks below it.
QString heading()
{
    return BBCodeColor(BBCodeSize(GetLangText(11940), 12), 0x097FA8) + QStringLiteral("\r\n\r\n\r\n");
}

} // namespace

std::optional<TMainTip> MainTipOfKind(int32_t kind)
{
    switch (kind) {
    case 0:
        return TMainTip{GetLangText1(11910, BBCodeBold(GetLangText(11180))), 0};
    case 1:
        return TMainTip{GetLangText(11911), 1};
    case 2:
        return TMainTip{heading() + GetLangText(11912), 2};
    case 4:
        return TMainTip{heading() + GetLangText1(11914, BBCodeBold(GetLangText1(10220, QString()))), 4};
    case 5:
        return TMainTip{heading() + GetLangText(11915), 5};
    default:
        return std::nullopt;
    }
}
