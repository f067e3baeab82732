// The end of a scan: the closing log lines and status changes, and the
// unattended automation driven by the command line.

#include "ScanTestSupport.h"

#include "engine/ScanEnd.h"
#include "engine/ScanEndAutomation.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace scantest;

// The grid's end-of-scan side: counters the test sets, commands journaled.
class FakeResults : public TScanResultsGrid {
public:
    // Keeps a reference to the fixture's journal, so every grid call lands in the same journal the
    // test reads; the fake must not outlive that journal.
    explicit FakeResults(Journal& journal)
        : journal_(journal)
    {
    }

    // The counters simply return the public fields below, which each case sets before the scan
    // ends, so the closing summary line can be checked number by number.
    int64_t GroupCounter() const override { return Groups; }
    int64_t ShownGroupCount() const override { return ShownGroups; }
    int64_t ShownFileCount() const override { return ShownFiles; }
    uint64_t ShownVolume() const override { return Volume; }

    // Each ordering override journals one line such as "Order filesize desc". A test can then
    // check both which column the automation chose and its direction without a real grid.
    void OrderByPathFilename(bool ascending) override { Order(u"pathfilename", ascending); }
    void OrderByFilename(bool ascending) override { Order(u"filename", ascending); }
    void OrderByFileDate(bool ascending) override { Order(u"filedate", ascending); }
    void OrderByFileSize(bool ascending) override { Order(u"filesize", ascending); }
    void OrderByFileExt(bool ascending) override { Order(u"fileext", ascending); }
    void OrderByQuality(bool ascending) override { Order(u"quality", ascending); }
    void OrderByDimension(bool ascending) override { Order(u"dimension", ascending); }
    void OrderByBitrate(bool ascending) override { Order(u"bitrate", ascending); }
    void OrderByRate(bool ascending) override { Order(u"rate", ascending); }
    void OrderByDuration(bool ascending) override { Order(u"duration", ascending); }

    void SelectAll() override { Add(QStringLiteral("SelectAll")); }
    void UnselectAll() override { Add(QStringLiteral("UnselectAll")); }
    void SelectInFolder(const QString& folder, bool withSubFolders) override
    {
        // The " +sub" suffix is added only when withSubFolders is true, so "SelectInFolder
        // /data/old +sub" shows that subfolders were included.
        Add(QStringLiteral("SelectInFolder ") + folder + (withSubFolders ? QStringLiteral(" +sub") : QString()));
    }
    void SelectAllExceptMaster() override { Add(QStringLiteral("SelectAllExceptMaster")); }
    void InvertSelection() override { Add(QStringLiteral("InvertSelection")); }
    // Returns the field as set by the test. Setting it to true is how the deletion test makes the
    // grid report that a whole group is selected.
    bool IsWholeGroupSelected() const override { return WholeGroupSelected; }

    // Each export override journals the call and then returns an empty string when the export
    // counts as written, or an error text when it does not; see Exported.
    QString ExportCSV(const QString& path) override { return Exported(QStringLiteral("ExportCSV ") + path); }
    QString ExportHTML(const QString& path) override { return Exported(QStringLiteral("ExportHTML ") + path); }
    QString ExportXML(const QString& path) override { return Exported(QStringLiteral("ExportXML ") + path); }
    QString ExportJSON(const QString& path) override { return Exported(QStringLiteral("ExportJSON ") + path); }

    void CopySelectedItems(const QString& folder) override { Add(QStringLiteral("CopySelectedItems ") + folder); }
    void MoveSelectedItems(const QString& folder) override { Add(QStringLiteral("MoveSelectedItems ") + folder); }
    void DeleteSelectedItems(bool recycleBin, bool inThread) override
    {
        // The bools print as 1 and 0, so a recycle-bin delete that is not in a thread reads
        // "DeleteSelectedItems 1 0".
        Add(QStringLiteral("DeleteSelectedItems %1 %2").arg(recycleBin).arg(inThread));
    }

