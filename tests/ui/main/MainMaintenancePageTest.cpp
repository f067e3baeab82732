/*
 * Tests the maintenance page of the main window built by AnsweredWindowTest, whose answers list
 * supplies the replies to questions and whose shown list records each message displayed. The
 * fixture opens a cache database in the working folder with three file records in the first table.
 * It also writes one forced-similarity pair to the registry and fills the crash, processing and
 * blacklist lists. Tests drive handlers by name through MainHandlers, menu actions and buttons,
 * then check table row counts, the registry pair, the excluded-files memo and log records. They
 * cover clearing everything or one cache, partial clears of the excluded lists, how a margin text
 * is read and confirmed, and cache options going back while the database is busy or still opening.
 */
#include "db/DBLiteDesc.h"
#include "db/DBLiteDescTestSupport.h"
#include "engine/Scan2ForceSimilarity.h"
#include "foundation/Crashfiles.h"
#include "foundation/widgets/LabeledEdit.h"
#include "platform/Locations.h"
#include "platform/Registry.h"
#include "settings/Lang.h"
#include "support/FileTree.h"
#include "ui/main/MainAnsweredWindowFixture.h"
#include "ui/main/config/MainCacheOptions.h"
#include "ui/main/form/MainHandlerTable.h"
#include "ui/main/config/MainImmediateSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using zt::test::entryExists;
using zt::test::makeFile;
using zt::test::treeOf;

// The five cache tables in the order rowCounts reports them; TF is first and holds the three file
// records.
constexpr CacheTable kAllTables[] = {CacheTable::TF, CacheTable::TISH, CacheTable::TVSH, CacheTable::TASH,
                                     CacheTable::TM};

// The window over a real working folder: its cache database open with three
// file records, a forced pair and an excluded file in each list.
class MaintenancePage : public AnsweredWindowTest {
protected:
    std::unique_ptr<zt::test::CacheFolders> folders;
    std::unique_ptr<DBLiteTableSet> tables;
    QString pairKey;
    QString crashed, processing, excluded;

    void SetUp() override
    {
        AnsweredWindowTest::SetUp();
        // The cache folders sit under the working folder, which the clearing test inspects
        // directly.
        folders = std::make_unique<zt::test::CacheFolders>(platform::workingDir());
        openTables();
        for (uint32_t id = 1; id <= 3; ++id)
            zt::test::insertFileRecord(*tables, id, id * 100);
        makeForm();

        pairKey = QString(64, u'A');
        // The pair is a 64-character value name under the forced-similarity registry key.
        writePair();
        crashed = home.path() + QStringLiteral("/crashed.jpg");
        processing = home.path() + QStringLiteral("/processing.mp4");
        excluded = home.path() + QStringLiteral("/excluded.png");
        for (const QString& file : {crashed, processing, excluded})
            makeFile(file);
        // Needs the form, as the lists are reached through its CrashFiles.
        fillExcludedLists();
    }
    void TearDown() override
    {
        // The global pointer is cleared and the form destroyed before the tables are freed, so
        // nothing is left pointing at destroyed tables.
        gDBLiteTableSet.store(nullptr);
        form.reset();
        tables.reset();
        AnsweredWindowTest::TearDown();
    }

