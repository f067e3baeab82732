#include "ui/dialogs/RenameNItemsHelp.h"

#include "settings/Lang.h"
#include "ui/look/BbcodeMarkup.h"

#include <QMouseEvent>

namespace {

QString text(int32_t id)
{
    return GetLangText(id);
}

// "description (detail)"
QString withDetail(int32_t id, const QString& detail)
{
    return text(id) + QStringLiteral(" (") + detail + u')';
}

TTagHelpLine tagLine(const char* tag, const QString& description)
{
    TTagHelpLine line;
    line.Tag = QString::fromUtf8(tag);
    line.Description = description;
    line.Clickable = true;
    return line;
}

TTagHelpLine heading(const QString& textOfLine)
{
    TTagHelpLine line;
    line.Tag = textOfLine;
    return line;
}

TTagHelpLine exampleLine(const char* tag, const QString& description, const char* insert, const char* example,
                         const char* result)
{
    TTagHelpLine line = tagLine(tag, description);
    line.InsertText = QString::fromUtf8(insert);
    line.Example = example[0] != '\0' ? text(108) + QString::fromUtf8(example) : QString();
    line.Result = QString::fromUtf8(result);
    return line;
}

} // namespace

std::vector<TTagHelpLine> TagHelpLines(int32_t mode)
{
    const QString metadata = text(15950);
    const QString pixels = text(12318);
    std::vector<TTagHelpLine> lines = {
        heading(text(19105) + text(213)),
        tagLine("<f>", text(19050)),
        tagLine("<e>", withDetail(19051, text(19052))),
        tagLine("<pf>", text(19055)),
        tagLine("<d>", withDetail(19060, text(19061) + u'-' + text(19062) + u'-' + text(19063))),
        tagLine("<dY>", withDetail(19060, text(19061))),
        tagLine("<dM>", withDetail(19060, text(19062))),
        tagLine("<dD>", withDetail(19060, text(19063))),
        tagLine("<t>", withDetail(19070, text(19071) + u'-' + text(19072) + u'-' + text(19073))),
        tagLine("<tH>", withDetail(19070, text(19071))),
        tagLine("<tM>", withDetail(19070, text(19072))),
        tagLine("<tS>", withDetail(19070, text(19073))),
        tagLine("<sB>", text(19080) + QStringLiteral(" (B)")),
        tagLine("<sK>", text(19080) + QStringLiteral(" (KB)")),
        tagLine("<sM>", text(19080) + QStringLiteral(" (MB)")),
        tagLine("<sG>", text(19080) + QStringLiteral(" (GB)")),
        exampleLine("<q1\u20269>", text(19085), "<q9>", ": <q4>", "\u21D2 0001 0002 0003 0004 \u2026"),
        exampleLine("<q1\u20269,x>", text(19085) + QStringLiteral(",x\u2080"), "<q9,0>", ": <q4,3>",
                    "\u21D2 0003 0004 0005 0006 \u2026"),
        exampleLine("<q1\u20269,x,y>", text(19085) + QStringLiteral(",x\u2080,\u2B08"), "<q9,0,10>", ": <q4,0,10>",
                    "\u21D2 0000 0010 0020 0030 \u2026"),
        exampleLine("<#1\u20269>", text(16100), "<#9>", ": <#1>", ""),
    };
    if (mode != 0) {
        lines.push_back(TTagHelpLine());
        const std::pair<const char*, QString> media[] = {
            {"<mTI>", withDetail(10620, metadata)}, {"<mAL>", withDetail(10622, metadata)},
            {"<mAR>", withDetail(10624, metadata)}, {"<mGE>", withDetail(10638, metadata)},
            {"<mCO>", withDetail(10640, metadata)}, {"<mYE>", withDetail(10636, metadata)},
            {"<mTN>", withDetail(15907, metadata)}, {"<mM>", withDetail(10610, metadata)},
            {"<mD>", withDetail(10566, metadata)},  {"<mLAT>", withDetail(12310, metadata)},
            {"<mLONG>", withDetail(12312, metadata)}, {"<iW>", withDetail(12314, pixels)},
            {"<iH>", withDetail(12316, pixels)},    {"<iC>", text(10632)},
            {"<iCF>", text(19086)},
        };
        for (const auto& [tag, description] : media)
            lines.push_back(tagLine(tag, description));
    }
    lines.push_back(TTagHelpLine());
    lines.push_back(heading(text(19106) + text(213)));
    lines.push_back(exampleLine("(p,s)", text(19110), "(1,9)", ": <dY(3,2)>", "\"2026\"\t\t\u21D2 \"26\""));
    lines.push_back(
        exampleLine("(\"\")", text(19111), "", ": <f(\"Name\")>", "\"FileName.ext\"\t\u21D2 \"File.ext\""));
    lines.push_back(exampleLine("(\"\",\"\")", text(19112), "", ": <f(\"Name\",\"ABC\")>",
                                "\"FileName.ext\"\t\u21D2 \"FileABC.ext\""));
    lines.push_back(exampleLine("(s,\"\")", text(19113), "(9,\"\")", ": <iW(6,\"0\")> Pixels",
                                "\"1024Pixels\"\t\u21D2 \"001024 Pixels\""));
    lines.push_back(heading(QStringLiteral(" ")));
    return lines;
}

TLabelBaslise::TLabelBaslise(QWidget* owner)
    : QLabel(owner)
{
}

void TLabelBaslise::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (Clickable)
        emit DoubleClicked(this);
    QLabel::mouseDoubleClickEvent(event);
}

QString RenameHelpText()
{
    const QString courier = QStringLiteral("Courier New");
    constexpr int32_t kCodeColour = 0x095874;
    const QString names = QStringLiteral(" (\"") + text(19050) + QStringLiteral("\" \"") + text(19051)
                          + QStringLiteral("\")");
    const QString current =
        BBCodeColor(BBCodeFont(QStringLiteral("<f><e> ") + BBCodeBold(names), courier), kCodeColour);
    const QString example = BBCodeColor(BBCodeFont(QStringLiteral("<mTN(2,\"0\")>-<mTI><e>"), courier), kCodeColour);
    const QString gap = QStringLiteral("\r\n\r\n");
    return text(19360) + u' ' + text(19361) + gap + text(19362) + gap + GetLangText1(19363, current) + gap
           + GetLangText2(19364, BBCodeBold(text(19024)), BBCodeBold(text(19025))) + gap + text(107) + text(213)
           + u' ' + GetLangText1(19365, example);
}