    // Public so tests can set them directly. They default to zero and keep their values across the
    // cases of one test, because the fixture owns a single FakeResults.
    int64_t Groups = 0;
    int64_t ShownGroups = 0;
    int64_t ShownFiles = 0;
    uint64_t Volume = 0;
    bool WholeGroupSelected = false;

private:
    // Builds the "Order <key> asc|desc" line. The key is the lowercase word that the matching
    // override passes in.
    void Order(const char16_t* key, bool ascending)
    {
        Add(QStringLiteral("Order ") + QString::fromUtf16(key) + (ascending ? QStringLiteral(" asc") : QStringLiteral(" desc")));
    }
    // Every grid call gets the "results." prefix, so ResultCalls can filter them out of a journal
    // shared with other fakes.
    void Add(const QString& line) { journal_.Add(QStringLiteral("results.") + line); }
    QString Exported(const QString& line)
    {
        Add(line);
        // section(u' ', 1) takes the text after the first blank, which is the path; for example
        // "ExportCSV /out/all.csv" gives "/out/all.csv". A path listed in FailingExports returns
        // an error text, and any other path returns an empty QString, meaning written.
        return FailingExports.contains(line.section(u' ', 1)) ? QStringLiteral("Read-only file system") : QString();
    }

    Journal& journal_;

public:
    // Paths whose export is not written.
    QStringList FailingExports;
};

// A multi-line log detail as the log writes it.
QString LogBlock(const QString& message, const QString& dump)
{
    // Reproduces the log's detail layout with \r\n breaks, for example "Desc: Ending
    // Scan.\r\nDump: [\r\n...\r\n]", so a whole entry can be counted as one string.
    return QStringLiteral("Desc: ") + message + QStringLiteral("\r\nDump: [\r\n") + dump + QStringLiteral("\r\n]");
}

// Runs scans to their end through the same status messages the main window would hand on. It also
// routes the end-of-scan automation through a journaling hook so each test can count how often it
// was reached.
class ScanEndTest : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        // The command line and AutomationDone outlive a single test. Resetting them here and again
        // in TearDown keeps one test's options, or an automation already marked done, from
        // changing the next test.
        ScanCommandLine() = TScanCommandLine();
        AutomationDone = false;
        // Journals "automation" before calling the real routine, so a test can tell how many scan
        // ends reached the automation even when the routine itself does nothing.
        services.RunEndOfScanAutomation = [this](TScan& scan) {
            journal.Add(QStringLiteral("automation"));
            RunEndOfScanAutomation(scan);
        };
        // Status requests reach the scan through OnChangeStatus, as from the
        // real main window.
        mainWindow.MovesStatus = false;
    }

    void TearDown() override
    {
        ScanCommandLine() = TScanCommandLine();
        AutomationDone = false;
        ScanFixture::TearDown();
    }

    // A scan with a page and the grid's end-of-scan side, not yet started.
    std::unique_ptr<TScan> MakeEndableScan(TScanCriteria criteria, ScanParams params = {})
    {
        // Supplies four pool scripts, one for each of the four pool kinds that FinishRunningPool
        // walks.
        makers.Scripts = {PoolScript{2}, PoolScript{2}, PoolScript{2}, PoolScript{2}};
        auto scan = MakeScan(std::move(criteria), std::move(params));
        BuildPage(*scan);
        // The grid is attached after the page is built, so the end of the scan reads its counters
        // and sends its commands to this fake.
        scan->Results = &results;
        return scan;
    }

    // Delivers messages and hands every status request to OnChangeStatus
    // until nothing more arrives.
    void HandleStatusRequests()
    {
        // Capped at ten rounds so that a status request which keeps posting new requests cannot
        // hang the test. A round with no new message ends the loop early.
        for (int round = 0; round < 10; ++round) {
            Deliver();
            if (handled_ == mainWindow.Received.size())
                return;
            while (handled_ < mainWindow.Received.size()) {
                // Taken by value, because handling it may post further messages and append to
                // Received.
                const FakeMainWindow::Posted posted = mainWindow.Received[handled_++];
                // Only status requests are handled here; their LParam carries the requested
                // status. Other posted messages stay in Received for tests to count.
                if (posted.Message == WM_ScanChangeStatus)
                    OnChangeStatus(*posted.Scan, int32_t(posted.LParam));
            }
        }
    }

    // Runs the running pool of the scan to its end.
    void FinishRunningPool(TScan& scan)
    {
        // Delivers pending messages first, so the pool statuses are up to date before the running
        // pool is picked out.
        Deliver();
        // Finishes whichever of the four pool kinds is running, then lets HandleStatusRequests
        // carry the resulting end requests through OnChangeStatus.
        for (int32_t kind = 0; kind < 4; ++kind)
            if (Pool(scan, kind).Status == ssRun)
                Pool(scan, kind).Finish();
        HandleStatusRequests();
    }

    QStringList ResultCalls() const { return journal.With(QStringLiteral("results.")); }

    // Built from journal, which comes from the base fixture and therefore already exists when this
    // member is initialised.
    FakeResults results{journal};