    void openTables()
    {
        tables = std::make_unique<DBLiteTableSet>(folders->db(), 7);
        tables->StartOpenDb(0, false);
        // Waits until opening finishes and requires the ready state before the tables are
        // published as the global set.
        ASSERT_EQ(zt::test::waitForOpening(*tables), DBLiteTableSet::kOpenReady);
        gDBLiteTableSet.store(tables.get());
    }
    std::vector<uint64_t> rowCounts()
    {
        std::vector<uint64_t> counts;
        for (CacheTable table : kAllTables)
            counts.push_back(tables->Table(table).Header().RowCount());
        return counts;
    }
    QString pairsKey() const
    {
        // The key is taken from a TForceSimilarity object, so the tests look wherever that class
        // keeps its pairs.
        TForceSimilarity pairs(false);
        return pairs.RegistryPath;
    }
    void writePair()
    {
        Registry registry(Registry::Access::All);
        // Full access, and true lets openKey create the key when it is missing.
        ASSERT_TRUE(registry.openKey(pairsKey(), true));
        registry.writeInt32(pairKey, 0);
    }
    bool pairKept() const
    {
        Registry registry(Registry::Access::Read);
        // True only if the key opens and still holds the pair's value.
        return registry.openKey(pairsKey(), false) && registry.valueExists(pairKey);
    }
    void fillExcludedLists()
    {
        TCrashFiles* lists = form->CrashFiles();
        ASSERT_NE(lists, nullptr);
        lists->AddCrashFile(crashed);
        lists->AddProcessingFile(processing, true);
        lists->AddToBlackList(excluded);
    }
    // Which of the three files the excluded-files page shows.
    QStringList listedFiles()
    {
        // Searches the memo for each full path and returns file names in the fixed order crashed,
        // processing, excluded, whatever the memo's order.
        const QString memo = find<QPlainTextEdit>("mExcludedFiles")->toPlainText();
        QStringList listed;
        for (const QString& file : {crashed, processing, excluded})
            if (memo.contains(file))
                listed << file.section(u'/', -1);
        return listed;
    }
    void run(const char* handler, QObject* sender = nullptr)
    {
        // Looks the handler up by its name and calls it with the form and the given sender.
        MainHandlers().at(QLatin1String(handler))(*form, sender);
    }
    void trigger(const char* action) { find<QAction>(action)->trigger(); }
};

TEST_F(MaintenancePage, ClearingTheCacheDatabaseEmptiesItsTablesAndFoldersAndNothingElse)
{
    const QString cache = platform::workingCacheDir();
    const QString temp = platform::workingDir() + QStringLiteral("/Temp");
    const QString storage = platform::workingDir() + QStringLiteral("/Storage");
    makeFile(cache + QStringLiteral("/THUMB/Image/00/x.jpg"));
    makeFile(cache + QStringLiteral("/ZIP/a/b.txt"));
    makeFile(temp + QStringLiteral("/t.tmp"));
    makeFile(storage + QStringLiteral("/kept.txt"));
    makeFile(platform::workingDir() + QStringLiteral("/Logs.dat"));
    bool cacheGoneWhenRemade = false;
    // The hook records whether THUMB was already gone when the clear recreated the cache folders,
    // then makes one nested folder so the remaining tree can be checked exactly.
    MainCreateHooks().CreateAllCacheDirectories = [&](TfMain&) {
        cacheGoneWhenRemade = !entryExists(cache + QStringLiteral("/THUMB"));
        zt::test::makeFolder(cache + QStringLiteral("/THUMB/Image/00"));
    };
    // Before clearing: three rows in TF and none in the other four tables.
    ASSERT_EQ(rowCounts(), (std::vector<uint64_t>{3, 0, 0, 0, 0}));

    EXPECT_TRUE(form->CacheCommands().ClearCacheDbLite());
    EXPECT_TRUE(cacheGoneWhenRemade);
    // Only the folders the hook made remain, so ZIP and the thumbnail file were removed.
    EXPECT_EQ(treeOf(cache), (QStringList{"THUMB", "THUMB/Image", "THUMB/Image/00"}));
    // Temp stays as a folder but loses its contents.
    EXPECT_TRUE(entryExists(temp));
    EXPECT_EQ(treeOf(temp), QStringList());
    EXPECT_EQ(log.records(QStringLiteral("MainImmediateSettings")).last(),
              QStringLiteral("ClearCacheDbLite: LiteDB cache erased"));

    // Untouched: the forced pair, the excluded files, the storage and the log.
    EXPECT_TRUE(pairKept());
    run("bRefreshExcludedFilesClick");
    EXPECT_EQ(listedFiles(), (QStringList{"crashed.jpg", "processing.mp4", "excluded.png"}));
    EXPECT_TRUE(entryExists(storage + QStringLiteral("/kept.txt")));
    EXPECT_TRUE(entryExists(platform::workingDir() + QStringLiteral("/Logs.dat")));
    // Clearing the database alone shows no message.
    EXPECT_TRUE(shown.isEmpty());

    // The tables stay empty once read again from their files.
    gDBLiteTableSet.store(nullptr);
    tables.reset();
    openTables();
    EXPECT_EQ(rowCounts(), (std::vector<uint64_t>{0, 0, 0, 0, 0}));
}

