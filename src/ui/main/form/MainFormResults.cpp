/*
 * Builds the Results page: a logo panel shown while no scan is open, a hidden right panel that
 * takes its place, and inside that a hidden set of model widgets for a scan's page.
 * buildScanResult adds one row to the page's existing QVBoxLayout and fills it. The models' left
 * half holds the side panel with its filter buttons, size slider, progress and three statistics
 * sheets. Their right half holds the status bar, results grid, running-job panel and cell hint.
 * labelPairs turns each name into a caption label and a value label that starts at 0.
 */
#include "foundation/widgets/Shape.h"
#include "ui/main/Main.h"
#include "ui/main/form/MainFormBuild.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Label pairs of the statistics sheets: a caption and its value.
void labelPairs(TMainFormBuilder& b, QWidget* sheet, QBoxLayout* column, std::initializer_list<const char*> names)
{
    // Each name yields one row: a caption label named and worded as the name itself, then its
    // value label starting at 0.
    for (const char* name : names) {
        auto* row = new QHBoxLayout;
        const QString caption = QLatin1String(name);
        row->addWidget(b.label(sheet, caption, caption));
        QString value = caption;
        // The value's name puts Value before the last three characters, which in every name passed
        // here are Ref: lNumFiles2ScanRef has 17 characters, so Value goes in at 14, giving
        // lNumFiles2ScanValueRef.
        value.insert(value.size() - 3, QStringLiteral("Value"));
        row->addWidget(b.label(sheet, value, QStringLiteral("0")));
        column->addLayout(row);
    }
}

} // namespace

