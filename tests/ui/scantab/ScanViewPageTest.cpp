/*
 * Each test builds a scan with MakePagedScan, creates its tab on the fixture's context with
 * CreateTab, and reads the page back through PageOf. Whatever the fixture holds before CreateTab
 * is what the page picks up: reference widgets under refsRoot, makers' scripts, Settings, the
 * look's scale and the scan's status. Settings also carry the value labels' modes from one page to
 * the next.
 */
#include "ScanTabTestSupport.h"

#include "ui/scantab/ScanViewExifGrid.h"

#include "engine/ScanRemainingRing.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace scantabtest;

namespace {

class ScanViewPageTest : public ScanTabFixture {};

TScanCriteria IdenticalByContent()
{
    TScanCriteria criteria;
    // Update() runs after the fields are set, once each helper has chosen its mode and options.
    criteria.Mode = smIdentical;
    criteria.CritAllFilesCRC = true;
    criteria.Update();
    return criteria;
}

TScanCriteria SortedMedia()
{
    TScanCriteria criteria;
    criteria.Mode = smMediaNotSimilarContent;
    criteria.Images = true;
    criteria.Videos = true;
    criteria.Audios = true;
    criteria.Update();
    return criteria;
}

// Object names make an order comparison readable when it fails.
QStringList Names(const QList<QObject*>& objects)
{
    QStringList names;
    for (const QObject* object : objects)
        names.append(object->objectName());
    return names;
}

TEST_F(ScanViewPageTest, PageHoldsItsControlsInCreationOrderHiddenUntilShown)
{
    QPixmap picture(200, 600);
    picture.fill(Qt::darkBlue);
    refsRoot->findChild<QLabel*>(QStringLiteral("imLeftRef"))->setPixmap(picture);
    auto scan = MakePagedScan(IdenticalByContent());
    CreateTab(*scan, context);
    TScanPage& page = PageOf(*scan);
    // The copies take the captions and pictures of their references.
    EXPECT_EQ(page.lNumFiles2Scan->text(), QStringLiteral("Files to analyze"));
    EXPECT_EQ(page.imLeft->pixmap().size(), QSize(200, 600));
    EXPECT_EQ(page.sbStop->text(), QStringLiteral("Stop"));

    const QStringList expected = {
        "pScanResult", "pRight", "dgScan", "sb",
        // Side panel, first part.
        "pLeft", "imLeft", "lNumThreads", "sgExif", "sbPauseContinue", "sbStop", "tbCellsSize", "sbFilterFTimage",
        "sbFilterFTvideo", "sbFilterFTaudio", "sbFilterFiles", "sbFilterFolders", "lDebug",
        // Wait panel.
        "pJobRunning", "imJobRunning", "tJobRunning", "pJobRunningRight", "sJobRunningBack", "sJobRunningFront",
        "bJobRunning", "lJobRunning",
        // Details panel.
        "pCellHint", "sCellHintBackground", "imCellHint", "imCellHintLink", "pbCellHintIcon", "imCellHintVisible",
        "imCellHintReadOnly", "imCellHintZip", "lCellHintFilename", "lCellHintFolder", "lCellHintSize",
        "lCellHintTime", "lCellHintAnomalyCode", "sCellHintVideoStripe",
        // Statistics.
        "pcStats", "tsStatsFiles", "pStatsFiles", "imStatsFiles", "lNumFiles2Scan", "lNumFiles2ScanValue",
        "lNumGroupsFiles", "lNumGroupsFilesValue", "lNumFilesDupl", "lNumFilesDuplValue", "lVolumeFilesDupl",
        "lVolumeFilesDuplValue", "lVolumeRecov", "lVolumeRecovValue", "lDurationFiles", "lDurationFilesValue",
        "imNumFiles2Scan", "tsStatsHisto1", "sbStatsHisto1", "lHistoTitle1", "pmStatsHisto1", "tsStatsHisto2",
        "sbStatsHisto2", "lHistoTitle2", "pmStatsHisto2", "tsStatsFolders", "pStatsFolders", "imStatsFolders",
        "lNumFolders2Scan", "lNumFolders2ScanValue", "lNumGroupsFolders", "lNumGroupsFoldersValue",
        "lNumFoldersDupl", "lNumFoldersDuplValue", "lVolumeFoldersDupl", "lVolumeFoldersDuplValue",
        "lDurationFolders", "lDurationFoldersValue",
        // Side panel, second part, then its popup.
        "pbPausing", "pProgress", "imProgress", "sProgress", "lProgress", "pmPanel"};
    // CreationOrder follows the order the controls are built in, so adding or moving a control
    // means changing this list.
    EXPECT_EQ(Names(page.CreationOrder()), expected);
    // The popup list also holds pmScanGrid and pmTab, which are not among the page's created
    // controls.
    EXPECT_EQ(Names({page.PagePopupMenus.begin(), page.PagePopupMenus.end()}),
              QStringList({"pmStatsHisto1", "pmStatsHisto2", "pmPanel", "pmScanGrid", "pmTab"}));

    // Built hidden; the panels that come with the grid stay hidden when shown.
    EXPECT_TRUE(page.pScanResult->isHidden());
    EXPECT_FALSE(page.IsVisible());
    EXPECT_TRUE(scan->bPageBuilt);
    page.Show();
    window->show();
    EXPECT_TRUE(page.IsVisible());
    for (QWidget* later : {static_cast<QWidget*>(page.pJobRunning), static_cast<QWidget*>(page.pCellHint),
                           static_cast<QWidget*>(page.sb), static_cast<QWidget*>(page.sgExif)})
        EXPECT_FALSE(later->isVisible()) << later->objectName().toStdString();
    // The chart sheets are there from the start, the folders sheet only
    // once that search has delivered.
    EXPECT_TRUE(page.pcStats->isTabVisible(1));
    EXPECT_TRUE(page.pcStats->isTabVisible(2));
    EXPECT_FALSE(page.pcStats->isTabVisible(3));
    EXPECT_EQ(page.pcStats->currentWidget(), page.tsStatsFiles);
    // Above the grid.
    const QObjectList& stack = page.pRight->children();
    // A parent's children are stacked in list order, so a later child paints over the grid.
    EXPECT_GT(stack.indexOf(page.pJobRunning), stack.indexOf(page.dgScan));
    EXPECT_GT(stack.indexOf(page.pCellHint), stack.indexOf(page.dgScan));
    // The newer track bar everywhere: five positions, the middle one first.
    EXPECT_EQ(page.tbCellsSize->maximum(), 4);
    EXPECT_EQ(page.tbCellsSize->value(), 2);
}

// One page mode, the grid cell size it gives, and the state of its five filter buttons.
struct ModeCase {
    const char* name;
    TScanCriteria (*criteria)();
    QSize cell;
    // Images, videos, audio, files, folders: enabled and visible.
    bool enabled[5];
    bool visible[5];
};

TScanCriteria Identical()
{
    return scantest::IdenticalCriteria();
}

TScanCriteria MediaWithoutImages()
{
    return scantest::MediaCriteria(false, true, true);
}

TEST_F(ScanViewPageTest, EachModeGetsItsCellsAndFilterButtons)
{
    const ModeCase cases[] = {
        {"identical by content", IdenticalByContent, {180, 120}, {false, false, false, true, false},
         {false, false, false, true, true}},
        {"identical by name", Identical, {174, 187}, {false, false, false, true, false},
         {false, false, false, true, true}},
        {"similar without images", MediaWithoutImages, {174, 187}, {false, true, true, true, false},
         {true, true, true, false, false}},
        {"sorted media", SortedMedia, {174, 187}, {true, true, true, true, false}, {true, true, true, false, false}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto scan = MakePagedScan(c.criteria());
        CreateTab(*scan, context);
        TScanPage& page = PageOf(*scan);
        EXPECT_EQ(page.dgScan->property("DefaultColWidth").toInt(), c.cell.width());
        EXPECT_EQ(page.dgScan->property("DefaultRowHeight").toInt(), c.cell.height());
        const QToolButton* buttons[] = {page.sbFilterFTimage, page.sbFilterFTvideo, page.sbFilterFTaudio,
                                        page.sbFilterFiles, page.sbFilterFolders};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(buttons[i]->isEnabled(), c.enabled[i]) << buttons[i]->objectName().toStdString();
            EXPECT_EQ(!buttons[i]->isHidden(), c.visible[i]) << buttons[i]->objectName().toStdString();
            // Down at first; the folders button is up until its search can run.
            EXPECT_EQ(buttons[i]->isChecked(), i != 4) << buttons[i]->objectName().toStdString();
        }
    }
}

TEST_F(ScanViewPageTest, NewPageShowsTheStatusTheScanAlreadyHas)
{
    // Paused during identification: the page comes up paused.
    auto paused = MakePagedScan(Identical());
    // The status is set before CreateTab, so the page is built from it rather than told about it
    // later.
    paused->ScanStatus = ssPause;
    CreateTab(*paused, context);
    TScanPage& page = PageOf(*paused);
    EXPECT_TRUE(page.sbPauseContinue->isEnabled());
    EXPECT_TRUE(page.sbPauseContinue->isChecked());
    EXPECT_TRUE(page.sbStop->isEnabled());
    EXPECT_TRUE(page.pbPausing->isHidden());

    auto pausing = MakePagedScan(Identical());
    pausing->ScanStatus = ssPausing;
    CreateTab(*pausing, context);
    EXPECT_FALSE(PageOf(*pausing).pbPausing->isHidden());
    EXPECT_FALSE(PageOf(*pausing).sbPauseContinue->isEnabled());

    // Nothing to compare: the counter shows 0.
    EXPECT_EQ(paused->ItemsToCompare, 0);
    EXPECT_EQ(page.lNumFiles2ScanValue->text(), QStringLiteral("0"));
}

TEST_F(ScanViewPageTest, FilesToAnalyseCountEveryPool)
{
    // The image and audio pools add up: 1200 + 34 = 1234, shown with a space between thousands.
    makers.Scripts[skImage].Items = 1200;
    makers.Scripts[skAudio].Items = 34;
    auto scan = MakePagedScan(SortedMedia());
    CreateTab(*scan, context);
    EXPECT_EQ(PageOf(*scan).lNumFiles2ScanValue->text(), QStringLiteral("1 234"));
}

TEST_F(ScanViewPageTest, PanelReducesAndComesBackToTheReferenceWidth)
{
    auto scan = MakePagedScan(Identical());
    CreateTab(*scan, context);
    TScanPage& page = PageOf(*scan);
    // The panel starts at 202; double-clicking the side picture shrinks it to 10, and the menu
    // item's caption follows.
    EXPECT_EQ(page.SidePanelWidth(), 202);
    EXPECT_EQ(page.miPanelSize->text(), QStringLiteral("Reduce the panel"));

    QTest::mouseDClick(page.imLeft, Qt::LeftButton);
    EXPECT_EQ(page.SidePanelWidth(), 10);
    EXPECT_EQ(page.pLeft->width(), 10);
    EXPECT_EQ(page.miPanelSize->text(), QStringLiteral("Enlarge the panel"));

    // Whatever the width before, the reference's (the fake main window's
    // 250) comes back.
    page.miPanelSize->trigger();
    EXPECT_EQ(page.SidePanelWidth(), mainWindow.LeftRefWidth());
    EXPECT_EQ(page.miPanelSize->text(), QStringLiteral("Reduce the panel"));
}

TEST_F(ScanViewPageTest, ValueLabelsSwitchWhereAllowedAndCarryOverToTheNextPage)
{
    auto byName = MakePagedScan(Identical());
    CreateTab(*byName, context);
    TScanPage& plain = PageOf(*byName);
    // Without content comparison every file is a duplicate: nothing to switch.
    QTest::mouseClick(plain.lNumFilesDuplValue, Qt::LeftButton);
    QTest::mouseClick(plain.lVolumeFilesDuplValue, Qt::LeftButton);
    // The clicks change neither the page nor the modes kept in Settings.
    EXPECT_EQ(plain.FilesValueMode(), 0);
    EXPECT_EQ(plain.VolumeValueMode(), 0);
    EXPECT_EQ(Settings.ModeNFDV.load(), 0);
    EXPECT_EQ(Settings.ModeVFDV.load(), 0);

    auto byContent = MakePagedScan(IdenticalByContent());
    byContent->ScanStatus = ssRun;
    CreateTab(*byContent, context);
    TScanPage& page = PageOf(*byContent);
    QTest::mouseClick(page.lVolumeFilesDuplValue, Qt::LeftButton);
    QTest::mouseClick(page.lDurationFilesValue, Qt::LeftButton);
    // Clicks switch the volume and time labels to mode 1; their captions change with them.
    EXPECT_EQ(page.VolumeValueMode(), 1);
    EXPECT_EQ(page.lVolumeFilesDupl->text(), QStringLiteral("Volume"));
    EXPECT_EQ(page.TimeValueMode(), 1);
    EXPECT_EQ(page.lDurationFiles->text(), QStringLiteral("Remaining time"));

    // An ended scan with an idle grid keeps showing its duration.
    byContent->ScanStatus = ssEnded;
    // After the scan ends, a click leaves the time mode at 1.
    QTest::mouseClick(page.lDurationFilesValue, Qt::LeftButton);
    EXPECT_EQ(page.TimeValueMode(), 1);

    auto next = MakePagedScan(IdenticalByContent());
    CreateTab(*next, context);
    // A new page reads the modes back from Settings: the files label was never switched, the other
    // two were.
    EXPECT_EQ(PageOf(*next).FilesValueMode(), 0);
    EXPECT_EQ(PageOf(*next).VolumeValueMode(), 1);
    EXPECT_EQ(PageOf(*next).lVolumeFilesDupl->text(), QStringLiteral("Volume"));
    EXPECT_EQ(PageOf(*next).TimeValueMode(), 1);
}

TEST_F(ScanViewPageTest, ProgressZeroInRemainingModeWaitsWithoutASample)
{
    // Remaining-time mode is chosen before the page exists; with no speed sample yet, the label
    // shows a space-padded hourglass and the progress shows 0.0 %.
    Settings.ModeDFV = 1;
    auto scan = MakePagedScan(Identical());
    CreateTab(*scan, context);
    TScanPage& page = PageOf(*scan);
    EXPECT_EQ(page.lDurationFilesValue->text(), QStringLiteral("       \u23F3"));
    EXPECT_EQ(scan->SpeedRing->Count, 0);
    EXPECT_EQ(page.lProgress->text(), QStringLiteral("0.0%"));
}

TEST_F(ScanViewPageTest, ScaledScreenFillsWithTheShapeAndPlacesOnce)
{
    // The scale is set in both the look and the context, so every placement below is scaled by
    // 1.5.
    look.Scale = 1.5f;
    context.Scale = 1.5f;
    auto scan = MakePagedScan(Identical());
    CreateTab(*scan, context);
    TScanPage& page = PageOf(*scan);
    EXPECT_EQ(page.sbStop->geometry(), QRect(34, 445, 94, 39));
    // The tab button: the strip's row height over the scale, its close
    // picture 5 design pixels down.
    EXPECT_EQ(TabOf(*scan).Height(), 16);
    // 5 design pixels × 1.5 = 7.5, which shows as 7.
    EXPECT_EQ(TabOf(*scan).imClose->y(), 7);
    // Half the fill goes to sProgress as 50 pixels, and the picture part gets none.
    page.SetProgressFill(50, true);
    EXPECT_EQ(page.sProgress->width(), 50);
    EXPECT_EQ(page.imProgress->width(), 0);
}

TEST_F(ScanViewPageTest, MissingReferenceControlLeavesTheScanWithoutPage)
{
    // Without this reference, CreateTab throws. The scan is left with no page, tab or grid, and no
    // pScanResult stays behind under the area widget.
    delete refsRoot->findChild<QWidget*>(QStringLiteral("lDurationFilesValueRef"));
    auto scan = MakePagedScan(Identical());
    EXPECT_THROW(CreateTab(*scan, context), ExceptionEx);
    EXPECT_EQ(scan->Page, nullptr);
    EXPECT_EQ(scan->ScanTab, nullptr);
    EXPECT_EQ(scan->Grid, nullptr);
    EXPECT_FALSE(scan->bPageBuilt);
    EXPECT_TRUE(areaWidget->findChildren<QFrame*>(QStringLiteral("pScanResult")).isEmpty());
}

} // namespace
