// The page's look refresh after a theme change and its text refresh after a
// language change: the controls take their reference controls' looks and
// texts again while the figures they show stay.

#include "ui/scantab/ScanViewExifGrid.h"
#include "ui/scantab/ScanViewPage.h"

#include "engine/Scan.h"
#include "foundation/LibclassColors.h"
#include "foundation/Logs.h"
#include "foundation/widgets/Shape.h"
#include "settings/Lang.h"
#include "ui/look/MenuOwnerDraw.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/Themes.h"
#include "ui/look/ThemesApply.h"
#include "ui/scantab/Scan2Tab.h"
#include "ui/scantab/ScanStatsChart.h"
#include "ui/scantab/ScanViewCriteriaHint.h"
#include "ui/scantab/ScanViewRefs.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// The side panel's width when reduced; IsPanelReduced compares against this exact value, so any
// other width counts as full.
constexpr int32_t kReducedPanelWidth = 10;

// The title colours of the chart sheets: each one a shade off the one before.
TColor shiftedTitleColour(const QLabel* label)
{
    // Reads the label's current text colour, so used right after relook, which resets the palette
    // from the reference, the shift does not pile up over repeated refreshes.
    return AdjustColorHsl(FromQColor(label->palette().color(QPalette::WindowText)), -0.05f, -0.1f, 0.02f);
}

void setFontColour(QWidget* control, TColor colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, ToQColor(colour));
    control->setPalette(palette);
}

// Only the Window role is taken from `from`; the control keeps the rest of its palette.
void setBackColour(QWidget* control, const QWidget* from)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, from->palette().color(QPalette::Window));
    control->setPalette(palette);
}

// A font is sized either in points or in pixels, and only the one that is set changes, never below
// 1. Example: 9 pt with -3 gives 6 pt, with -10 gives 1 pt; a font with neither set is written
// back unchanged.
void addToFontSize(QWidget* control, int32_t amount)
{
    QFont font = control->font();
    if (font.pointSize() > 0)
        font.setPointSize(std::max(1, font.pointSize() + amount));
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, font.pixelSize() + amount));
    control->setFont(font);
}

// What the user or the scan set on a control, which a new look must not
// undo: its visibility, its state, its Tag and, unless told, its text.
struct TControlState {
    // Text is read only from labels and Checked only from buttons; other controls keep the
    // defaults.
    explicit TControlState(const QWidget* control)
        : Visible(!control->isHidden())
        , Enabled(control->isEnabled())
        , Tag(control->property("Tag"))
    {
        if (const auto* label = qobject_cast<const QLabel*>(control))
            Text = label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            Checked = button->isChecked();
    }

    // Visibility, enabled state and Tag always come back. The text comes back only with keepText,
    // so without it a label keeps the text the reference just gave it.
    void Restore(QWidget* control, bool keepText) const
    {
        control->setVisible(Visible);
        control->setEnabled(Enabled);
        control->setProperty("Tag", Tag);
        if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && keepText)
            label->setText(Text);
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setChecked(Checked);
    }

    bool Visible;
    bool Enabled;
    QVariant Tag;
    QString Text;
    bool Checked = false;
};

} // namespace

// The state is taken before CopyRefLook, which overwrites visibility, dynamic properties, texts
// and checks from the reference. The reference is named by refField, or by the control's own name
// when refField is empty.
void TScanPage::relook(QWidget* control, bool keepText, const QString& refField)
{
    const TControlState state(control);
    CopyRefLook(control, RequireRef(*m_refs, refField.isEmpty() ? control->objectName() : refField),
                control->objectName());
    state.Restore(control, keepText);
}