TEST_F(MaintenancePage, ClearAllAsksFirstAndClearsTheDatabaseOnlyWhenItIsReady)
{
    // With No, the question is the only message and nothing is cleared.
    answers = {mrNo};
    QTest::mouseClick(find<QToolButton>("bClearCacheAll"), Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{GetMessageText(12216)});
    EXPECT_EQ(rowCounts()[0], 3u);
    EXPECT_TRUE(pairKept());
    run("bRefreshExcludedFilesClick");
    EXPECT_EQ(listedFiles().size(), 3);

    // Yes while the database is still opening: the two others are cleared.
    QTemporaryDir dbHome;
    // A second database is started opening without waiting and published as the global set, so
    // Clear all finds it not ready.
    DBLiteTableSet opening(dbHome.path() + QStringLiteral("/DB"), 7);
    opening.StartOpenDb(0, true);
    gDBLiteTableSet.store(&opening);
    shown.clear();
    answers = {mrYes};
    QTest::mouseClick(find<QToolButton>("bClearCacheAll"), Qt::LeftButton);
    // The ready tables are put back right after the click so that rowCounts reads them.
    gDBLiteTableSet.store(tables.get());
    EXPECT_EQ(shown, (QStringList{GetMessageText(12216), GetMessageText(10146, {QStringLiteral("Zentrovo")})}));
    // TF keeps its three rows, while the pair and the lists are cleared.
    EXPECT_EQ(rowCounts()[0], 3u);
    EXPECT_FALSE(pairKept());
    EXPECT_EQ(listedFiles(), QStringList());
    const QStringList records = log.records(QStringLiteral("MainMaintenance"));
    EXPECT_TRUE(records.contains(QStringLiteral("ClearCacheForceSimilarity: Similarity cache erased")));
    EXPECT_TRUE(records.contains(
        QStringLiteral("ExcludedFilesClearAll: Excluded files cache erased (Crash + Processing + BlackList)")));

    // Yes with the database ready: all three.
    writePair();
    fillExcludedLists();
    answers = {mrYes};
    QTest::mouseClick(find<QToolButton>("bClearCacheAll"), Qt::LeftButton);
    EXPECT_EQ(rowCounts()[0], 0u);
    EXPECT_FALSE(pairKept());
    EXPECT_EQ(listedFiles(), QStringList());
}

TEST_F(MaintenancePage, EachMenuCommandClearsItsOwnCacheOnYesOnly)
{
    // Each action should clear exactly one of the three caches, named by the true flag.
    const struct {
        const char* action;
        bool database, pair, lists;
    } cases[] = {
        {"miClearCacheDbLite", true, false, false},
        {"miClearCacheForceSimilarity", false, true, false},
        {"miClearCacheExcludedFiles", false, false, true},
    };
    for (const auto& c : cases) {
        for (int32_t answer : {int32_t(mrNo), int32_t(mrYes)}) {
            // Record, pair and lists are restored before each round, as a Yes in the previous
            // round may have cleared one of them.
            zt::test::insertFileRecord(*tables, 1, 100);
            writePair();
            fillExcludedLists();
            // Refreshed so the memo shows the refilled lists before the action runs.
            run("bRefreshExcludedFilesClick");
            answers = {answer};
            shown.clear();
            trigger(c.action);
            const bool yes = answer == mrYes;
            EXPECT_EQ(shown, QStringList{GetMessageText(12216)}) << c.action;
            // TF is empty only after Yes on the database case; the other cases leave its row.
            EXPECT_EQ(rowCounts()[0] == 0, yes && c.database) << c.action;
            EXPECT_EQ(!pairKept(), yes && c.pair) << c.action;
            EXPECT_EQ(listedFiles().isEmpty(), yes && c.lists) << c.action;
        }
    }
}

