// The real main window, off screen, over the services the program's start
// installs for its scans: what a user does in the window reaches the scan,
// its grid and the model as it does in the running program.

#include "ProgramRun.h"
#include "ProgramServicesInProcess.h"
#include "engine/Scan.h"
#include "engine/Scan2ForceSimilarity.h"
#include "foundation/LibclassPlayer.h"
#include "locations/ZipCacheSpace.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupDevice.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemLocalCopy.h"
#include "model/ScanSkips.h"
#include "platform/FileNames.h"
#include "platform/ZipFile.h"
#include "settings/Lang.h"
#include "settings/Profiles.h"
#include "sysinfo/SysinfoProduct.h"
#include "ui/look/Container.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"
#include "ui/main/Main.h"
#include "ui/main/profiles/MainProfiles.h"
#include "ui/main/look/MainLooks.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/main/form/MainTexts.h"
#include "ui/main/look/MainThemeRefresh.h"
#include "ui/results/ScanGrid.h"
#include "ui/scantab/ScanViewPage.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <utility>

namespace endtoend {
namespace {

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random.generate() & 0xFF);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(path.left(path.lastIndexOf(u'/'))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString pathOf(const TScanItem& item)
{
    return *item.Folder + u'/' + *item.Name;
}

// A player that only changes its state, in place of the sound system.
class QuietPlayer : public TMediaPlayerEx {
public:
    void Open() override { m_mode = mpStopped; }
    void Play() override { m_mode = mpPlaying; }
    void Stop() override { m_mode = mpStopped; }
    void Close() override { m_mode = mpNotReady; }
    TMPModes Mode() const override { return m_mode; }

private:
    TMPModes m_mode = mpNotReady;
};

class ProgramWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(services.CacheOpened()); }

    void TearDown() override
    {
        form.reset();
        gMediaPlayer = nullptr;
    }

    void OpenWindow(int32_t mode)
    {
        form = std::make_unique<TfMain>(TMainStartOptions{});
        form->ApplyParamsDefaults();
        form->SetScanMode(mode);
        ASSERT_NE(form->Profiles().ProfileFolders, nullptr);
        form->Profiles().ProfileFolders->UncheckAll();
        ASSERT_EQ(form->Profiles().ProfileFolders->CheckPaths({{tree, true}}), 1);
        form->resize(1280, 720);
        form->show();
        Settle();
    }

    void Check(const char* box, bool on)
    {
        auto* control = form->findChild<QAbstractButton*>(QLatin1String(box));
        ASSERT_NE(control, nullptr) << box;
        control->setChecked(on);
    }

    void Scan()
    {
        const qsizetype ended = log.count(QStringLiteral("SCAN   COMPLETED"));
        form->findChild<QAbstractButton*>(QStringLiteral("bStart"))->click();
        ASSERT_TRUE(RunUntil([&] { return log.count(QStringLiteral("SCAN   COMPLETED")) > ended || !shown.isEmpty(); }))
            << shown.join(u'|').toStdString();
        ASSERT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        Settle();
        grid = form->findChild<TScanDrawGrid*>();
        ASSERT_NE(grid, nullptr);
    }

    TScan* ActiveScan() const { return form->Scans()->List().GetActive(); }

    // The groups shown, each as its files' paths in the tree, sorted.
    QList<QStringList> ShownGroups() const
    {
        QList<QStringList> groups;
        for (const TGroupItems* group : grid->Model().Groups()) {
            QStringList paths;
            for (const TScanItem* item : group->Items())
                paths << pathOf(*item).mid(tree.size() + 1);
            paths.sort();
            groups << paths;
        }
        std::sort(groups.begin(), groups.end());
        return groups;
    }

    void SelectAllShown()
    {
        grid->Model().SelectAll();
        grid->SelectionChanged(false);
    }