// Order matters here. Each relook resets a control's palette, font and text, so colour shifts,
// font corrections and computed captions come after it, and fitProgressText runs after lProgress
// takes its new font. refreshFigures comes last and refills the values.
void TScanPage::RefreshStatisticsPanel()
{
    const TThemeValues& theme = ThemeValues();
    relook(lHistoTitle1, false, QStringLiteral("lHistoTitle"));
    setFontColour(lHistoTitle1, shiftedTitleColour(lHistoTitle1));
    lHistoTitle1->setText(GetLangText(11308));
    relook(lHistoTitle2, false, QStringLiteral("lHistoTitle"));
    setFontColour(lHistoTitle2, shiftedTitleColour(lHistoTitle1));
    lHistoTitle2->setText(GetLangText(11310));
    // The sheets' tabs are small pictures: each says in its hint what it opens.
    const std::pair<QWidget*, int32_t> tabHints[] = {
        {tsStatsFiles, 11121}, {tsStatsHisto1, 11308}, {tsStatsHisto2, 11310}, {tsStatsFolders, 11303}};
    for (const auto& [sheet, text] : tabHints)
        pcStats->setTabToolTip(pcStats->indexOf(sheet), GetLangText(text));

    const QList<QLabel*> captions = {lNumFiles2Scan,   lNumGroupsFiles,    lNumFilesDupl,    lVolumeFilesDupl,
                                     lVolumeRecov,     lDurationFiles,     lNumFolders2Scan, lNumGroupsFolders,
                                     lNumFoldersDupl,  lVolumeFoldersDupl, lDurationFolders};
    for (QLabel* caption : captions)
        relook(caption, false);
    // The language's own correction of the captions' size.
    const int32_t sizeCorrection = GetLangIntWithin(18000, -kMaxLangFontCorrection, kMaxLangFontCorrection);
    // The captions were just relooked to the reference's size, so the correction is added once per
    // refresh and does not build up.
    for (QLabel* caption : captions)
        addToFontSize(caption, sizeCorrection);
    // Values keep their text, since they show the scan's figures and not the reference's.
    for (QLabel* value : {lNumFiles2ScanValue, lNumGroupsFilesValue, lNumFilesDuplValue, lVolumeFilesDuplValue,
                          lVolumeRecovValue, lDurationFilesValue, lNumFolders2ScanValue, lNumGroupsFoldersValue,
                          lNumFoldersDuplValue, lVolumeFoldersDuplValue, lDurationFoldersValue})
        relook(value, true);

    // Without content comparison the captions for all files are always used; with it, the value
    // modes choose. Example: with byContent true and FilesValueMode 0 the caption is text 11169,
    // and with any nonzero mode it is 11164.
    const bool byContent = Scan.Criteria().bCompareContent;
    const bool filesAll = !byContent || FilesValueMode() != 0;
    const bool volumeAll = !byContent || VolumeValueMode() != 0;
    lNumFilesDupl->setText(GetLangText(filesAll ? 11164 : 11169));
    lNumFilesDuplValue->setToolTip(GetLangText(byContent ? 11159 : 11165));
    lVolumeFilesDupl->setText(GetLangText(volumeAll ? 11176 : 11160));
    // The volume hint differs only when content is compared and the volume mode is 0.
    lVolumeFilesDuplValue->setToolTip(GetLangText(byContent && !volumeAll ? 11161 : 11166));
    // The time caption names what its value shows.
    SetTimeCaption(GetLangText(TimeValueMode() != 0 ? 11170 : 11156));

    relook(sbPauseContinue, false);
    relook(sbStop, false);
    relook(lJobRunning, true);
    // The page centres the task's text in its panel.
    lJobRunning->setAlignment(Qt::AlignCenter);
    relook(pRight, false);
    // Both panels take their reference's Window colour; pRight takes it again after its relook
    // copied the whole palette.
    setBackColour(pLeft, RequireRef(*m_refs, QStringLiteral("pLeft")));
    setBackColour(pRight, RequireRef(*m_refs, QStringLiteral("pRight")));
    // The grid, the charts, the tab and the menus are each checked for null and skipped when
    // absent.
    if (Scan.Grid != nullptr)
        Scan.Grid->ApplyThemeColor();
    for (QToolButton* filter : {sbFilterFTimage, sbFilterFTvideo, sbFilterFTaudio, sbFilterFiles, sbFilterFolders})
        relook(filter, false);
    // Pictures take only the reference's pixmap. A reference that is not a label leaves the
    // picture as it was, and a missing one throws in RequireRef.
    for (QLabel* picture : {imLeft, imProgress, imStatsFiles, imStatsFolders}) {
        const auto* ref = qobject_cast<const QLabel*>(RequireRef(*m_refs, picture->objectName()));
        if (ref != nullptr)
            picture->setPixmap(ref->pixmap());
    }
    sProgress->SetBrushColor(ToQColor(theme.ColorExifFixedBack));
    layOutStats();
    relook(sbStatsHisto1, false, QStringLiteral("sbStatsHisto"));
    relook(sbStatsHisto2, false, QStringLiteral("sbStatsHisto"));
    relook(pProgress, false);
    relook(lProgress, true);
    // The text's width and height come from the font metrics, so they are fitted again after
    // lProgress takes its new font.
    fitProgressText();
    // A disabled and enabled again track bar redraws in the new look.
    tbCellsSize->setEnabled(false);
    tbCellsSize->setEnabled(true);
    for (TScanStatsChart* chart : {StatsChart1, StatsChart2})
        if (chart != nullptr)
            chart->ApplyTheme();
    const TTheme* current = CurrentTheme();
    // Menus are owner drawn unless a current theme has a VCL style; having no theme also means
    // owner drawing.
    const bool ownerDraw = current == nullptr || !current->HasVclStyle;
    for (QMenu* menu : PagePopupMenus)
        if (menu != nullptr)
            SetMenuOwnerDraw(menu, ownerDraw);
    if (Scan.Grid != nullptr)
        Scan.Grid->SetSearchingTimerInterval(theme.AnimSearchingTimer);
    if (ScanTab != nullptr)
        ScanTab->ApplyTheme();
    refreshFigures();
}

