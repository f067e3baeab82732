/*
 * Tests TGridItemCommands against a scripted site and a desktop that only records calls. Each test
 * builds groups with the GridFixture helpers and selects items in the model. It then builds the
 * commands over model, site and desktop, runs one command, and reads back what reached the
 * desktop: opened paths, clipboard text, stored pairs, player state and renames. It also checks
 * the codes the site showed. The desktop's Files set acts as its whole file system, so a decode is
 * what lets a later Play and FileExists succeed.
 */
#include "ScanGridScriptedSite.h"
#include "ScanGridTestSupport.h"

#include "model/ScanItemPaths.h"
#include "ui/results/ScanGridFileCommands.h"
#include "ui/results/ScanGridItemCommands.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Records what the commands hand to the desktop; its player plays WAV only.
class RecordingDesktop : public TGridDesktop {
public:
    // Every path OpenFile received, in call order; the open test clears it before each case.
    QStringList Opened;
    QString Clipboard;
    QStringList Blacklisted;
    int32_t Pairs = 0;
    int32_t Refreshes = 0;
    QString Playing;
    // Counts DecodeToWav calls, so the player test can prove that three presses decode only once.
    int32_t Decodes = 0;
    // The paths this desktop treats as existing. DecodeToWav adds its target here, and Play and
    // FileExists look only here.
    std::set<QString> Files;

    bool OpenFile(const QString& path, bool) override
    {
        Opened << path;
        return true;
    }
    bool ShowInFileManager(const QString&) override { return true; }
    bool ShowProperties(const QString&) override { return true; }
    void SetClipboardText(const QString& text) override { Clipboard = text; }
    void AddToBlacklist(const QString& path) override { Blacklisted << path; }
    QString AddNeverSimilarPairs(const std::vector<const TScanItem*>& first,
                                 const std::vector<const TScanItem*>&) override
    {
        Pairs += int32_t(first.size());
        return QStringLiteral("pairs");
    }
    void RefreshCounters() override { ++Refreshes; }
    bool IsPlaying(const QString& key) const override { return Playing == key; }
    void StopPlayer() override { Playing.clear(); }
    // Plays only a ".wav" path already in Files, so the command must decode before it plays. On
    // success the key becomes the one IsPlaying reports.
    bool Play(const QString& source, const QString& key) override
    {
        if (!source.endsWith(QLatin1String(".wav")) || Files.count(source) == 0)
            return false;
        Playing = key;
        return true;
    }
    bool DecodeToWav(TScanItem&, const QString& wavPath) override
    {
        ++Decodes;
        Files.insert(wavPath);
        return true;
    }
    QString PlayerCacheFolder() const override { return QStringLiteral("/cache/Player"); }
    bool FileExists(const QString& path) const override { return Files.count(path) != 0; }

    // Pairs of the scan's list, by their file names.
    std::set<std::pair<QString, QString>> Forced;
    // std::minmax orders the two file names, so (a, b) and (b, a) give the same key in Forced.
    static std::pair<QString, QString> Pair(const TScanItem& a, const TScanItem& b)
    {
        return std::minmax(GetItemPathFileName(a), GetItemPathFileName(b));
    }
    bool IsNeverSimilarPair(const TScanItem& a, const TScanItem& b) const override
    {
        return Forced.count(Pair(a, b)) != 0;
    }
    // Erases the pair if it is stored and returns the same text either way; the tests judge
    // removal by what Forced holds.
    QString RemoveNeverSimilarPair(const TScanItem& a, const TScanItem& b) override
    {
        Forced.erase(Pair(a, b));
        return QStringLiteral("key");
    }
    // Returned by RenameItem. The rename test expects the command to report false for the default
    // 2 and true for 1.
    int32_t RenameAnswer = 2;
    QStringList Renamed;
    int32_t RenameItem(TScanItem& item) override
    {
        Renamed << GetItemPathFileName(item);
        return RenameAnswer;
    }
};

// Each test gets a fresh site and desktop next to the model and items that GridFixture provides.
class ScanGridItemCommandsTest : public scangridtest::GridFixture {
protected:
    scangridtest::ScriptedSite site;
    RecordingDesktop desktop;
};