    // The popup opened over the first file, as a right click does, and
    // one of its items chosen.
    void RunGridCommand(const char* name, const std::vector<TScanItem*>& chosen)
    {
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->CellRect(2, 1).center());
        auto* popup = form->findChild<QMenu*>(QStringLiteral("pmScanGrid"));
        ASSERT_NE(popup, nullptr);
        auto* action = popup->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        // The click chose one file; the command is for those given.
        grid->Model().UnselectAll();
        for (TScanItem* item : chosen)
            grid->Model().SelectItem(item);
        grid->SelectionChanged(false);
        action->trigger();
        popup->close();
        Settle();
    }

    void TwoCopiesOfAPicture()
    {
        const QString picture = QString::fromLocal8Bit(qgetenv("ZENTROVO_TEST_DATA")) + QStringLiteral("/media/picture.png");
        for (const char* folder : {"/holiday", "/backup"}) {
            ASSERT_TRUE(QDir().mkpath(tree + QLatin1String(folder)));
            ASSERT_TRUE(QFile::copy(picture, tree + QLatin1String(folder) + QStringLiteral("/picture.png")));
        }
    }

    TMsgResult answer = mrYes;
    ProgramServicesInProcess services{[this](TfMsgDlg&) { return int32_t(answer); }};
    zt::test::LogCapture& log = services.Log();
    QStringList& shown = services.Shown();
    const QString tree = services.Home() + QStringLiteral("/tree");
    std::unique_ptr<TfMain> form;
    TScanDrawGrid* grid = nullptr;
};

// "Scan archives" on: a file kept in a .zip and one in a .7z are each grouped
// with their copy outside; off, the archives are two files of their own.
TEST_F(ProgramWindow, ArchiveEntriesGroupWithTheirCopiesOutside)
{
    const QByteArray letter = randomBytes(6000, 1);
    const QByteArray photo = randomBytes(9000, 2);
    writeFile(tree + QStringLiteral("/letter.txt"), letter);
    writeFile(tree + QStringLiteral("/photo.raw"), photo);
    const QString staging = services.Home() + QStringLiteral("/staging");
    writeFile(staging + QStringLiteral("/inner/letter.txt"), letter);
    writeFile(staging + QStringLiteral("/photo.raw"), photo);
    for (const auto& [archive, entry] : {std::pair{"/old.zip", "inner"}, std::pair{"/old.7z", "photo.raw"}}) {
        QProcess zip;
        zip.setWorkingDirectory(staging);
        zip.start(QStringLiteral("7zz"), {QStringLiteral("a"), tree + QLatin1String(archive), QLatin1String(entry)});
        ASSERT_TRUE(zip.waitForFinished(60000));
        ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardOutput().toStdString();
    }
    const struct {
        bool ScanArchives;
        QList<QStringList> Groups;
    } cases[] = {
        {true,
         {{QStringLiteral("letter.txt"), QStringLiteral("old.zip/inner/letter.txt")},
          {QStringLiteral("old.7z/photo.raw"), QStringLiteral("photo.raw")}}},
        {false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ScanArchives);
        OpenWindow(smIdentical);
        Check("cbScanArchives", c.ScanArchives);
        Scan();
        QList<QStringList> groups = ShownGroups();
        // An entry's place inside its archive is written as the archive's
        // own folder tree, whichever separator the item keeps.
        for (QStringList& group : groups)
            group.replaceInStrings(QStringLiteral("\\"), QStringLiteral("/"));
        EXPECT_EQ(groups, c.Groups);
        form.reset();
    }
}

