/*
 * Tests how the main window starts a scan: reading the start choices from named controls, the
 * cache database check, a whole scan run from the Start button, the refusals that keep a scan from
 * starting, the identification window, and an unattended start that finds no cache. Most tests use
 * the ScanStartForm fixture. Its message dialog hook records each shown text in `shown`, and its
 * log capture is counted by substring. Scan time comes from SetScanTickSource, so the tests move
 * the clock by hand instead of waiting on real time.
 */
#include "MainMapControls.h"
#include "MainScanStartFixture.h"
#include "decode/AVcodecMediaState.h"
#include "engine/Scan.h"
#include "engine/ScanParams.h"
#include "foundation/widgets/LabeledEdit.h"
#include "settings/Lang.h"
#include "support/FileTree.h"
#include "ui/main/scans/MainScanStart.h"
#include "ui/main/scans/MainScanStartParams.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/main/scans/MainScanStartWindow.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace {

// Gives the text for a message id with its placeholder filled with the fixed name, so that a
// recorded dialog text can be compared whole.
QString refusalText(int32_t id)
{
    return GetMessageText(id, {QStringLiteral("Zentrovo")});
}

} // namespace

TEST(ScanStartChoices, NumberEditsMustHoldWholeNumbersAndAnUnusedSizeFilterIsNotRead)
{
    TMapControls controls;
    // Edit texts are keyed by object name. ' 12 ' carries blanks on both sides, and
    // ImageMargin100Value still reads as 12 below, so surrounding spaces do not refuse a number.
    controls.texts = {{"leImageMargin100Value", " 12 "}, {"leArchivesSizeMax", "3"}, {"leArchivesFileSizeMax", "4"},
                      {"leFileSizeMin", "ten"}, {"leFileSizeMax", ""}};
    // Combo indexes are keyed the same way. Index 2 of cbArchivesSizeMax becomes ArchivesSizeMax's
    // unit, index 3 of cbMaxThreads becomes MaxThreadsIndex, and similar-content mode 1 clears
    // SimilarContentDefaultMode.
    controls.indexes = {{"cbArchivesSizeMax", 2}, {"cbMaxThreads", 3}, {"cmbMediaSimilarContentSearchMode", 1}};
    controls.checked = {"cbScanHiddenFiles", "tsFilenameWildcards", "cbFilenameWildcardsInv"};
    controls.texts["cobFilenameWildcards"] = "*.jpg";

    // The size filter is off: its edits are not read, whatever they hold.
    TStartChoicesRead read = ReadScanStartChoices(controls, false, 1, true, false);
    // The second argument comes back as ThreadOverride and the third as SearchFilesMode, as the
    // checks below show.
    ASSERT_FALSE(read.Error);
    const TScanStartChoices& s = read.Choices;
    EXPECT_EQ(s.ImageMargin100Value, 12);
    EXPECT_EQ(s.ArchivesSizeMax.Number, 3);
    EXPECT_EQ(s.ArchivesSizeMax.UnitIndex, 2);
    EXPECT_EQ(s.ThreadOverride, 1);
    EXPECT_EQ(s.MaxThreadsIndex, 3);
    EXPECT_TRUE(s.ScanHiddenFiles);
    EXPECT_TRUE(s.SearchFilesMode);
    EXPECT_FALSE(s.SimilarContentDefaultMode);
    EXPECT_TRUE(s.FileNameFilter.bOn && s.FileNameFilter.bInverted);
    EXPECT_EQ(s.FileNamePatterns, QStringLiteral("*.jpg"));
    // With an override of 1, NumMaxThread is 1 and not drawn from the cbMaxThreads index.
    EXPECT_EQ(BuildScanParams(s, 1).NumMaxThread, 1);

    // Switched on, the first edit that is no whole number is named.
    const struct {
        const char* edit;
        const char* text;
    } refused[] = {{"leFileSizeMin", "ten"}, {"leImageMargin100Value", "1.5"}, {"leArchivesFileSizeMax", "9999999999"}};
    // Checking tsMinMaxFileSize turns the size filter on. A valid max of 1 leaves each case's edit
    // as the only bad one.
    controls.checked << "tsMinMaxFileSize";
    controls.texts["leFileSizeMax"] = "1";
    for (const auto& c : refused) {
        // Each case starts from a fresh copy with a valid min of 1 and then puts one bad text into
        // one edit, so the error must name exactly that edit. '9999999999' is all digits and is
        // still refused.
        TMapControls one = controls;
        one.texts["leFileSizeMin"] = "1";
        one.texts[QLatin1String(c.edit)] = QLatin1String(c.text);
        read = ReadScanStartChoices(one, false, 0, false, false);
        ASSERT_TRUE(read.Error) << c.edit;
        EXPECT_EQ(read.Error->Control, QLatin1String(c.edit));
        EXPECT_EQ(read.Error->Text, QLatin1String(c.text));
    }
}