TEST_F(MaintenancePage, PartialClearsTheRefreshAndTheBlacklistKeepThePageInStep)
{
    const struct {
        const char* action;
        QStringList left;
        const char* record;
    } cases[] = {
        {"miExcludedFilesClearCrashOnly", {"processing.mp4", "excluded.png"},
         "miExcludedFilesClearCrashOnlyClick: Excluded files cache erased (Crash only)"},
        {"miExcludedFilesClearProcessingOnly", {"crashed.jpg", "excluded.png"},
         "miExcludedFilesClearProcessingOnlyClick: Excluded files cache erased (Processing only)"},
        {"miExcludedFilesClearBlackListOnly", {"crashed.jpg", "processing.mp4"},
         "miExcludedFilesClearBlackListOnlyClick: Excluded files cache erased (BlackList only)"},
    };
    for (const auto& c : cases) {
        fillExcludedLists();
        run("bRefreshExcludedFilesClick");
        answers = {mrNo};
        trigger(c.action);
        // No leaves all three files listed.
        EXPECT_EQ(listedFiles().size(), 3) << c.action;
        answers = {mrYes};
        trigger(c.action);
        EXPECT_EQ(listedFiles(), c.left) << c.action;
        // The last MainMaintenancePage log record names the handler and the part cleared.
        EXPECT_EQ(log.records(QStringLiteral("MainMaintenancePage")).last(), QLatin1String(c.record));
        // The scans' exclusions follow the lists.
        EXPECT_EQ(form->CrashFiles()->IsExcluded(excluded), c.left.contains(QStringLiteral("excluded.png")));
    }

    // The split button clears all three.
    fillExcludedLists();
    answers = {mrYes};
    QTest::mouseClick(find<QToolButton>("bClearExcludedFiles"), Qt::LeftButton);
    EXPECT_EQ(listedFiles(), QStringList());

    // Files picked in the dialog join the blacklist; a cancelled dialog
    // still shows the lists again.
    const QString picked = home.path() + QStringLiteral("/picked.avi");
    makeFile(picked);
    // listedFiles looks only for the three fixture files, so the picked file is checked through
    // IsExcluded instead.
    desktop->ChosenFiles = {picked, excluded};
    run("bExcludedFilesAdd2BlackListClick");
    EXPECT_EQ(listedFiles(), QStringList{"excluded.png"});
    EXPECT_TRUE(form->CrashFiles()->IsExcluded(picked));
    // A crash file added without a refresh; the cancelled dialog still redraws the memo, which now
    // shows crashed.jpg.
    form->CrashFiles()->AddCrashFile(crashed);
    desktop->ChosenFiles = {};
    run("bExcludedFilesAdd2BlackListClick");
    EXPECT_EQ(listedFiles(), (QStringList{"crashed.jpg", "excluded.png"}));
    // The file dialog was opened on both runs.
    EXPECT_EQ(desktop->Calls, (QStringList{"ChooseFiles", "ChooseFiles"}));
}

TEST(ImageMargin, TextsBecomeAMarginFromZeroToTwentyFive)
{
    const struct {
        const char* text;
        int32_t margin;
    } cases[] = {{"", 0}, {"x", 0}, {"-3", 0}, {"0", 0}, {"7", 7}, {"25", 25}, {"26", 25}, {"99", 25}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageMarginFromText(QLatin1String(c.text)), c.margin) << c.text;
}

