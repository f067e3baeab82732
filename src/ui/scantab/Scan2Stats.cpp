// The statistics sheets of a scan's page: the duplicate-files counters, the
// two chart sheets and the duplicate-folders counters.

#include "foundation/widgets/LibGenWidgets.h"
#include "settings/Settings.h"
#include "ui/look/ThemeValues.h"
#include "ui/scantab/ScanViewPageCopy.h"
#include "ui/scantab/ScanViewPicture.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The label grid of the counter sheets: pair k has its value at row k's
// top and its caption just below.
constexpr int32_t kLabelLeft = 48;
// Pair k puts its value at top 3 + 40k, 22 high, and its caption at top 21 + 40k, 18 high, both
// 146 wide: for row 2 the value spans 83 to 105 and the caption 101 to 119.
constexpr int32_t kLabelWidth = 146;
constexpr int32_t kRowPitch = 40;
constexpr int32_t kValueTop = 3;
constexpr int32_t kValueHeight = 22;
constexpr int32_t kCaptionTop = 21;
constexpr int32_t kCaptionHeight = 18;
// Only the recovered-volume value uses this left edge, 3 to the left of the other values.
constexpr int32_t kRecoveredValueLeft = 45;

// The small picture tabs below the sheets, when the reference names none.
constexpr int32_t kStatsTabHeight = 12;
// These fallbacks apply only when the tab widget carries no TabHeight or TabWidth property;
// layOutStats scales whichever value it uses with ScaleDesign.
constexpr int32_t kStatsTabWidth = 25;

// The sheets' place at the top of the side panel.
const QRect kStatsDesign(0, 0, 200, 260);

// These indices follow the order in which buildStatistics adds the sheets, so setTabIcon,
// setTabVisible and the currentChanged handler all depend on that order.
enum : int32_t { kTabFiles = 0, kTabHisto1 = 1, kTabHisto2 = 2, kTabFolders = 3 };

// The left edge can be overridden, as the recovered volume does: valueRect(4, 45) gives QRect(45,
// 163, 146, 22).
QRect valueRect(int32_t row, int32_t left = kLabelLeft)
{
    return QRect(left, kValueTop + kRowPitch * row, kLabelWidth, kValueHeight);
}

// Captions always start at kLabelLeft: captionRect(4) gives QRect(48, 181, 146, 18).
QRect captionRect(int32_t row)
{
    return QRect(kLabelLeft, kCaptionTop + kRowPitch * row, kLabelWidth, kCaptionHeight);
}

// Makes a frameless panel and gives the sheet a zero-margin column holding only that panel, so the
// panel fills the sheet; the caller places labels on the returned panel.
QFrame* sheetPanel(QWidget* sheet, const QString& name)
{
    auto* panel = new QFrame(sheet);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(panel);
    return panel;
}

// Fills the panel with the picture through a zero-margin column; the picture's own class decides
// how it keeps its proportions inside that space.
void fill(QWidget* panel, QWidget* picture)
{
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(picture);
}

} // namespace

// The caption keeps `name` and the value gets name + "Value", both on the same row; valueLeft
// moves only the value.
void TScanPage::labelPair(QWidget* sheet, const QString& name, int32_t row, int32_t valueLeft, QLabel*& caption,
                          QLabel*& value)
{
    caption = copy<QLabel>(sheet, name, captionRect(row));
    value = copy<QLabel>(sheet, name + QStringLiteral("Value"), valueRect(row, valueLeft));
}

// The tab widget is made and laid out first, then the four sheets are added in kTab order, because
// the icon loop and the hidden folders tab address the tabs by index.
void TScanPage::buildStatistics()
{
    pcStats = new QTabWidget(pLeft);
    pcStats->setObjectName(QStringLiteral("pcStats"));
    noteCreated(pcStats);
    layOutStats();

    buildFilesSheet();
    tsStatsHisto1 = buildChartSheet(1, sbStatsHisto1, lHistoTitle1, pmStatsHisto1, miStatsHisto1Volume,
                                    miStatsHisto1Files, miStatsHisto1Copy);
    tsStatsHisto2 = buildChartSheet(2, sbStatsHisto2, lHistoTitle2, pmStatsHisto2, miStatsHisto2Volume,
                                    miStatsHisto2Files, miStatsHisto2Copy);
    buildFoldersSheet();

    const TThemeImageList& icons = ThemeValues().ilStatsTabs;
    // Tab k takes image k of the theme's ilStatsTabs list.
    for (int32_t tab = kTabFiles; tab <= kTabFolders; ++tab)
        pcStats->setTabIcon(tab, QPixmap::fromImage(icons.Image(tab)));
    // The folders tab shows once that search has delivered.
    pcStats->setTabVisible(kTabFolders, false);
    pcStats->setCurrentWidget(tsStatsFiles);
    // Only the two chart tabs react here: index 1 becomes chart 1 and index 2 becomes chart 2,
    // while the files and folders tabs do nothing.
    connect(pcStats, &QTabWidget::currentChanged, this, [this](int32_t index) {
        if (index == kTabHisto1 || index == kTabHisto2)
            ChartSheetShown(index == kTabHisto1 ? 1 : 2);
    });
}

