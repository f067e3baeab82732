#include "ui/main/look/MainHelpBoxes.h"

#include "settings/Lang.h"
#include "ui/look/BbcodeMarkup.h"

#include <QStringList>

namespace {

QString T(int32_t id)
{
    return GetLangText(id);
}

const QString kParagraph = QStringLiteral("\r\n\r\n");

} // namespace

QString HelpSeparatorLine()
{
    return QString(46, QLatin1Char(' ')) + QStringLiteral("❊ ❊ ❊");
}

QString CriteriaHelpText()
{
    const QString colon = T(213);
    QString text = BBCodeColor(BBCodeSize(T(11920) + colon, 12), kHelpHeadingColour);
    text += QStringLiteral("\r\n\r\n\r\n\t☛") + T(11921);
    text += QStringLiteral("\r\n\r\n\t☛") + T(11922);
    text += kParagraph;
    text += BBCodeColor(HelpSeparatorLine(), kHelpHeadingColour);
    text += kParagraph + BBCodeUnderline(T(11923) + colon);
    text += kParagraph + T(11924);
    text += kParagraph + GetLangTextN(11925, {T(10500), T(10184), T(10522)}) + QLatin1Char(' ') + T(11926);
    text += kParagraph + T(11927);
    return text;
}

QString CloudHelpText()
{
    return T(11960) + QLatin1Char(' ') + T(11961) + kParagraph
           + GetLangText2(11962, BBCodeBold(T(10000)), BBCodeBold(T(11209))) + kParagraph + T(11963) + kParagraph
           + GetLangText1(11964, BBCodeItalic(QStringLiteral("Google Drive, DropBox, pCloud, …"))) + kParagraph
           + GetLangText1(11965, BBCodeBold(T(11004)));
}

QString CloudVolumeNameHelpText()
{
    return BBCodeColor(T(10854), kHelpHeadingColour) + T(213) + QStringLiteral("\r\n\r\n☑ ") + T(10855) + kParagraph
           + GetLangText1(10856, BBCodeBold(T(11004)));
}