TEST_F(MaintenancePage, TheMarginAsksAtEveryNewValueAndGoesBackOnNo)
{
    auto* margin = find<TLabeledEdit>("leImageMargin100Value");
    margin->setText(QStringLiteral("5"));
    // The Enter handler takes 5 as the value before editing, so releasing a key on the same 5 asks
    // nothing.
    run("leImageMargin100ValueEnter");
    const auto release = [&](const QString& text) {
        margin->setText(text);
        // Releasing a key in the edit is what sets off the check on its text.
        QTest::keyRelease(margin->Edit(), Qt::Key_0);
    };

    release(QStringLiteral("5"));
    EXPECT_TRUE(shown.isEmpty());

    const QString question = GetMessageText(10144) + QStringLiteral("\r\n\r\n") + GetMessageText(12214);
    answers = {mrYes};
    // 26 is brought down to 25, the question is shown once, and Yes empties TF.
    release(QStringLiteral("26"));
    EXPECT_EQ(margin->text(), QStringLiteral("25"));
    EXPECT_EQ(shown, QStringList{question});
    EXPECT_EQ(rowCounts()[0], 0u);

    // A record is put back so that a No can be seen to keep it.
    zt::test::insertFileRecord(*tables, 1, 100);
    answers = {mrNo};
    // Empty text with No: the edit goes back to 25 and TF keeps its row, as the second message.
    release(QString());
    EXPECT_EQ(margin->text(), QStringLiteral("25"));
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(rowCounts()[0], 1u);
    answers = {mrNo, mrNo};
    // Each new value asks again, and each No goes back to 25, for four messages in all.
    release(QStringLiteral("3"));
    release(QStringLiteral("4"));
    EXPECT_EQ(shown.size(), 4);
    EXPECT_EQ(margin->text(), QStringLiteral("25"));
}

TEST_F(MaintenancePage, TheCacheOptionsGoBackWhileAScanHoldsTheDatabaseOrItOpens)
{
    auto* margin = find<TLabeledEdit>("leImageMargin100Value");
    auto* marginMode = find<QComboBox>("cbImageMargin100Mode");
    auto* videoMode = find<QComboBox>("cmbVideoAnalysisMode");
    // Each control: remember its value, change it as the user does, read it.
    const struct {
        const char* name;
        std::function<void()> change;
        std::function<QString()> value;
    } controls[] = {
        {"leImageMargin100Value",
         [&] {
             run("leImageMargin100ValueEnter");
             margin->setText(QStringLiteral("9"));
             QTest::keyRelease(margin->Edit(), Qt::Key_9);
         },
         [&] { return margin->text(); }},
        {"cbImageMargin100Mode",
         [&] {
             run("cbImageMargin100ModeEnter");
             marginMode->setCurrentIndex(2);
             run("cbImageMargin100ModeClick");
         },
         [&] { return QString::number(marginMode->currentIndex()); }},
        {"cmbVideoAnalysisMode",
         [&] {
             run("cmbVideoAnalysisModeEnter");
             videoMode->setCurrentIndex(1);
             run("cmbVideoAnalysisModeClick");
         },
         [&] { return QString::number(videoMode->currentIndex()); }},
    };
    // Starting values differ from those each change sets, so a revert is visible.
    margin->setText(QStringLiteral("0"));
    marginMode->setCurrentIndex(0);
    videoMode->setCurrentIndex(0);
    const QString question = GetMessageText(10144) + QStringLiteral("\r\n\r\n") + GetMessageText(12214);
    const QString busy = GetMessageText(11498) + QStringLiteral("\r\n\r\n") + GetMessageText(11499);
    const QString opening = GetMessageText(10146, {QStringLiteral("Zentrovo")});
    QTemporaryDir dbHome;
    DBLiteTableSet stillOpening(dbHome.path() + QStringLiteral("/DB"), 7);
    stillOpening.StartOpenDb(0, true);
    constexpr uint32_t kScanThread = 424242;
    for (const auto& c : controls) {
        const QString before = c.value();
        // A scan's worker holds the tables.
        tables->RegisterThreadOnTables(kScanThread);
        shown.clear();
        answers = {mrYes};
        c.change();
        // Unregistered before the checks so the next step starts with free tables.
        tables->UnregisterThreadOnTables(kScanThread);
        EXPECT_EQ(shown, (QStringList{question, busy})) << c.name;
        EXPECT_EQ(c.value(), before) << c.name;
        // The busy database keeps its three rows in TF.
        EXPECT_EQ(rowCounts()[0], 3u) << c.name;

        // The still-opening database is published, so Yes is followed by the opening message and
        // the value goes back.
        gDBLiteTableSet.store(&stillOpening);
        shown.clear();
        answers = {mrYes};
        c.change();
        gDBLiteTableSet.store(tables.get());
        EXPECT_EQ(shown, (QStringList{question, opening})) << c.name;
        EXPECT_EQ(c.value(), before) << c.name;
    }
}

} // namespace