TEST_F(ScanGridItemCommandsTest, PathsGoToTheClipboardOneALine)
{
    TGroupItems* group = Group(exact, {10, 10, 10});
    Add({group});
    TGridItemCommands commands(*model, site, desktop);
    // Selecting f2 and then f0 yields "f2\nf0", so the clipboard text follows selection order, not
    // group order.
    model->SelectItem(group->Items()[2]);
    commands.CopyPathsToClipboard();
    EXPECT_EQ(desktop.Clipboard, QStringLiteral("/data/f2.bin"));
    model->SelectItem(group->Items()[0]);
    commands.CopyPathsToClipboard();
    EXPECT_EQ(desktop.Clipboard, QStringLiteral("/data/f2.bin\n/data/f0.bin"));
}

TEST_F(ScanGridItemCommandsTest, OpeningTheSelectionTakesItsFirstFilesUpToTheMaximum)
{
    TGroupItems* group = Group(exact, {10, 10, 10});
    Add({group});
    for (TScanItem* item : group->Items())
        model->SelectItem(item);
    struct Case {
        const char* maximum;
        int32_t opened;
        bool accepted;
    };
    // "0" opens all three selected files, "2" opens the first two, and "-1" opens none yet is
    // accepted. "two" and the empty text are refused, and each refusal shows exactly one code.
    for (const Case& c : {Case{"0", 3, true}, Case{"2", 2, true}, Case{"-1", 0, true}, Case{"two", 0, false},
                          Case{"", 0, false}}) {
        SCOPED_TRACE(c.maximum);
        desktop.Opened.clear();
        site.Shown.clear();
        // Built again for each case, after the recorders are cleared, so no case sees another
        // case's calls.
        TGridItemCommands commands(*model, site, desktop);
        EXPECT_EQ(commands.OpenSelectedItems(QString::fromLatin1(c.maximum)), c.accepted);
        EXPECT_EQ(desktop.Opened.size(), c.opened);
        EXPECT_EQ(site.Shown.size(), c.accepted ? 0u : 1u);
    }
}

TEST_F(ScanGridItemCommandsTest, NewMastersNeedOneSelectedFilePerGroup)
{
    TGroupItems* a = Group(exact, {10, 20, 30});
    TGroupItems* b = Group(exact, {5, 7});
    Add({a, b});
    TGridItemCommands commands(*model, site, desktop);
    model->SelectItem(a->Items()[1]);
    model->SelectItem(a->Items()[2]);
    const uint64_t masters = model->MasterVolume();
    // Group a has two selected files and b has none, so the command refuses, shows 11262 and
    // leaves the master volume as it was.
    EXPECT_FALSE(commands.DefineNewMasters());
    EXPECT_EQ(site.Shown, std::vector<int32_t>({11262}));
    EXPECT_EQ(model->MasterVolume(), masters);

    model->UnselectItem(a->Items()[1]);
    TScanItem* newA = a->Items()[2];
    TScanItem* newB = b->Items()[1];
    model->SelectItem(newB);
    // With one selected file per group, each becomes Items()[0]. The volume grows by new size
    // minus old size for each group: (30 - 10) + (7 - 5) = 22. Counters are refreshed once.
    EXPECT_TRUE(commands.DefineNewMasters());
    EXPECT_EQ(a->Items()[0], newA);
    EXPECT_EQ(b->Items()[0], newB);
    EXPECT_EQ(model->MasterVolume(), masters + (30 - 10) + (7 - 5));
    EXPECT_EQ(desktop.Refreshes, 1);
}

TEST_F(ScanGridItemCommandsTest, NeverSimilarStoresEveryPairOfEachGroup)
{
    TGroupItems* a = Group(images, {1, 2, 3, 4});
    TGroupItems* b = Group(images, {1, 2, 3});
    Add({a, b});
    for (int i = 0; i < 3; ++i)
        model->SelectItem(a->Items()[size_t(i)]);
    model->SelectItem(b->Items()[0]);
    TGridItemCommands commands(*model, site, desktop);
    // Although a has three selected files, b has only one, and the whole call returns 0.
    EXPECT_EQ(commands.ForceAsNotSimilar(), 0); // one selected file in a group: nothing
    model->SelectItem(b->Items()[2]);
    // Three selected files in a give 3 pairs and two in b give 1, for 4 in all. The recorder sums
    // the size of the first list, which matches.
    EXPECT_EQ(commands.ForceAsNotSimilar(), 4);
    EXPECT_EQ(desktop.Pairs, 4);
}