// Recomputes each shown figure from the scan; the times use the last percent reached, so the
// refresh does not move the progress.
void TScanPage::refreshFigures()
{
    RefreshFilesToScan();
    RefreshCounters();
    RefreshVolume();
    Scan.RefreshTimes(Scan.LastPercent);
    RefreshDuplicateFoldersInfo();
}

bool TScanPage::IsPanelReduced() const
{
    return SidePanelWidth() == kReducedPanelWidth;
}

// The int argument is not used. Every caption taken from the language is set again: the metadata
// list, the grid's menus, the statistics panel, the tab caption and the panel-size item, then the
// criteria hint and the figures.
void TScanPage::RefreshTab(int32_t)
{
    if (sgExif != nullptr)
        sgExif->UpdateCaptions();
    if (Scan.Grid != nullptr) {
        Scan.Grid->ShowItemProperties(nullptr);
        Scan.Grid->UpdateMenuCaptions();
    }
    RefreshStatisticsPanel();
    RefreshCounters();
    if (ScanTab != nullptr)
        ScanTab->RefreshCaption();
    // The item's text depends on whether the side panel is at its reduced width: 11352 when
    // reduced, 11350 otherwise.
    SetPanelSizeItemCaption(GetLangText(IsPanelReduced() ? 11352 : 11350));
    UpdateCriteriaHint();
    refreshFigures();
}

// The date order comes from a cbDateFormat combo box in pScanResult's window when there is one;
// otherwise the format's default order stays. The hint is stored in imNumFiles2Scan's dynamic
// property "Hint", not in its tool tip.
void TScanPage::UpdateCriteriaHint()
{
    TCriteriaHintFormat format;
    format.Separators = UserDateSeparators();
    const QWidget* window = pScanResult != nullptr ? pScanResult->window() : nullptr;
    if (const auto* dates = window != nullptr ? window->findChild<QComboBox*>(QStringLiteral("cbDateFormat")) : nullptr)
        format.DateOrder = dates->currentIndex();
    imNumFiles2Scan->setProperty("Hint", CriteriaHintText(Scan.Criteria(), Scan.Params, Scan.Paths, format));
}

// Logs the new zoom level, resizes the grid's cells and hands focus to dgScan, since the track bar
// takes no focus.
void TScanPage::CellsSizeChanged(int32_t position)
{
    ZT_LOG_AT(QStringLiteral("Scan"), QStringLiteral("tbCellsSizeChange"), QStringLiteral("Zoom level has changed"),
              LOG_INFO, QStringLiteral("New level:") + QString::number(position));
    if (Scan.Grid != nullptr)
        Scan.Grid->SetCellsSize(position);
    if (dgScan != nullptr)
        dgScan->setFocus();
}