private:
    // Index of the first Received entry not yet handled. It carries over between calls within one
    // test so that no message is handled twice.
    size_t handled_ = 0;
};

TEST_F(ScanEndTest, EndingLogsTheSummaryAndEndsTheScan)
{
    // One row per scan kind: its criteria, the counters the grid reports, and the count lines
    // expected after the duration line.
    struct Case {
        const char* Name;
        TScanCriteria Criteria;
        int64_t ItemsToCompare;
        int64_t Groups, ShownGroups, ShownFiles;
        uint64_t Volume;
        QString Counts;
    };
    TScanCriteria withContent = IdenticalCriteria();
    withContent.bCompareContent = true;
    TScanCriteria mediaMode2 = MediaCriteria(true, false, false);
    mediaMode2.Mode = smMediaNotSimilarContent;
    // Update is called after Mode is changed, so the criteria reflect media mode 2 before the scan
    // is built.
    mediaMode2.Update();
    // In the second case the blank after the colon is gone where the number fills its field, for
    // example "scan:1234567". A volume of 1536 bytes prints as 1.50 KB (1536 / 1024). In media
    // mode the last line counts shown files (17) instead of shown groups.
    const Case cases[] = {
        {"identical", IdenticalCriteria(), 12, 3, 2, 9, 4096,
         QStringLiteral("\r\nNumber of files to scan: 12\r\nNumber of groups: 3\r\nNumber of groups: 2")},
        {"content: volume, wide numbers lose their blank", withContent, 1234567, 123456, 123456, 9, 1536,
         QStringLiteral("\r\nNumber of files to scan:1234567\r\nNumber of groups: 123456\r\nNumber of groups:123456"
                        "\r\nVolume:1.50 KB")},
        {"media mode 2 counts files", mediaMode2, 40, 5, 5, 17, 0,
         QStringLiteral("\r\nNumber of files to scan: 40\r\nNumber of groups: 5\r\nNumber of files: 17")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        journal.Clear();
        zt::test::LogCapture log;
        // The clock reads 1000 while the page is built, and the expected duration counts from that
        // moment rather than from Start at 1500.
        now = 1000;
        auto scan = MakeEndableScan(c.Criteria);
        results.Groups = c.Groups;
        results.ShownGroups = c.ShownGroups;
        results.ShownFiles = c.ShownFiles;
        results.Volume = c.Volume;
        now = 1500;
        scan->Start(false);
        scan->ItemsToCompare = c.ItemsToCompare;
        scan->IdentificationDuration = 250;
        scan->PausedTime = 100;
        now = 4000;
        // Requesting ssEnding directly finishes the scan. Worked through: 4000 − 1000 − 100 paused
        // = 2900, plus 250 of identification, gives 3150 ms.
        OnChangeStatus(*scan, ssEnding);

        // Started at 1000 (page built then), ended at 4000, 100 ms paused.
        EXPECT_EQ(log.count(LogBlock(QStringLiteral("Ending Scan."),
                                     QStringLiteral("Result [1] Files search duration: 250 + 2900 = 3150 ms")
                                         + c.Counts)),
                  1);
        EXPECT_EQ(scan->ScanStatus, ssEnded);
        EXPECT_EQ(scan->EndTick, 4000u);
        EXPECT_EQ(Page->PercentText, QStringLiteral("100%"));
        // A normal end reaches the automation hook exactly once per case.
        EXPECT_EQ(journal.With(QStringLiteral("automation")).size(), 1);
    }
}

TEST_F(ScanEndTest, PauseAbortAndUnexpectedRequests)
{
    zt::test::LogCapture log;
    now = 1000;
    auto scan = MakeEndableScan(IdenticalCriteria());
    scan->Start(false);
    scan->IdentificationDuration = 40;

    // The scan is put into ssPausing first, so that the request below finds a pause under way and
    // settles it to ssPause.
    scan->SetScanStatus(ssPausing);
    OnChangeStatus(*scan, ssPausing);
    EXPECT_EQ(scan->ScanStatus, ssPause);

    // A run request while paused is logged as an unexpected case naming the status, and leaves the
    // status unchanged.
    OnChangeStatus(*scan, ssRun);
    EXPECT_EQ(scan->ScanStatus, ssPause);
    EXPECT_EQ(log.count(LogRecord(QStringLiteral("Unexpected case"), QStringLiteral("eSStatus=Run"))), 1);

    now = 1700;
    // Abort timing: 1700 − 1000 = 700 ms, plus 40 of identification, gives 740 ms. The status
    // becomes ssAboarted, and the page never shows 100%.
    OnChangeStatus(*scan, ssAborting);
    EXPECT_EQ(scan->ScanStatus, ssAboarted);
    EXPECT_EQ(scan->EndTick, 1700u);
    EXPECT_EQ(log.count(LogRecord(QStringLiteral("Aborting Scan."),
                                  QStringLiteral("Result [1] Duration: 40 + 700 = 740 ms"))),
              1);
    // A stopped scan never runs the automation.
    EXPECT_TRUE(journal.With(QStringLiteral("automation")).isEmpty());
    EXPECT_NE(Page->PercentText, QStringLiteral("100%"));
}

// Every step in its place, each once, through the grid; the program is asked
// to close; a second end runs nothing.
TEST_F(ScanEndTest, AutomationRunsEveryStepOnceInOrder)
{
    // A reference to the shared command line that the automation reads once the scan ends.
    TScanCommandLine& commandLine = ScanCommandLine();
    commandLine.Profile = QStringLiteral("nightly");
    commandLine.HideFilesAll = true;
    commandLine.Sort = QStringLiteral("filesize");
    commandLine.SortDesc = true;
    commandLine.Export0 = QStringLiteral("/out/all.csv");
    commandLine.SelectDir = QStringLiteral("/data/old");
    commandLine.SelectCol = kSelectColAllButFirst;
    commandLine.SelectInv = true;
    commandLine.Export1 = QStringLiteral("/out/selection.HTML");
    commandLine.CopyFolder = QStringLiteral("/copies");
    commandLine.MoveFolder = QStringLiteral("/moved");
    commandLine.DeleteSelected = true;
    commandLine.RecycleBin = true;
    commandLine.Export2 = QStringLiteral("/out/last.json");
    commandLine.AutoClose = true;

    auto scan = MakeEndableScan(IdenticalCriteria());
    // Down: the identical-file groups are shown.
    Page->SetButtonEnabled(eScanButton::Files, true);
    Page->SetButtonDown(eScanButton::Files, true);
    scan->Start(false);
    journal.Clear();
    FinishRunningPool(*scan);

    ASSERT_EQ(scan->ScanStatus, ssEnded);
    EXPECT_TRUE(AutomationDone);
    EXPECT_EQ(journal.With(QStringLiteral("grid.showhide")), QStringList({QStringLiteral("grid.showhide 0 1 0")}));
    EXPECT_FALSE(Page->IsButtonDown(eScanButton::Files));
    // Filesize descending is expected to give -4. The sort cases below show the sign following the
    // direction: rate ascending gives 9 and duration descending gives -10.
    EXPECT_EQ(scan->ItemOrder, -4);
    // The expected order is: sort; select all for Export0 and export; clear; folder selection,
    // column selection and inversion; Export1; copy, move and delete; then Export2 over whatever
    // is left.
    EXPECT_EQ(ResultCalls(),
              QStringList({QStringLiteral("results.Order filesize desc"), QStringLiteral("results.SelectAll"),
                           QStringLiteral("results.ExportCSV /out/all.csv"), QStringLiteral("results.UnselectAll"),
                           QStringLiteral("results.SelectInFolder /data/old +sub"),
                           QStringLiteral("results.SelectAllExceptMaster"), QStringLiteral("results.InvertSelection"),
                           QStringLiteral("results.ExportHTML /out/selection.HTML"),
                           QStringLiteral("results.CopySelectedItems /copies"),
                           QStringLiteral("results.MoveSelectedItems /moved"),
                           QStringLiteral("results.DeleteSelectedItems 1 0"),
                           QStringLiteral("results.ExportJSON /out/last.json")}));
    // AutoClose is expected to post exactly one message of this kind to the main window.
    EXPECT_EQ(mainWindow.CountOf(16), 1);

    // Runs once per program run, whichever scan ends next.
    journal.Clear();
    // AutomationDone is still set from the first scan, so this end runs no step. Received is not
    // cleared, so the count stays at 1.
    auto second = MakeEndableScan(IdenticalCriteria());
    second->Start(false);
    FinishRunningPool(*second);
    EXPECT_EQ(second->ScanStatus, ssEnded);
    EXPECT_TRUE(ResultCalls().isEmpty());
    EXPECT_EQ(mainWindow.CountOf(16), 1);
}

// Nobody reads the log of an unattended run: any export not written, the
// others still written, makes the close carry a failure code, and the line
// the run ends with names each such export and why.
TEST_F(ScanEndTest, AnExportNotWrittenEndsTheRunWithAFailure)
{
    // All exports written gives close code 0. Any unwritten export gives kCloseExitFailure and one
    // sentence: singular or plural wording, each path with its reason, items joined by "; ",
    // ending with a period.
    const struct {
        QStringList Failing;
        intptr_t CloseCode;
        const char* Said;
    } cases[] = {
        {{}, 0, ""},
        {{"/out/all.csv"},
         kCloseExitFailure,
         "an export of the unattended run was not written: /out/all.csv: Read-only file system."},
        {{"/out/last.json"},
         kCloseExitFailure,
         "an export of the unattended run was not written: /out/last.json: Read-only file system."},
        {{"/out/all.csv", "/out/last.json"},
         kCloseExitFailure,
         "exports of the unattended run were not written: /out/all.csv: Read-only file system; /out/last.json: "
         "Read-only file system."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Said);
        // Reset for each case: AutomationDone so the steps run again, and Received so the close
        // counted below belongs to this case.
        AutomationDone = false;
        mainWindow.Received.clear();
        results.FailingExports = c.Failing;
        ScanCommandLine().Profile = QStringLiteral("nightly");
        ScanCommandLine().Export0 = QStringLiteral("/out/all.csv");
        ScanCommandLine().Export2 = QStringLiteral("/out/last.json");
        ScanCommandLine().AutoClose = true;
        auto scan = MakeEndableScan(IdenticalCriteria());
        journal.Clear();
        // Called directly on a scan that was never started, so only the automation steps are
        // exercised.
        RunEndOfScanAutomation(*scan);
        // Both exports are still attempted when the first one fails.
        EXPECT_EQ(journal.With(QStringLiteral("results.Export")).size(), 2);
        EXPECT_EQ(AutomationExportFailures(), QString::fromUtf8(c.Said));
        // The close is posted, so it shows up in Received only after delivery.
        Deliver();
        ASSERT_EQ(mainWindow.CountOf(WM_CLOSE), 1);
        for (const FakeMainWindow::Posted& posted : mainWindow.Received) {
            if (posted.Message == WM_CLOSE) {
                // The close message's LParam carries the exit code.
                EXPECT_EQ(posted.LParam, c.CloseCode);
            }
        }
    }
}

// Without a Profile the hook is still reached, but no step runs, AutomationDone stays false and no
// close is posted.
TEST_F(ScanEndTest, WithoutProfileNothingRuns)
{
    ScanCommandLine().Export0 = QStringLiteral("/out/all.csv");
    ScanCommandLine().AutoClose = true;
    auto scan = MakeEndableScan(IdenticalCriteria());
    scan->Start(false);
    FinishRunningPool(*scan);
    EXPECT_EQ(scan->ScanStatus, ssEnded);
    EXPECT_TRUE(ResultCalls().isEmpty());
    EXPECT_FALSE(AutomationDone);
    EXPECT_EQ(mainWindow.CountOf(16), 0);
}

// Sort words must match exactly: "Filesize" with a capital F gives no order call and ItemOrder 0.
// A SelectCol of 0 or 5 gives no select call, while kSelectColAll gives SelectAll.
TEST_F(ScanEndTest, SortWordsAndSelectColumns)
{
    struct Case {
        QString Sort;
        bool Desc;
        int32_t SelectCol;
        int32_t ItemOrder;
        QStringList Calls;
    };
    const Case cases[] = {
        {QStringLiteral("Filesize"), false, 0, 0, {}},
        {QStringLiteral("rate"), false, kSelectColAll, 9,
         {QStringLiteral("results.Order rate asc"), QStringLiteral("results.SelectAll")}},
        {QStringLiteral("duration"), true, 5, -10, {QStringLiteral("results.Order duration desc")}},
        {QStringLiteral("pathfilename"), false, 0, 1, {QStringLiteral("results.Order pathfilename asc")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sort.toStdString());
        journal.Clear();
        AutomationDone = false;
        ScanCommandLine().Profile = QStringLiteral("p");
        ScanCommandLine().Sort = c.Sort;
        ScanCommandLine().SortDesc = c.Desc;
        ScanCommandLine().SelectCol = c.SelectCol;
        auto scan = MakeEndableScan(IdenticalCriteria());
        RunEndOfScanAutomation(*scan);
        EXPECT_EQ(scan->ItemOrder, c.ItemOrder);
        EXPECT_EQ(ResultCalls(), c.Calls);
    }
}

TEST_F(ScanEndTest, ExportFormatFollowsTheExtension)
{
    auto scan = MakeEndableScan(IdenticalCriteria());
    const QString paths[] = {QStringLiteral("/o/a.csv"), QStringLiteral("/o/a.Html"),   QStringLiteral("/o/a.XML"),
                             QStringLiteral("/o/a.json"), QStringLiteral("/o/a.htm"),   QStringLiteral("/o.csv/a"),
                             QStringLiteral("/o/csv")};
    QStringList unwritten;
    for (const QString& path : paths)
        if (!ExportByExtension(*scan, path).isEmpty())
            unwritten.append(path);
    EXPECT_EQ(ResultCalls(), QStringList({QStringLiteral("results.ExportCSV /o/a.csv"),
                                          QStringLiteral("results.ExportHTML /o/a.Html"),
                                          QStringLiteral("results.ExportXML /o/a.XML"),
                                          QStringLiteral("results.ExportJSON /o/a.json")}));
    // A name that names no format was not written: the run must not call it a success.
    EXPECT_EQ(unwritten, QStringList({QStringLiteral("/o/a.htm"), QStringLiteral("/o.csv/a"), QStringLiteral("/o/csv")}));
}

// What stops an unattended run before it searches: an export it could never
// write, or an option it could not read.
TEST_F(ScanEndTest, ACommandLineThatCannotBeCarriedOutIsNamed)
{
    // CommandLineProblem returns an empty string when every export is usable or none is given.
    // Otherwise it names the first bad export as key=value with the accepted formats, or returns
    // the Unreadable text unchanged.
    const struct {
        const char* Name;
        QString Export0, Export2, Unreadable;
        QString Problem;
    } cases[] = {
        {"none", "/o/a.csv", "/o/b.JSON", "", ""},
        {"no exports", "", "", "", ""},
        {"a typo", "/o/a.csv", "/o/b.jsn", "",
         "Export2=/o/b.jsn: the extension names no export format (.csv, .html, .xml or .json); nothing is searched."},
        {"no extension", "/o/report", "", "",
         "Export0=/o/report: the extension names no export format (.csv, .html, .xml or .json); nothing is "
         "searched."},
        {"unreadable first", "/o/a.csv", "", "Export1=\"/o/x.csv: the opening quote is never closed.",
         "Export1=\"/o/x.csv: the opening quote is never closed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh local command line, so the check does not read or change the shared one.
        TScanCommandLine commandLine;
        commandLine.Export0 = c.Export0;
        commandLine.Export2 = c.Export2;
        commandLine.Unreadable = c.Unreadable;
        EXPECT_EQ(CommandLineProblem(commandLine), c.Problem);
    }
}

// An identical-files scan asked for duplicate folders ends twice: the steps
// run after the second end. When the folder search cannot start, or ends
// without delivering, the steps still run and the run finishes.
TEST_F(ScanEndTest, DuplicateFoldersSearchComesFirstAndNeverBlocksTheRun)
{
    // FoldersRun: the finder completes. StartedEarly: Start(true), after which the folder search
    // cannot start. FinderNeverDone: the second end comes without the finder completing.
    enum Outcome { FoldersRun, StartedEarly, FinderNeverDone };
    for (const Outcome outcome : {FoldersRun, StartedEarly, FinderNeverDone}) {
        SCOPED_TRACE(int(outcome));
        journal.Clear();
        AutomationDone = false;
        zt::test::LogCapture log;
        ScanCommandLine().Profile = QStringLiteral("p");
        ScanCommandLine().SearchDuplFolders = true;
        ScanCommandLine().Export1 = QStringLiteral("/o/dupes.csv");
        ScanCommandLine().AutoClose = true;
        // Received is not cleared between outcomes, so closes are counted relative to this
        // starting value.
        const int32_t closesBefore = mainWindow.CountOf(16);
        auto scan = MakeEndableScan(IdenticalCriteria());
        // The fixture's folder finder is a FakeFinder; the cast exposes Done so the test can
        // decide how the folder search ends.
        auto& finder = static_cast<FakeFinder&>(*scan->FoldersFinder);
        scan->Start(outcome == StartedEarly);
        FinishRunningPool(*scan);

        if (outcome == StartedEarly) {
            ASSERT_EQ(scan->ScanStatus, ssEnded);
            EXPECT_EQ(log.count(QStringLiteral("Duplicate folders search not possible")), 1);
        } else {
            // The first end started the folder search instead of the steps.
            EXPECT_TRUE(ResultCalls().isEmpty());
            EXPECT_FALSE(AutomationDone);
            ASSERT_EQ(scan->ScanStatus, ssRun);
            EXPECT_TRUE(scan->Search4DuplicateFolders);
            // Done is set, and the clock moved 300 ms, before the second end. The folder-search
            // duration is therefore logged as 300 ms and FoldersEndTick equals the new time.
            finder.Done = outcome == FoldersRun;
            now = now + 300;
            FinishRunningPool(*scan);
            ASSERT_EQ(scan->ScanStatus, ssEnded);
            EXPECT_FALSE(scan->Search4DuplicateFolders);
            EXPECT_EQ(scan->FoldersEndTick, now.load());
            EXPECT_EQ(log.count(LogRecord(QStringLiteral("Ending Scan."),
                                          QStringLiteral("Result [1] DuplicateFolders search duration: 300 ms"))),
                      1);
            EXPECT_EQ(log.count(QStringLiteral("Duplicate folders search not possible")),
                      outcome == FinderNeverDone ? 1 : 0);
        }
        // With a folder search both ends reach the hook, yet the single export below shows that
        // the steps ran only once.
        EXPECT_EQ(journal.With(QStringLiteral("automation")).size(), outcome == StartedEarly ? 1 : 2);
        EXPECT_EQ(ResultCalls(), QStringList({QStringLiteral("results.ExportCSV /o/dupes.csv")}));
        EXPECT_TRUE(AutomationDone);
        EXPECT_EQ(mainWindow.CountOf(16), closesBefore + 1);
    }
}

TEST_F(ScanEndTest, UnattendedDeletionNeverEmptiesAGroup)
{
    zt::test::LogCapture log;
    ScanCommandLine().Profile = QStringLiteral("p");
    ScanCommandLine().SelectCol = kSelectColAll;
    ScanCommandLine().DeleteSelected = true;
    auto scan = MakeEndableScan(IdenticalCriteria());
    results.WholeGroupSelected = true;
    RunEndOfScanAutomation(*scan);
    // SelectAll still runs, but because the grid reports a whole group selected, no
    // DeleteSelectedItems follows. Instead "Deletion refused" is logged, and the automation still
    // counts as done.
    EXPECT_EQ(ResultCalls(), QStringList({QStringLiteral("results.SelectAll")}));
    EXPECT_EQ(log.count(QStringLiteral("Deletion refused")), 1);
    EXPECT_TRUE(AutomationDone);
}

} // namespace