// Archive members whatever their names and state: a member whose name holds
// a byte that is not UTF-8 (stored without the UTF-8 flag) or a line feed
// groups with its copy outside, in a .zip and in a .7z alike; a member that
// cannot be extracted is listed among the files the search could not
// compare, counted under its reason at the end of the search; and a member
// larger than what the cache disk has free is never written there.
TEST_F(ProgramWindow, ArchiveMembersGroupWhateverTheirNamesAndThoseLeftOutAreListedWithTheirReason)
{
    // The cache disk has room for the small members, not for the large one.
    constexpr int kSmall = 3000;
    constexpr int kLarge = 60000;
    SetCacheFreeBytesSource([](uint64_t& freeBytes) { return freeBytes = kMinCacheFreeBytes + 20000, 0u; });
    struct Row {
        QString Member; // its path inside the archive
        quint32 Seed;
        int Size;
        bool InSevenZip;                // the tool cannot store a climbing path in a .7z
        bool Encrypted;
        bool Damaged;
        std::optional<eScanSkip> LeftOut; // grouped with its copy when none
    };
    const Row rows[] = {
        {platform::nameFromBytes("caf\xe9.dat"), 1, kSmall, true, false, false, {}},
        {QStringLiteral("new\nline.dat"), 2, kSmall, true, false, false, {}},
        {platform::nameFromBytes("d\xe9r/in.dat"), 3, kSmall, true, false, false, {}},
        {QStringLiteral("locked.dat"), 4, kSmall, true, true, false, eScanSkip::ArchiveEncrypted},
        {QStringLiteral("broken.dat"), 5, kSmall, true, false, true, eScanSkip::ArchiveDamaged},
        {QStringLiteral("../up.dat"), 6, kSmall, false, false, false, eScanSkip::ArchiveUnsafeName},
        {QStringLiteral("big.dat"), 7, kLarge, true, false, false, eScanSkip::ArchiveNoSpace},
    };
    const auto run7zz = [](const QString& folder, const QStringList& arguments) {
        QProcess tool;
        tool.setWorkingDirectory(folder);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral("7zz"), arguments);
        return tool.waitForFinished(60000) && tool.exitCode() == 0;
    };
    // A file under a name that may hold any byte.
    const auto writeByName = [](const QString& path, const QByteArray& bytes) {
        const QString folder = path.left(path.lastIndexOf(u'/'));
        std::filesystem::create_directories(platform::nameToBytes(folder).toStdString());
        std::ofstream(platform::nameToBytes(path).toStdString(), std::ios::binary).write(bytes.data(), bytes.size());
    };
    // Flips one byte inside the member's data, which both archives store as
    // it is (the random bytes do not compress).
    const auto damage = [](const QString& archive, const QByteArray& content) {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qsizetype at = bytes.indexOf(content.mid(1000, 64));
        ASSERT_GE(at, 0);
        bytes[at] = char(bytes[at] ^ 0x55);
        file.seek(0);
        file.write(bytes);
    };

    const QString staging = services.Home() + QStringLiteral("/staging");
    QList<platform::ZipSource> zipped;
    for (const Row& row : rows) {
        const QByteArray content = randomBytes(row.Size, row.Seed);
        writeFile(tree + QStringLiteral("/outside/") + QString::number(row.Seed) + QStringLiteral(".bin"), content);
        const QString source = staging + QStringLiteral("/source/") + QString::number(row.Seed);
        writeFile(source, content);
        if (!row.Encrypted)
            zipped.append({source, row.Member});
        // The .7z's members are written from a folder of files under their
        // names, the encrypted one apart.
        if (row.InSevenZip && !row.Encrypted)
            writeByName(staging + QStringLiteral("/7z/") + row.Member, content);
        if (row.Encrypted)
            writeByName(staging + QStringLiteral("/locked/") + row.Member, content);
    }
    ASSERT_EQ(platform::writeZipFile(tree + QStringLiteral("/names.zip"), zipped), 0u);
    ASSERT_TRUE(run7zz(staging + QStringLiteral("/7z"), {"a", "-mx0", tree + QStringLiteral("/names.7z"), "*"}));
    for (const char* archive : {"/locked.zip", "/locked.7z"})
        ASSERT_TRUE(run7zz(staging + QStringLiteral("/locked"),
                           {"a", "-mx0", "-pSECRET", tree + QLatin1String(archive), "locked.dat"}));
    for (const char* archive : {"/names.zip", "/names.7z"})
        damage(tree + QLatin1String(archive), randomBytes(kSmall, 5));

    OpenWindow(smIdentical);
    Check("cbScanArchives", true);
    Scan();
    TScan* scan = ActiveScan();
    ASSERT_NE(scan, nullptr);
    const std::vector<TScanItem*> uncompared = scan->SkippedItems.Uncompared();
    std::map<eScanSkip, uint64_t> leftOut;
    for (const char* kind : {"zip", "7z"}) {
        for (const Row& row : rows) {
            if (QLatin1String(kind) == QLatin1String("7z") && !row.InSevenZip)
                continue;
            SCOPED_TRACE(testing::Message() << kind << " member " << row.Seed);
            const QString archive = tree + (row.Encrypted ? QStringLiteral("/locked.") : QStringLiteral("/names.")) +
                                    QLatin1String(kind);
            const QString outside = tree + QStringLiteral("/outside/") + QString::number(row.Seed) + QStringLiteral(".bin");
            TScanItem* member = nullptr;
            TScanItem* copy = nullptr;
            // The listing shows a line feed in a name as "_".
            const QString name = row.Member.mid(row.Member.lastIndexOf(u'/') + 1).replace(u'\n', u'_');
            for (const auto& pool : scan->Pools)
                for (const auto& device : pool->Devices)
                    for (const auto& item : device->Items) {
                        if (item->ArchiveRef() != nullptr && item->Folder->startsWith(archive) && *item->Name == name)
                            member = item.get();
                        if (pathOf(*item) == outside)
                            copy = item.get();
                    }
            ASSERT_NE(member, nullptr) << "the member is found";
            ASSERT_NE(copy, nullptr);
            const bool listed = std::find(uncompared.begin(), uncompared.end(), member) != uncompared.end();
            if (row.LeftOut) {
                ++leftOut[*row.LeftOut];
                EXPECT_TRUE(listed) << "a member left out is listed";
                EXPECT_EQ(member->GroupState, nullptr);
            } else {
                EXPECT_FALSE(listed);
                ASSERT_NE(member->GroupState, nullptr) << "the member groups with its copy";
                ASSERT_NE(copy->GroupState, nullptr);
                EXPECT_EQ(member->GroupState->Group, copy->GroupState->Group);
            }
            if (row.LeftOut == eScanSkip::ArchiveNoSpace)
                EXPECT_FALSE(QFile::exists(CacheFile4Analysis(*member, false, nullptr))) << "never written";
        }
    }
    // The end of the search counts them by reason.
    for (const auto& [reason, count] : leftOut) {
        EXPECT_EQ(scan->SkippedItems.Count(reason), count) << ScanSkipText(reason).toStdString();
        EXPECT_GE(log.count(ScanSkipText(reason) + QStringLiteral(": ") + QString::number(count)), 1)
            << ScanSkipText(reason).toStdString();
    }
    form.reset();
    SetCacheFreeBytesSource({});
}

