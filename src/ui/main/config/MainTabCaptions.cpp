#include "ui/main/config/MainTabCaptions.h"

#include "foundation/widgets/LibGenTextFit.h"
#include "settings/Lang.h"
#include "sysinfo/SysinfoVersion.h"
#include "ui/look/ThemeValues.h"
#include "ui/main/Main.h"
#include "ui/main/form/Main2ControlLists.h"

#include <QImage>
#include <QPainter>
#include <QTabWidget>

#include <algorithm>

namespace {

// Blank runs are measured in the font of the control whose tabs show them,
// on a canvas of the control's resolution.
QString blankOfWidth(const QString& text, const QWidget* measure)
{
    if (!measure)
        return {};
    QImage surface(1, 1, QImage::Format_ARGB32_Premultiplied);
    constexpr double kInchesPerMetre = 1 / 0.0254;
    surface.setDotsPerMeterX(qRound(measure->logicalDpiX() * kInchesPerMetre));
    surface.setDotsPerMeterY(qRound(measure->logicalDpiY() * kInchesPerMetre));
    QPainter canvas(&surface);
    canvas.setFont(measure->font());
    return BlankOfTextWidth(text, canvas);
}

struct TTabPadding {
    QChar LeadChar = QLatin1Char(' ');
    int32_t Lead = 0;
    int32_t Trail = 0;
};

class TCaptionWriter {
public:
    TCaptionWriter(TfMain& form, const char* pages, const char* measuredOn, const TTabPadding& padding)
        : m_pages(form.findChild<QTabWidget*>(QLatin1String(pages)))
        , m_measure(form.findChild<QWidget*>(QLatin1String(measuredOn)))
        , m_padding(padding)
    {
    }

    // A count of 0 keeps the room of a one-digit count in blanks, so that
    // the caption does not jump when the first item is checked.
    void Write(QWidget* page, int32_t textId, int32_t count)
    {
        QString countPart = TabCountPart(count, OSVersionCode.load());
        if (count == 0)
            countPart = blankOfWidth(countPart, m_measure);
        write(page, textId, countPart);
    }

    void WriteWithoutCount(QWidget* page, int32_t textId)
    {
        write(page, textId, blankOfWidth(TabCountPart(0, OSVersionCode.load()), m_measure));
    }

private:
    void write(QWidget* page, int32_t textId, const QString& countPart)
    {
        const int32_t index = m_pages && page ? m_pages->indexOf(page) : -1;
        if (index < 0)
            return;
        m_pages->setTabText(index, TabCaption(m_padding.LeadChar, m_padding.Lead, GetLangText(textId), countPart,
                                              m_padding.Trail));
    }

    QTabWidget* m_pages;
    const QWidget* m_measure;
    TTabPadding m_padding;
};

} // namespace

QString TabCountPart(int32_t count, int32_t osVersionCode)
{
    if (osVersionCode < kOSVersionCodeWindows10)
        return {};
    return QLatin1Char(' ') + EnclosedNumberText(count, 0, true);
}

QString TabCaption(QChar leadChar, int32_t lead, const QString& text, const QString& countPart, int32_t trail)
{
    return QString(std::max(lead, 0), leadChar) + text + countPart + QString(std::max(trail, 0), QLatin1Char(' '));
}

QChar CriteriaTabLeadChar(const QString& fontFamily)
{
    return fontFamily == QLatin1String("Segoe Print") ? QChar(u' ') : QChar(u'\u2005');
}

void TfMain::SetConfigTabCaptions()
{
    if (!CtrlLists)
        return;
    const TThemeValues& theme = ThemeValues();
    const TTabPadding configPadding{QLatin1Char(' '), theme.TabConfigTrims.First + GetLangCaptionBlanks(252),
                                    theme.TabConfigTrims.Second + GetLangCaptionBlanks(253)};
    TCaptionWriter config(*this, "pcConfig", "pcConfig", configPadding);
    config.WriteWithoutCount(Control<QWidget>(QStringLiteral("tsMode")), 10506);
    config.Write(Control<QWidget>(QStringLiteral("tsCriteria")), 10507, CtrlLists->CountCheckedCriteria());
    config.Write(Control<QWidget>(QStringLiteral("tsFilters")), 10402, CtrlLists->CountCheckedFilters());

    const auto* criteria = Control<QWidget>(QStringLiteral("pcCriteria"));
    const TTabPadding subPadding{CriteriaTabLeadChar(criteria ? criteria->font().family() : QString()),
                                 theme.TabCriteriaTrims.First + GetLangCaptionBlanks(254),
                                 theme.TabCriteriaTrims.Second + GetLangCaptionBlanks(255)};
    // The filters' pages are measured in the criteria pages' font as well.
    TCaptionWriter criteriaPages(*this, "pcCriteria", "pcCriteria", subPadding);
    TCaptionWriter filterPages(*this, "pcFilters", "pcCriteria", subPadding);
    static const struct {
        const char* page;
        int32_t textId;
        bool filter;
    } kSubPages[] = {
        {"tsCritProperties", 10592, false}, {"tsCritFileX", 10508, false}, {"tsCritImage", 10594, false},
        {"tsCritVideo", 10596, false},      {"tsCritAudio", 10598, false}, {"tsFiltProperties", 10592, true},
        {"tsFiltImage", 10594, true},       {"tsFiltVideo", 10596, true},  {"tsFiltAudio", 10598, true},
    };
    for (const auto& sub : kSubPages) {
        QWidget* page = Control<QWidget>(QLatin1String(sub.page));
        (sub.filter ? filterPages : criteriaPages).Write(page, sub.textId, CtrlLists->CountCheckedOnPage(page));
    }
}
