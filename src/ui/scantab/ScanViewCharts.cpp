// The page's two chart sheets: their charts, made at the first showing of
// the sheet, the popup that switches between volume and number of files and
// copies the rows, and the recomputations the scan and the grid ask for.

#include "ui/scantab/ScanStatsChart.h"
#include "ui/scantab/ScanViewPage.h"

#include "engine/Scan.h"
#include "model/ScanGroupItems.h"
#include "settings/Lang.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/scantab/ScanViewRefs.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// The tab always asks for at most 50 bars and a summary bar for the rest.
constexpr int32_t kChartRows = 50;

// Looks up a reference control by its field name; the result is null when that control is not a
// QLabel.
const QLabel* refLabel(const TScanPageRefs& refs, const char* field)
{
    return qobject_cast<const QLabel*>(RequireRef(refs, QLatin1String(field)));
}

} // namespace

// Takes the theme's six histogram colours and the reference labels' text colours and fonts. A
// missing label leaves its colour at 0 and its font at the default.
TStatsChartTemplate TScanPage::chartTemplate() const
{
    const TThemeValues& theme = ThemeValues();
    const QLabel* ext = refLabel(*m_refs, "lHistoExt");
    const QLabel* value = refLabel(*m_refs, "lHistoVal");
    TStatsChartTemplate look;
    look.Look.Bars = {theme.ColorStatsHistoA, theme.ColorStatsHistoB, theme.ColorStatsHistoC,
                      theme.ColorStatsHistoD, theme.ColorStatsHistoE, theme.ColorStatsHistoF};
    if (ext != nullptr) {
        look.Look.ExtColour = FromQColor(ext->palette().color(QPalette::WindowText));
        look.ExtFont = ext->font();
    }
    if (value != nullptr) {
        look.Look.ValueColour = FromQColor(value->palette().color(QPalette::WindowText));
        look.ValueFont = value->font();
    }
    return look;
}

void TScanPage::ChartSheetShown(int32_t kind)
{
    // A reference to the page's own pointer, so a chart made here is stored in StatsChart1 or
    // StatsChart2.
    TScanStatsChart*& chart = kind == 1 ? StatsChart1 : StatsChart2;
    if (chart == nullptr) {
        // The locale's decimal point goes into the hints' percentages; '.' is used when the locale
        // gives none.
        const QString point = QLocale().decimalPoint();
        auto items = [this, kind](std::vector<TScanItem*>& list) {
            if (kind == 1) {
                Scan.CollectItems(list);
                return;
            }
            // Kind 2 counts the files of the groups the grid shows now. Without a grid or shown
            // groups the list stays empty and the chart has no rows.
            const std::vector<TGroupItems*>* groups = Scan.Grid != nullptr ? Scan.Grid->ShownGroups() : nullptr;
            if (groups != nullptr)
                for (const TGroupItems* group : *groups)
                    list.insert(list.end(), group->Items().begin(), group->Items().end());
        };
        chart = new TScanStatsChart(kind == 1 ? sbStatsHisto1 : sbStatsHisto2, kind, m_scale,
                                    point.isEmpty() ? QChar(u'.') : point.front(), std::move(items),
                                    [this] { return chartTemplate(); });
    }
    // Every showing recomputes, so the chart follows changes made while another sheet was shown.
    computeChart(kind, kChartRows);
}

void TScanPage::computeChart(int32_t kind, int32_t maxRows)
{
    // Does nothing before the sheet's first showing. The summary row is always requested, and
    // volume mode follows the popup's check mark.
    if (TScanStatsChart* chart = Chart(kind))
        chart->Compute(maxRows, true, (kind == 1 ? miStatsHisto1Volume : miStatsHisto2Volume)->isChecked());
}

void TScanPage::SetChartPopupCaptions(int32_t kind)
{
    (kind == 1 ? miStatsHisto1Volume : miStatsHisto2Volume)->setText(GetLangText(11160));
    (kind == 1 ? miStatsHisto1Files : miStatsHisto2Files)->setText(GetLangText(13520));
    (kind == 1 ? miStatsHisto1Copy : miStatsHisto2Copy)->setText(GetLangText(15970));
}

void TScanPage::ChartModeClick(int32_t kind, bool byVolume)
{
    (kind == 1 ? miStatsHisto1Volume : miStatsHisto2Volume)->setChecked(byVolume);
    (kind == 1 ? miStatsHisto1Files : miStatsHisto2Files)->setChecked(!byVolume);
    computeChart(kind, kChartRows);
}

void TScanPage::ChartCopyClick(int32_t kind)
{
    const TScanStatsChart* chart = Chart(kind);
    QString text = chart != nullptr ? chart->GetText() : QString();
    // Copies "" while no chart exists yet; otherwise one key-tab-value line per key, separated by
    // line feeds.
    QGuiApplication::clipboard()->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

bool TScanPage::IsDuplicateTypesChartShown() const
{
    // True only when the chart exists and its sheet is the current page of the statistics tabs.
    return StatsChart2 != nullptr && pcStats->currentWidget() == tsStatsHisto2;
}

void TScanPage::RecomputeDuplicateTypesChart(int32_t maxRows)
{
    computeChart(2, maxRows);
}

void TScanPage::UpdateStatistics()
{
    // Only the duplicate-types chart is recomputed; the file-types chart keeps its first
    // gathering.
    computeChart(2, kChartRows);
}