// Fills the Results page with one row split between the logo panel and the scan panel; the second
// is hidden, so the first has the whole width until the scan panel is shown.
void TMainFormBuilder::buildScanResult(QWidget* page)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The cast relies on buildWindow having given the page a QVBoxLayout with its top strip;
    // stretch 1 lets the row take all the height below that strip.
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row, 1);

    QFrame* empty = panel(page, QStringLiteral("pScanEmptyLeft"));
    auto* emptyColumn = columnLayout(empty);
    emptyColumn->addWidget(picture(empty, QStringLiteral("imScanResultLeft")));
    emptyColumn->addWidget(picture(empty, QStringLiteral("iScanResultLogo")));
    QLabel* title = label(empty, QStringLiteral("lScanResultLeft"), QStringLiteral("No scan is open"));
    QFont font = title->font();
    // The title is 1.4 times the inherited size, so a 9-point font becomes 12.6 points.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    emptyColumn->addWidget(title, 0, Qt::AlignHCenter);
    // The stretch keeps the pictures and title at the top of the panel.
    emptyColumn->addStretch(1);
    row->addWidget(empty, 1);

    QFrame* right = panel(page, QStringLiteral("pScanResultRight"));
    // Shown with the first scan, in place of the logo panel.
    right->hide();
    auto* rightColumn = new QVBoxLayout(right);
    // No margins, so the tabs panel fills the right panel edge to edge.
    rightColumn->setContentsMargins(0, 0, 0, 0);
    // The tab strip sits right on top of the scan's page.
    rightColumn->setSpacing(0);
    // The area's picture lies under what it holds; as a row of the column
    // it would push the tab strip down by an empty band.
    picture(right, QStringLiteral("imScanResultRight"))->lower();
    rightColumn->addWidget(panel(right, QStringLiteral("pScanResultTabs")));
    row->addWidget(right, 1);

    // The models of every scan's page, never shown themselves.
    QFrame* ref = panel(right, QStringLiteral("pScanResultRef"));
    // It is added to no layout of the right panel, so the tabs panel alone fills that column.
    ref->hide();
    auto* refRow = new QHBoxLayout(ref);
    QFrame* leftRef = panel(ref, QStringLiteral("pLeftRef"));
    // Never laid out, being hidden: the width a reduced side panel returns to.
    leftRef->setFixedWidth(202);
    refRow->addWidget(leftRef);
    auto* leftColumn = columnLayout(leftRef);
    leftColumn->addWidget(picture(leftRef, QStringLiteral("imLeftRef")));
    const struct {
        const char* name;
        int group;
        bool down;
    } buttons[] = {{"sbStopRef", 1, false},         {"sbPauseContinueRef", 2, false}, {"sbFilterFTimageRef", 3, true},
                   {"sbFilterFTvideoRef", 4, true}, {"sbFilterFTaudioRef", 5, true},  {"sbFilterFilesRef", 6, true},
                   {"sbFilterFoldersRef", 7, true}};
    // Each button has a group of its own, 1 to 7, and auto-exclusivity off, so each toggles alone;
    // the five filters start checked, stop and pause unchecked.
    for (const auto& b : buttons) {
        QToolButton* button = make<QToolButton>(leftRef, QLatin1String(b.name));
        button->setCheckable(true);
        button->setAutoExclusive(false);
        button->setChecked(b.down);
        button->setProperty("GroupIndex", b.group);
        leftColumn->addWidget(button);
    }
    leftColumn->addWidget(label(leftRef, QStringLiteral("lDebugRef"), QStringLiteral("lDebugRef")));
    QLabel* threads = label(leftRef, QStringLiteral("lNumThreadsRef"), QStringLiteral("lNumThreadsRef"));
    threads->hide();
    leftColumn->addWidget(threads);
    QSlider* cells = make<QSlider>(leftRef, QStringLiteral("tbCellsSizeRef"));
    cells->setOrientation(Qt::Horizontal);
    // Five cell sizes, 0 to 4, starting on the middle one.
    cells->setRange(0, 4);
    cells->setValue(2);
    leftColumn->addWidget(cells);
    QFrame* progress = panel(leftRef, QStringLiteral("pProgressRef"));
    auto* progressColumn = columnLayout(progress, 0);
    progressColumn->addWidget(picture(progress, QStringLiteral("imProgressRef")));
    progressColumn->addWidget(label(progress, QStringLiteral("lProgressRef"), QStringLiteral("lProgressRef")));
    leftColumn->addWidget(progress);
    // A two-column table without row numbers, rows 18 pixels high, hidden like the pausing bar
    // below it.
    QTableWidget* exif = make<QTableWidget>(leftRef, QStringLiteral("sgExifRef"));
    exif->setColumnCount(2);
    exif->verticalHeader()->hide();
    exif->verticalHeader()->setDefaultSectionSize(18);
    exif->hide();
    leftColumn->addWidget(exif);
    QProgressBar* pausing = make<QProgressBar>(leftRef, QStringLiteral("pbPausingRef"));
    pausing->hide();
    leftColumn->addWidget(pausing);
    QTabWidget* stats = pageControl(leftRef, QStringLiteral("pcStatsRef"));
    // Small picture tabs under the sheets.
    stats->setTabPosition(QTabWidget::South);
    // TabHeight and TabWidth are dynamic properties: they change nothing on the tab bar here and
    // are only stored on the widget for whatever reads them.
    stats->setProperty("TabHeight", 12);
    stats->setProperty("TabWidth", 25);
    leftColumn->addWidget(stats);
    // Three sheets in order Files, Kinds, Folders; the Files sheet shows six caption and value
    // pairs under its two pictures.
    QWidget* files = this->page(stats, QStringLiteral("tsStatsFilesRef"), QStringLiteral("Files"));
    auto* filesColumn = columnLayout(files);
    filesColumn->addWidget(picture(files, QStringLiteral("imStatsFilesRef")));
    filesColumn->addWidget(picture(files, QStringLiteral("imNumFiles2ScanRef")));
    labelPairs(*this, files, filesColumn,
               {"lNumFiles2ScanRef", "lNumGroupsFilesRef", "lNumFilesDuplRef", "lVolumeFilesDuplRef",
                "lVolumeRecovRef", "lDurationFilesRef"});
    QWidget* histo = this->page(stats, QStringLiteral("tsStatsHistoRef"), QStringLiteral("Kinds"));
    auto* histoColumn = columnLayout(histo);
    QWidget* histoSurface = nullptr;
    // scrollBox hands back its inner widget through histoSurface, which must be set before
    // columnLayout is given it; the chart's title, shape and labels go on that surface, not on the
    // sheet.
    histoColumn->addWidget(scrollBox(histo, QStringLiteral("sbStatsHistoRef"), &histoSurface));
    auto* histoInner = columnLayout(histoSurface);
    histoInner->addWidget(label(histoSurface, QStringLiteral("lHistoTitleRef"), QStringLiteral("lHistoTitleRef")));
    histoInner->addWidget(make<TShape>(histoSurface, QStringLiteral("sHistoRef")));
    // The charts' labels are 38 pixels apart: their design fonts keep
    // neighbouring captions apart.
    const struct {
        const char* name;
        const char* family;
    } histoLabels[] = {{"lHistoExtRef", "Lucida Console"}, {"lHistoValRef", "Arial"}};
    for (const auto& design : histoLabels) {
        QLabel* histoLabel = label(histoSurface, QLatin1String(design.name), QLatin1String(design.name));
        QFont font(QLatin1String(design.family));
        // A pixel size rather than a point size, so the 11-pixel text keeps its size in pixels
        // whatever the screen's dots per inch, within the 38-pixel spacing.
        font.setPixelSize(11);
        histoLabel->setFont(font);
        histoInner->addWidget(histoLabel);
    }
    QWidget* folders = this->page(stats, QStringLiteral("tsStatsFoldersRef"), QStringLiteral("Folders"));
    auto* foldersColumn = columnLayout(folders);
    foldersColumn->addWidget(picture(folders, QStringLiteral("imStatsFoldersRef")));
    // The Folders sheet has five pairs, one fewer than Files, and a single picture.
    labelPairs(*this, folders, foldersColumn,
               {"lNumFolders2ScanRef", "lNumGroupsFoldersRef", "lNumFoldersDuplRef", "lVolumeFoldersDuplRef",
                "lDurationFoldersRef"});

    QFrame* rightRef = panel(ref, QStringLiteral("pRightRef"));
    // Stretch 1 gives the right model all the width left after the side panel's fixed 202 pixels.
    refRow->addWidget(rightRef, 1);
    auto* rightRefColumn = columnLayout(rightRef, 0);
    rightRefColumn->addWidget(make<QStatusBar>(rightRef, QStringLiteral("sbRef")));
    QTableWidget* grid = make<QTableWidget>(rightRef, QStringLiteral("dgScanRef"));
    grid->setColumnCount(2);
    // Rows 100 pixels high, selected whole rows at a time.
    grid->verticalHeader()->setDefaultSectionSize(100);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    rightRefColumn->addWidget(grid);
    // The running-job panel: a picture beside a column holding its caption, two shapes named back
    // and front, and a Stop button.
    QFrame* job = panel(rightRef, QStringLiteral("pJobRunningRef"));
    auto* jobRow = new QHBoxLayout(job);
    jobRow->addWidget(picture(job, QStringLiteral("imJobRunningRef")));
    QFrame* jobRight = panel(job, QStringLiteral("pJobRunningRightRef"));
    auto* jobColumn = columnLayout(jobRight, 0);
    jobColumn->addWidget(label(jobRight, QStringLiteral("lJobRunningRef"), QStringLiteral("lJobRunningRef")));
    jobColumn->addWidget(make<TShape>(jobRight, QStringLiteral("sJobRunningBackRef")));
    jobColumn->addWidget(make<TShape>(jobRight, QStringLiteral("sJobRunningFrontRef")));
    jobColumn->addWidget(button(jobRight, QStringLiteral("bJobRunningRef"), QStringLiteral("Stop")));
    jobRow->addWidget(jobRight);
    rightRefColumn->addWidget(job);
    // The cell hint: a background shape, five pictures, an icon paint box, a stripe shape and five
    // labels, each label worded as its own name.
    QFrame* hint = panel(rightRef, QStringLiteral("pCellHintRef"));
    auto* hintColumn = columnLayout(hint, 0);
    hintColumn->addWidget(make<TShape>(hint, QStringLiteral("sCellHintBackgroundRef")));
    for (const char* name : {"imCellHintRef", "imCellHintLinkRef", "imCellHintVisibleRef", "imCellHintReadOnlyRef",
                             "imCellHintZipRef"})
        hintColumn->addWidget(picture(hint, QLatin1String(name)));
    hintColumn->addWidget(make<TPaintBox>(hint, QStringLiteral("pbCellHintIconRef")));
    hintColumn->addWidget(make<TShape>(hint, QStringLiteral("sCellHintVideoStripeRef")));
    for (const char* name : {"lCellHintTimeRef", "lCellHintFilenameRef", "lCellHintFolderRef", "lCellHintSizeRef",
                             "lCellHintAnomalyCodeRef"})
        hintColumn->addWidget(label(hint, QLatin1String(name), QLatin1String(name)));
    rightRefColumn->addWidget(hint);
}