// The expert boxes reach the pair tests: two copies of a picture without a
// date taken group under the date criterion exactly while "Group duplicates
// with empty criteria" is on, and the codec box reaches every file's list.
TEST_F(ProgramWindow, EmptyCriteriaAndCodecFamilyBoxesReachThePairTests)
{
    TwoCopiesOfAPicture();
    const struct {
        bool Regroup;
        bool ByFamily;
        qsizetype Groups;
    } cases[] = {
        {true, true, 1},
        {false, false, 0},
        {true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Regroup << c.ByFamily);
        OpenWindow(smMediaSimilarContent);
        Check("cbCritImageMetadataDay", true);
        Check("cbRegroupEmptyMetadata", c.Regroup);
        Check("cbCompareCodecByFamily", c.ByFamily);
        Scan();
        EXPECT_EQ(grid->Model().Groups().size(), size_t(c.Groups));
        for (const TGroupItems* group : grid->Model().Groups())
            for (const TScanItem* item : group->Items()) {
                EXPECT_EQ(item->Device->RegroupEmptyMetadata(), c.Regroup);
                EXPECT_EQ(item->Device->CompareCodecByFamily(), c.ByFamily);
            }
        form.reset();
    }
}

// "Do not display empty groups": while the box is on, the files a file job
// deleted are out of sight, and a group left with none leaves the grid.
TEST_F(ProgramWindow, EmptyGroupsFollowTheirBox)
{
    const QByteArray bytes = randomBytes(5000, 3);
    for (const char* folder : {"/a", "/b", "/c"})
        writeFile(tree + QLatin1String(folder) + QStringLiteral("/file.bin"), bytes);
    OpenWindow(smIdentical);
    Check("cbAutoHideEmptyGroups", false);
    Scan();
    ASSERT_EQ(grid->Model().Groups().size(), 1u);
    TGroupItems* group = grid->Model().Groups().front();
    ASSERT_EQ(group->Items().size(), 3u);
    group->Items()[0]->GroupState->State = kItemDeleted;
    const struct {
        bool On;
        int32_t Visible;
    } steps[] = {{true, 2}, {false, 3}, {true, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.On);
        Check("cbAutoHideEmptyGroups", step.On);
        EXPECT_EQ(group->CountVisible(), step.Visible);
        EXPECT_EQ(grid->Model().Groups().size(), 1u);
    }
    for (TScanItem* item : group->Items())
        item->GroupState->State = kItemDeleted;
    Check("cbAutoHideEmptyGroups", false);
    EXPECT_EQ(grid->Model().Groups().size(), 1u);
    Check("cbAutoHideEmptyGroups", true);
    EXPECT_TRUE(grid->Model().Groups().empty());
    Check("cbAutoHideEmptyGroups", false);
}