TEST_F(ScanStartForm, TheCacheCheckAnswersByTheDatabasesState)
{
    // This second database under the cache root is only started opening and never waited for, so
    // it stays in the not-ready state.
    DBLiteTableSet opening(folders.root() + QStringLiteral("/Opening"), 7);
    opening.StartOpenDb(0, true);
    const struct {
        DBLiteTableSet* set;
        bool silent;
        bool ready;
        const char* level; // of the log line, none when ready
        int32_t text;      // of the message, 0 for none
    } cases[] = {
        {&tables, false, true, nullptr, 0},
        {&opening, false, false, "Warning", 10146},
        {&opening, true, false, "Warning", 0},
        {nullptr, false, false, "Error", 10137},
        {nullptr, true, false, "Error", 0},
    };
    // For each state the test compares the check's answer, the number of new 'DB lite' log lines
    // and the message shown. A ready set logs nothing, an opening set warns, and a missing set
    // logs an error. Silent mode drops only the message, never the log line.
    for (const auto& c : cases) {
        gDBLiteTableSet.store(c.set);
        shown.clear();
        // The count is taken before the call, so only the lines this call writes are compared.
        const qsizetype lines = log.count(QStringLiteral("DB lite"));
        EXPECT_EQ(form->ScanStart().VerifyDbLiteReady(c.silent), c.ready);
        EXPECT_EQ(log.count(QStringLiteral("DB lite")) - lines, c.level ? 1 : 0);
        EXPECT_EQ(shown, c.text ? QStringList{refusalText(c.text)} : QStringList{}) << c.text << c.silent;
    }
    EXPECT_EQ(log.count(QStringLiteral("Warning")) > 0, true);
    // Puts the fixture's ready set back for TearDown and anything after.
    gDBLiteTableSet.store(&tables);
}

TEST_F(ScanStartForm, TheStartButtonRunsAScanFromTheCheckedFoldersToItsEnd)
{
    // a.bin and b.bin share the same 3000 bytes and c.bin differs, which gives the identical-files
    // mode one duplicate pair to find.
    zt::test::makeFile(owner.Mount() + QStringLiteral("/data/a.bin"), QByteArray(3000, 'a'));
    zt::test::makeFile(owner.Mount() + QStringLiteral("/data/b.bin"), QByteArray(3000, 'a'));
    zt::test::makeFile(owner.Mount() + QStringLiteral("/data/c.bin"), QByteArray(3000, 'c'));
    CheckFolder(QStringLiteral("data"));
    // Scan ticks are read from this variable. Each round moves it on by 1500, so every scan starts
    // at a later tick.
    uint64_t now = 5000000;
    SetScanTickSource([&now] { return now; });
    auto* start = form->findChild<QAbstractButton*>(QStringLiteral("bStart"));
    QWidget* tabs = form->findChild<QWidget*>(QStringLiteral("pScanResultTabs"));
    ScanList& list = form->Scans()->List();

    // The two scans run one after the other. NumSearch and the search id rise by one each time,
    // and the log markers carry that id.
    for (const int32_t searchId : {1, 2}) {
        const QString completed = QStringLiteral("SCAN   COMPLETED  (%1)").arg(searchId);
        outside->Calls.clear();
        ASSERT_TRUE(start->isEnabled());
        start->click();
        ASSERT_EQ(form->NumSearch, searchId) << shown.join(u'|').toStdString();
        EXPECT_EQ(log.count(QStringLiteral("STARTING   SCAN   (%1)").arg(searchId)), 1);
        // The scan runs through the event loop, so the loop is pumped until this id's completion
        // line appears, for at most the fixture's 60 seconds.
        ASSERT_TRUE(RunUntil([&] { return log.count(completed) == 1; })) << searchId;
        // The tab was built and shown, and the window left its scanning state.
        EXPECT_NE(tabs->findChild<QWidget*>(QStringLiteral("ScanTab%1").arg(searchId)), nullptr);
        EXPECT_TRUE(list.Forms.empty());
        // GetScan takes a zero-based index, so search id 1 is index 0.
        EXPECT_EQ(list.GetActive(), list.GetScan(searchId - 1));
        EXPECT_EQ(list.GetActive()->ScanStatus.load(), ssEnded);
        for (const char* control : {"bClearCacheAll", "bClearExcludedFiles", "cbThemes"})
            EXPECT_TRUE(form->findChild<QWidget*>(QLatin1String(control))->isEnabled()) << control;
        // Once the scan has ended, the first start tick is back at 0.
        EXPECT_EQ(form->FirstScanStartTick, 0u);
        EXPECT_EQ(outside->Calls.first(), QStringLiteral("SetTaskbarProgress(0)"));
        EXPECT_TRUE(outside->Calls.contains(QStringLiteral("SetTaskbarProgress(100)")));
        now += 1500;
    }
    EXPECT_EQ(log.count(QStringLiteral("Starting new scan")), 2);
    // Four snapshot lines for two scans, two per scan.
    EXPECT_EQ(log.count(QStringLiteral("Memory Snapshot")), 4);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();

    // Nothing checked: the identification finds nothing and says so.
    owner.tree.UncheckAll();
    now += 1500;
    start->click();
    // The refusal arrives through the event loop and is awaited through the recorded messages.
    // NumSearch still rises to 3 even though nothing is found.
    ASSERT_TRUE(RunUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringList{GetMessageText(11113) + QStringLiteral("\r\n\r\n") + GetMessageText(11114)});
    EXPECT_EQ(form->NumSearch, 3);
}