// Copies the tab layout from the reference only when the reference is a QTabWidget, then always
// places the control at kStatsDesign.
void TScanPage::layOutStats()
{
    if (const auto* layout = qobject_cast<const QTabWidget*>(RequireRef(*m_refs, QStringLiteral("pcStats"))))
        CopyTabControlLayout(pcStats, layout);
    // The sheets keep their place in the side panel, above its progress
    // bar, whatever size the hidden reference control happens to have.
    place(pcStats, kStatsDesign);
    // Qt's tabs are taller than the design's; the sheets' labels need the
    // height the design gives them.
    const int32_t tabHeight = pcStats->property("TabHeight").isValid() ? pcStats->property("TabHeight").toInt()
                                                                       : kStatsTabHeight;
    // Height and width are scaled with m_scale into pixels before they go into the style sheet.
    const int32_t tabWidth = pcStats->property("TabWidth").isValid() ? pcStats->property("TabWidth").toInt()
                                                                     : kStatsTabWidth;
    // Zero padding keeps every tab exactly the given size; the style sheet then sets each tab's
    // size in place of Qt's default tab size.
    pcStats->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; width: %2px; padding: 0px; }")
                                         .arg(ScaleDesign(tabHeight, m_scale))
                                         .arg(ScaleDesign(tabWidth, m_scale)));
    // The icon size comes from the theme's image list as it stands, without ScaleDesign.
    pcStats->tabBar()->setIconSize(QSize(ThemeValues().ilStatsTabs.Width(), ThemeValues().ilStatsTabs.Height()));

}

// This sheet is added first and so becomes tab kTabFiles; its labels lie on a panel that fills the
// sheet, above the proportional picture.
void TScanPage::buildFilesSheet()
{
    tsStatsFiles = copy<QWidget>(pcStats, QStringLiteral("tsStatsFiles"));
    pcStats->addTab(tsStatsFiles, QString());
    pStatsFiles = sheetPanel(tsStatsFiles, QStringLiteral("pStatsFiles"));
    noteCreated(pStatsFiles);
    // The sheet's picture keeps its proportions: stretched to the sheet it
    // would smear its drawing under the figures.
    imStatsFiles = copy<TProportionalPicture>(pStatsFiles, QStringLiteral("imStatsFiles"));
    fill(pStatsFiles, imStatsFiles);

    const struct {
        QLabel** caption;
        QLabel** value;
        const char* name;
        int32_t valueLeft;
    } pairs[] = {
        {&lNumFiles2Scan, &lNumFiles2ScanValue, "lNumFiles2Scan", kLabelLeft},
        {&lNumGroupsFiles, &lNumGroupsFilesValue, "lNumGroupsFiles", kLabelLeft},
        {&lNumFilesDupl, &lNumFilesDuplValue, "lNumFilesDupl", kLabelLeft},
        {&lVolumeFilesDupl, &lVolumeFilesDuplValue, "lVolumeFilesDupl", kLabelLeft},
        {&lVolumeRecov, &lVolumeRecovValue, "lVolumeRecov", kRecoveredValueLeft},
        {&lDurationFiles, &lDurationFilesValue, "lDurationFiles", kLabelLeft},
    };
    // Rows follow the table's order, from files to analyse at row 0 down to the duration at row 5.
    int32_t row = 0;
    for (const auto& pair : pairs)
        labelPair(pStatsFiles, QLatin1String(pair.name), row++, pair.valueLeft, *pair.caption, *pair.value);
    // What the clickable values show lasts from page to page.
    lNumFilesDuplValue->setProperty("Tag", int32_t(Settings.ModeNFDV));
    lVolumeFilesDuplValue->setProperty("Tag", int32_t(Settings.ModeVFDV));
    lDurationFilesValue->setProperty("Tag", int32_t(Settings.ModeDFV));
    // With these filters the page's own eventFilter receives the clicks on the three values whose
    // mode is held in their Tag.
    for (QLabel* value : {lNumFilesDuplValue, lVolumeFilesDuplValue, lDurationFilesValue})
        value->installEventFilter(this);

    // The icon's pixmap is stretched over the fixed 23 by 30 box at (10, 4).
    imNumFiles2Scan = copy<QLabel>(pStatsFiles, QStringLiteral("imNumFiles2Scan"), QRect(10, 4, 23, 30));
    imNumFiles2Scan->setScaledContents(true);
    // Its text shows in the program's own hint window, never as a tooltip.
    if (!imNumFiles2Scan->property("Hint").isValid())
        imNumFiles2Scan->setProperty("Hint", imNumFiles2Scan->toolTip());
    // A Hint property that already exists is kept; the tooltip is cleared in both cases.
    imNumFiles2Scan->setToolTip(QString());
    // The page's eventFilter receives this icon's events, and that is where its hint can be shown.
    imNumFiles2Scan->installEventFilter(this);
}