// Esc in the grid stops a playing file and keeps the selection; with
// nothing playing it clears the selection. Closing the scan stops its sound.
TEST_F(ProgramWindow, EscapeAndClosingStopThePlayer)
{
    TwoCopiesOfAPicture();
    OpenWindow(smIdentical);
    Scan();
    QuietPlayer player;
    gMediaPlayer = &player;
    SelectAllShown();
    ASSERT_EQ(PlayMediaFile(QStringLiteral("/nowhere.mp3"), QStringLiteral("tag")), 0);
    ASSERT_TRUE(form->IsMediaPlaying());

    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(form->IsMediaPlaying());
    EXPECT_EQ(grid->Model().SelectedCount(), 2);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(grid->Model().SelectedCount(), 0);

    ASSERT_EQ(PlayMediaFile(QStringLiteral("/nowhere.mp3"), QStringLiteral("tag")), 0);
    ActiveScan()->RequestClose();
    ASSERT_TRUE(RunUntil([&] { return form->Scans()->List().Count(true) == 0; }));
    EXPECT_EQ(player.Mode(), mpNotReady);
    gMediaPlayer = nullptr;
}

// F11 in the grid walks the window through its four looks and back.
TEST_F(ProgramWindow, FullScreenKeyWalksThroughTheFourLooks)
{
    TwoCopiesOfAPicture();
    OpenWindow(smIdentical);
    Check("cbRibbonVisible", true);
    Scan();
    QWidget* ribbon = form->findChild<QWidget*>(QStringLiteral("pRibbon"));
    ASSERT_NE(ribbon, nullptr);
    auto* page = dynamic_cast<TScanPage*>(ActiveScan()->Page.get());
    ASSERT_NE(page, nullptr);
    // The ribbon the first look leaves as it was.
    const bool ribbonAtStart = !ribbon->isHidden();
    const struct {
        bool Maximized; // or full screen
        bool FullScreen;
        bool Ribbon;
        bool Collapsed; // the group column and the side panel
    } looks[] = {
        {true, false, ribbonAtStart, false},
        {true, false, false, true},
        {true, true, false, true},
        {false, false, true, false},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(&look - looks);
        QTest::keyClick(grid, Qt::Key_F11);
        Settle();
        EXPECT_EQ(form->windowState().testAnyFlags(Qt::WindowMaximized | Qt::WindowFullScreen), look.Maximized);
        EXPECT_EQ(form->windowState().testFlag(Qt::WindowFullScreen), look.FullScreen);
        EXPECT_FALSE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(!ribbon->isHidden(), look.Ribbon);
        EXPECT_EQ(grid->Model().IsGroupColumnCollapsed(), look.Collapsed);
        EXPECT_EQ(page->IsPanelReduced(), look.Collapsed);
    }
}

// The item details panel paints the file's type icon.
TEST_F(ProgramWindow, DetailsPanelPaintsTheFileIcon)
{
    const QByteArray bytes = randomBytes(5000, 4);
    writeFile(tree + QStringLiteral("/a/notes.txt"), bytes);
    writeFile(tree + QStringLiteral("/b/notes.txt"), bytes);
    OpenWindow(smIdentical);
    Scan();
    ASSERT_EQ(grid->Model().Groups().size(), 1u);
    const TScanItem* item = grid->Model().Groups().front()->Items().front();
    EXPECT_FALSE(ActiveScan()->Grid->ItemIcon(*item, 2).isNull());

    auto* page = dynamic_cast<TScanPage*>(ActiveScan()->Page.get());
    ASSERT_NE(page, nullptr);
    page->CellHintItem = item;
    QImage canvas(64, 64, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        page->CellHintIconPaint(painter);
    }
    bool painted = false;
    for (int y = 0; y < canvas.height() && !painted; ++y)
        for (int x = 0; x < canvas.width() && !painted; ++x)
            painted = qAlpha(canvas.pixel(x, y)) != 0;
    EXPECT_TRUE(painted);
    page->CellHintItem = nullptr;
}