TEST_F(ScanStartForm, NothingStartsOnARefusedEditOrWithoutMediaInAMediaMode)
{
    // A letter in the margin edit refuses the start, and the message quotes the text in double
    // quotes.
    CheckFolder(QStringLiteral("data"));
    form->findChild<TLabeledEdit*>(QStringLiteral("leImageMargin100Value"))->setText(QStringLiteral("x"));
    form->ScanStart().StartScan(0, false);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().contains(QStringLiteral("\"x\""))) << shown.join(u'|').toStdString();
    // A valid value goes back in so that the second refusal comes from the media state alone.
    form->findChild<TLabeledEdit*>(QStringLiteral("leImageMargin100Value"))->setText(QStringLiteral("0"));

    const bool wasOn = IsMediaSearchOn();
    const QString wasText = MediaOffText();
    // Media search is switched off with its own reason text. Mode 1 needs it, so the start shows
    // exactly that text. The previous state is put back right after, so later tests are not
    // affected.
    SetMediaState(false, QStringLiteral("No FFmpeg here."));
    form->SetScanMode(1);
    form->ScanStart().StartScan(0, false);
    SetMediaState(wasOn, wasText);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.back(), QStringLiteral("No FFmpeg here."));
    // Neither refusal counts as a search, writes the start line or makes a scan form.
    EXPECT_EQ(form->NumSearch, 0);
    EXPECT_EQ(log.count(QStringLiteral("Starting new scan")), 0);
    EXPECT_TRUE(form->Scans()->List().Forms.empty());
}

TEST_F(ScanStartForm, TheIdentificationWindowShowsWhatItsThreadsReport)
{
    // The display fills a window it holds. The checks read the same texts back from that window's
    // labels and title.
    TScanStartDisplay display(form.get());
    display.SetCaption(QStringLiteral("Identification  [4]"));
    display.ShowCounters(QStringLiteral("1 234"), QStringLiteral("56"));
    display.ShowFileInProgress(QStringLiteral("/home/a/b.txt"));
    display.Show();
    TScanStartWindow* window = display.Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Identification  [4]"));
    EXPECT_EQ(window->NumFilesValue()->text(), QStringLiteral("1 234"));
    EXPECT_EQ(window->NumItemsValue()->text(), QStringLiteral("56"));
    // The window keeps its fixed client size whatever texts it shows.
    EXPECT_EQ(window->size(), QSize(TScanStartWindow::kClientWidth, TScanStartWindow::kClientHeight));
    EXPECT_GT(display.MaxChars(), 20);
    display.SetAnimationRunning(true);
    EXPECT_TRUE(window->IsAnimationRunning());
    display.DisableButtons();
    for (const QPushButton* button : {window->CancelButton(), window->PauseButton(), window->ScanButton()})
        EXPECT_FALSE(button->isEnabled());
    // Closing hides the window and stops its animation as well.
    display.Close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->IsAnimationRunning());
}

TEST_F(ScanStartForm, AnUnattendedStartThatFindsNoCacheGivesUpOnceAndEndsTheRun)
{
    // The fixture's form and cache set are removed first, so the new form starts with no database
    // at all.
    disks.reset();
    form.reset();
    gDBLiteTableSet.store(nullptr);
    // Each look at the clock is a second later: the wait gives up after ten.
    SetScanTickSource([tick = uint64_t(1000000)]() mutable { return tick += 1000; });
    TMainStartOptions options;
    options.Profile = QStringLiteral("Profile 0");
    options.AutoStart = true;
    // With AutoStart the run begins inside the constructor. The timeout line is counted right
    // after construction, so the wait for the cache has already given up by then.
    form = std::make_unique<TfMain>(options);
    EXPECT_EQ(log.count(QStringLiteral("Waitting for DbLite Ready. TimeOut!")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Starting new scan")), 0);
    EXPECT_TRUE(shown.isEmpty());
    // The run's event loop ends with a failure code.
    QEventLoop loop;
    // If the form never ends the run's loop, this timer ends it with 0 after 60 seconds, and the
    // check for 1 fails instead of hanging.
    QTimer::singleShot(60000, &loop, [&loop] { loop.exit(0); });
    EXPECT_EQ(loop.exec(), 1);
}