// Builds chart sheet `number` (1 or 2) and hands its widgets back through the reference
// parameters, so both charts share this code and differ only in name suffixes and the number their
// handlers pass on.
QWidget* TScanPage::buildChartSheet(int32_t number, QScrollArea*& box, QLabel*& title, QMenu*& popup,
                                    QAction*& byVolume, QAction*& byFiles, QAction*& copyRows)
{
    const QString n = QString::number(number);
    QWidget* sheet = copy<QWidget>(pcStats, QStringLiteral("tsStatsHisto") + n, {}, QStringLiteral("tsStatsHisto"));
    pcStats->addTab(sheet, QString());
    // The box scrolls horizontally only when the surface is wider than the box, and never scrolls
    // vertically.
    box = copy<QScrollArea>(sheet, QStringLiteral("sbStatsHisto") + n, QRect(0, 0, 192, 242),
                            QStringLiteral("sbStatsHisto"));
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFrameShape(QFrame::NoFrame);
    // The surface has no parent until setWidget, and from then on the scroll area owns it; it is
    // sized through ScaleDesign because it is made directly rather than through copy.
    auto* surface = new QWidget;
    surface->resize(ScaleDesign(189, m_scale), ScaleDesign(240, m_scale));
    box->setWidget(surface);
    title = copy<QLabel>(surface, QStringLiteral("lHistoTitle") + n, QRect(0, 5, 189, 16),
                         QStringLiteral("lHistoTitle"));
    title->setAlignment(Qt::AlignCenter);

    // The menu is a child of the sheet, so it is freed together with the sheet.
    popup = new QMenu(sheet);
    popup->setObjectName(QStringLiteral("pmStatsHisto") + n);
    noteCreated(popup);
    // Exactly one of the two modes is checked: volume at first.
    auto* modes = new QActionGroup(popup);
    modes->setExclusive(true);
    byVolume = popup->addAction(QString());
    byVolume->setObjectName(QStringLiteral("miStatsHisto%1Volume").arg(number));
    byVolume->setCheckable(true);
    byVolume->setChecked(true);
    modes->addAction(byVolume);
    byFiles = popup->addAction(QString());
    byFiles->setObjectName(QStringLiteral("miStatsHisto%1Files").arg(number));
    byFiles->setCheckable(true);
    modes->addAction(byFiles);
    popup->addSeparator()->setObjectName(QStringLiteral("miStatsHisto%1Sep").arg(number));
    copyRows = popup->addAction(QString());
    copyRows->setObjectName(QStringLiteral("miStatsHisto%1Copy").arg(number));
    // Captions are set each time just before the menu shows, not when it is built.
    connect(popup, &QMenu::aboutToShow, this, [this, number] { SetChartPopupCaptions(number); });
    // Each handler captures its chart number, so each sheet's actions reach its own chart; true
    // selects volume and false selects files.
    connect(byVolume, &QAction::triggered, this, [this, number] { ChartModeClick(number, true); });
    connect(byFiles, &QAction::triggered, this, [this, number] { ChartModeClick(number, false); });
    connect(copyRows, &QAction::triggered, this, [this, number] { ChartCopyClick(number); });
    // A right-click inside the box opens this sheet's menu at that point, mapped to screen
    // coordinates.
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this,
            [box, popup](const QPoint& at) { popup->popup(box->mapToGlobal(at)); });
    return sheet;
}

// Added last, this sheet becomes kTabFolders, which buildStatistics hides until
// RefreshDuplicateFoldersInfo finds the folders search done.
void TScanPage::buildFoldersSheet()
{
    tsStatsFolders = copy<QWidget>(pcStats, QStringLiteral("tsStatsFolders"));
    pcStats->addTab(tsStatsFolders, QString());
    pStatsFolders = sheetPanel(tsStatsFolders, QStringLiteral("pStatsFolders"));
    noteCreated(pStatsFolders);
    imStatsFolders = copy<TProportionalPicture>(pStatsFolders, QStringLiteral("imStatsFolders"));
    fill(pStatsFolders, imStatsFolders);
    // Rows 0 to 3, then the duration on row 5.
    const struct {
        QLabel** caption;
        QLabel** value;
        const char* name;
        int32_t row;
    } pairs[] = {{&lNumFolders2Scan, &lNumFolders2ScanValue, "lNumFolders2Scan", 0},
                 {&lNumGroupsFolders, &lNumGroupsFoldersValue, "lNumGroupsFolders", 1},
                 {&lNumFoldersDupl, &lNumFoldersDuplValue, "lNumFoldersDupl", 2},
                 {&lVolumeFoldersDupl, &lVolumeFoldersDuplValue, "lVolumeFoldersDupl", 3},
                 {&lDurationFolders, &lDurationFoldersValue, "lDurationFolders", 5}};
    // Row 4 stays empty, so the duration's value starts at 3 + 40 × 5 = 203 and its caption at
    // 221.
    for (const auto& pair : pairs)
        labelPair(pStatsFolders, QLatin1String(pair.name), pair.row, kLabelLeft, *pair.caption, *pair.value);
}