// Coming back to the results page shows the active scan's page again, its
// grid taking the keys.
TEST_F(ProgramWindow, ResultsPageShowsTheActiveScanAgain)
{
    TwoCopiesOfAPicture();
    OpenWindow(smIdentical);
    Scan();
    form->activateWindow();
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("pcMain"));
    pages->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("tsParams")));
    Settle();
    auto* elsewhere = form->findChild<QWidget*>(QStringLiteral("cbAutoHideEmptyGroups"));
    ASSERT_NE(elsewhere, nullptr);
    elsewhere->setFocus();
    Settle();
    ASSERT_FALSE(grid->hasFocus());
    pages->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("tsScanResult")));
    Settle();
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_TRUE(dynamic_cast<TScanPage*>(ActiveScan()->Page.get())->pScanResult->isVisible());
}

// "Cancel 'never similar'" asks first, and only a Yes takes the pair out
// of the list, with its log line. The pair is declared in one search and
// shows, through a third copy, in the next one.
TEST_F(ProgramWindow, CancellingNeverSimilarAsksAndLogs)
{
    TwoCopiesOfAPicture();
    ASSERT_TRUE(QFile::copy(tree + QStringLiteral("/backup/picture.png"), tree + QStringLiteral("/third.png")));
    const auto firstTwo = [this] {
        std::vector<TScanItem*> chosen;
        for (TScanItem* item : grid->Model().Groups().front()->Items())
            if (!item->Name->startsWith(QStringLiteral("third")))
                chosen.push_back(item);
        return chosen;
    };
    OpenWindow(smMediaSimilarContent);
    Scan();
    ASSERT_EQ(grid->Model().Groups().size(), 1u);
    RunGridCommand("miForceAsNotSimilar", firstTwo());
    ASSERT_EQ(shown, QStringList{GetLangText(12216)});
    shown.clear();
    form.reset();

    OpenWindow(smMediaSimilarContent);
    Scan();
    ASSERT_EQ(grid->Model().Groups().size(), 1u);
    const std::vector<TScanItem*> pair = firstTwo();
    ASSERT_EQ(pair.size(), 2u);
    TScan* scan = ActiveScan();
    ASSERT_TRUE(scan->ForceSimilarity->IsForced(*pair[0], *pair[1]));
    const struct {
        TMsgResult Answer;
        bool Forced;
    } answers[] = {{mrNo, true}, {mrYes, false}};
    for (const auto& c : answers) {
        SCOPED_TRACE(int(c.Answer));
        shown.clear();
        const qsizetype logged = log.count(QStringLiteral("Remove from similarity"));
        answer = c.Answer;
        RunGridCommand("miCancelForceAsNotSimilar", pair);
        EXPECT_EQ(shown, QStringList{GetLangText(12216)});
        EXPECT_EQ(scan->ForceSimilarity->IsForced(*pair[0], *pair[1]), c.Forced);
        EXPECT_EQ(log.count(QStringLiteral("Remove from similarity")), logged + (c.Forced ? 0 : 1));
    }
    shown.clear();
}

// With scans open, a change of theme or language reaches each scan's page
// and grid: the statistics captions, the grid's popup captions and the
// searching animation's pace.
TEST_F(ProgramWindow, LooksAndTextsReachTheOpenScans)
{
    TwoCopiesOfAPicture();
    OpenWindow(smIdentical);
    Scan();
    auto* page = dynamic_cast<TScanPage*>(ActiveScan()->Page.get());
    ASSERT_NE(page, nullptr);
    auto* fullScreen = form->findChild<QAction*>(QStringLiteral("miFullScreen"));
    ASSERT_NE(fullScreen, nullptr);
    const QString caption = fullScreen->text();

    fullScreen->setText(QStringLiteral("stale"));
    SetMainTexts(*form);
    EXPECT_EQ(fullScreen->text(), caption);

    QLabel* title = page->lHistoTitle1;
    ASSERT_NE(title, nullptr);
    title->setText(QStringLiteral("stale"));
    const int32_t pace = ThemeValues().AnimSearchingTimer;
    ThemeValues().AnimSearchingTimer = 77;
    ApplyMainLooks(*form);
    ThemeValues().AnimSearchingTimer = pace;
    EXPECT_EQ(title->text(), GetLangText(11308));
    EXPECT_EQ(grid->SearchingInterval(), 77);
}