TEST_F(ScanGridItemCommandsTest, CancellingNeverSimilarTakesOutOnlyAStoredPairOfTwoSelectedFiles)
{
    TGroupItems* group = Group(images, {1, 2, 3});
    Add({group});
    TScanItem* const* files = group->Items().data();
    desktop.Forced.insert(RecordingDesktop::Pair(*files[0], *files[1]));
    struct Case {
        std::vector<int> selected;
        bool removed;
    };
    // Cancelling needs exactly two selected files that form a stored pair. {0} is one file, {0, 2}
    // is not stored and {0, 1, 2} is three files. {1, 0} matches f0/f1 whatever the order, and the
    // repeated {1, 0} fails because the pair is already gone.
    for (const Case& c : {Case{{0}, false}, Case{{0, 2}, false}, Case{{0, 1, 2}, false}, Case{{1, 0}, true},
                          Case{{1, 0}, false}}) {
        model->UnselectAll();
        for (int index : c.selected)
            model->SelectItem(files[index]);
        site.Shown.clear();
        TGridItemCommands commands(*model, site, desktop);
        EXPECT_EQ(commands.CancelForceAsNotSimilar(), c.removed);
        // The question comes only for a pair that is stored.
        EXPECT_EQ(site.Shown, c.removed ? std::vector<int32_t>{12216} : std::vector<int32_t>{});
    }
    EXPECT_TRUE(desktop.Forced.empty());
}

TEST_F(ScanGridItemCommandsTest, RenamingTakesTheClickedFile)
{
    TGroupItems* group = Group(exact, {1, 1});
    Add({group});
    TScanItem* clicked = group->Items()[1];
    TGridItemCommands commands(*model, site, desktop);
    // A null item is refused before the desktop is asked, which is why Renamed ends with two
    // entries, not three.
    EXPECT_FALSE(commands.RenameItem(nullptr));
    EXPECT_FALSE(commands.RenameItem(clicked));
    desktop.RenameAnswer = 1;
    EXPECT_TRUE(commands.RenameItem(clicked));
    EXPECT_EQ(desktop.Renamed, QStringList({QStringLiteral("/data/f1.bin"), QStringLiteral("/data/f1.bin")}));
}

TEST_F(ScanGridItemCommandsTest, LocateMatchesTheExactPathFirstThenLetterCase)
{
    TGroupItems* group = Group(exact, {1, 1});
    // A third file whose name differs from f1.bin only in letter case.
    items.push_back(Make(QStringLiteral("/data"), QStringLiteral("F1.bin"), 1));
    group->AddItem(items.back().get());
    Add({group});
    TGridItemCommands commands(*model, site, desktop);
    // The trailing slash is ignored and the exact spelling wins, so F1.bin is found over f1.bin.
    EXPECT_EQ(commands.LocateItem(QStringLiteral("/data/F1.bin/")), group->Items()[2]);
    EXPECT_EQ(commands.LocateItem(QStringLiteral("/data/f1.bin")), group->Items()[1]);
    // No exact match exists, so the case-insensitive match on f0.bin is taken, and the cursor
    // moves to it.
    EXPECT_EQ(commands.LocateItem(QStringLiteral("/DATA/F0.BIN")), group->Items()[0]);
    EXPECT_EQ(model->CursorItem(), group->Items()[0]);
    group->Items()[0]->GroupState->bHidden = true;
    // A file in a hidden group is not found, and code 11740 is shown.
    EXPECT_EQ(commands.LocateItem(QStringLiteral("/data/f0.bin")), nullptr);
    EXPECT_EQ(site.Shown, std::vector<int32_t>({11740}));
}

TEST_F(ScanGridItemCommandsTest, ThePlayerDecodesOnceAndASecondPressStops)
{
    TGroupItems* group = Group(audio, {1, 1});
    Add({group});
    TScanItem* item = group->Items()[1];
    const QString key = GetKeyText(*item);
    TGridItemCommands commands(*model, site, desktop);
    // The first press decodes to "/cache/Player/<key>.wav" and plays it. The second press stops,
    // since that key is playing. The third press finds the file and plays it without decoding
    // again.
    commands.InternalPlayer(item);
    EXPECT_EQ(desktop.Playing, key);
    EXPECT_EQ(desktop.Files.count(QStringLiteral("/cache/Player/") + key + QStringLiteral(".wav")), 1u);
    commands.InternalPlayer(item);
    EXPECT_TRUE(desktop.Playing.isEmpty());
    commands.InternalPlayer(item);
    EXPECT_EQ(desktop.Playing, key);
    EXPECT_EQ(desktop.Decodes, 1);
    // A null item leaves the player as it is.
    commands.InternalPlayer(nullptr);
    EXPECT_EQ(desktop.Playing, key);
}

} // namespace