// The window's outside services that are not there yet keep nothing: a long
// search's progress ticks cost no memory.
TEST_F(ProgramWindow, ProgressTicksKeepNothing)
{
    ASSERT_TRUE(QDir().mkpath(tree));
    OpenWindow(smIdentical);
    TMainOutside& outside = form->Outside();
    EXPECT_FALSE(outside.MsSinceDiscoveryEnded().has_value());
    EXPECT_FALSE(outside.IsDiscoveryRunning());
    const auto resident = [] {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return int64_t(0);
        return int64_t(statm.readAll().split(' ').value(1).toLongLong()) * 4096;
    };
    const int64_t before = resident();
    for (int tick = 0; tick < 300000; ++tick)
        outside.SetTaskbarProgress(tick % 101);
    EXPECT_LT(resident() - before, int64_t(8) << 20);
}


// The pages' logo names the program and its version where the theme gives no
// picture; the kinds, the menus and the folder tree show the desktop's icons.
TEST_F(ProgramWindow, LogoAndPicturesComeFromTheProgramAndTheDesktop)
{
    TdmContainer pictures; // made by the program's entry before the window
    TwoCopiesOfAPicture();
    OpenWindow(smIdentical);
    // The program's creation steps of the theme and the looks, no theme
    // folder giving pictures.
    ApplyThemeAndTexts(*form, false);
    ApplyMainLooks(*form);
    const QString version = GetProductText(0, false, QStringLiteral(" "), 0, false).trimmed();
    ASSERT_FALSE(version.isEmpty());
    for (const char* name : {"imScanResultLeft", "imParamsLeft", "imAboutLeft", "imHelpLeft"}) {
        auto* logo = form->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(logo, nullptr) << name;
        EXPECT_TRUE(logo->text().contains(QStringLiteral("Zentrovo"))) << name;
        EXPECT_TRUE(logo->text().contains(version)) << name << " " << logo->text().toStdString();
    }
    for (const char* name : {"sbImages", "sbVideos", "sbAudios"})
        EXPECT_FALSE(form->findChild<QAbstractButton*>(QLatin1String(name))->icon().isNull()) << name;
    EXPECT_EQ(ThemeValues().ilIconGPNormal.Count(), 4);
    EXPECT_EQ(ThemeValues().ilIconGPSmall.Count(), 4);
    Scan();
    auto* fullScreen = form->findChild<QAction*>(QStringLiteral("miFullScreen"));
    ASSERT_NE(fullScreen, nullptr);
    EXPECT_FALSE(fullScreen->icon().isNull());
    form.reset();
}

// At the window's designed size the about page shows its picture and the
// version whole, with no sideways scrolling.
TEST_F(ProgramWindow, TheAboutPageFitsTheDesignedSize)
{
    TdmContainer pictures;
    TwoCopiesOfAPicture();
    OpenWindow(smIdentical);
    ApplyThemeAndTexts(*form, false);
    ApplyMainLooks(*form);
    form->resize(798, 568);
    auto* pcMain = form->findChild<QTabWidget*>(QStringLiteral("pcMain"));
    pcMain->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("tsAbout")));
    Settle();
    auto* box = form->findChild<QScrollArea*>(QStringLiteral("sbAbout"));
    auto* logo = form->findChild<QLabel*>(QStringLiteral("imAboutZtv"));
    auto* version = form->findChild<QLabel*>(QStringLiteral("lVersionAppli"));
    ASSERT_TRUE(box && logo && version);
    ASSERT_GT(logo->width(), 500); // the picture is there
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
    const QRect shown = box->viewport()->rect();
    for (const QLabel* label : {logo, version})
        EXPECT_TRUE(shown.contains(QRect(label->mapTo(box->viewport(), QPoint()), label->size())))
            << label->objectName().toStdString();
    form.reset();
}

} // namespace
} // namespace endtoend
