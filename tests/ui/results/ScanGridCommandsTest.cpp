#include "ScanGridScriptedSite.h"
#include "ScanGridTestSupport.h"

#include "platform/FileFacts.h"
#include "platform/FileJobOps.h"
#include "support/FileTree.h"
#include "support/LogCapture.h"
#include "ui/results/ScanGridCommands.h"
#include "ui/results/ScanGridOrder.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace zt::test;

class ScanGridCommandsTest : public scangridtest::GridFixture {
protected:
    // A group of real files in the test's folder, named g<group>f<n>, as the
    // scan saw them.
    TGroupItems* FileGroup(int32_t files)
    {
        auto group = std::make_unique<TGroupItems>(&exact, nullptr, nullptr, kGroupFound);
        for (int32_t n = 0; n < files; ++n) {
            const QString name = QStringLiteral("g%1f%2").arg(groups.size()).arg(n);
            makeFile(dir.path() + u'/' + name, "same");
            items.push_back(Make(dir.path(), name, 4));
            platform::FileFacts facts;
            EXPECT_EQ(platform::readFileFacts(dir.path() + u'/' + name, facts), 0u);
            items.back()->LastWrite = facts.lastWriteTime;
            group->AddItem(items.back().get());
        }
        groups.push_back(std::move(group));
        return groups.back().get();
    }
    static QString Path(const TScanItem* item) { return *item->Folder + u'/' + *item->Name; }

    QTemporaryDir dir;
};

TEST_F(ScanGridCommandsTest, AnUnattendedDeletionKeepsTheFirstExistingFileOfEachWholeGroup)
{
    struct Case {
        const char* what;
        bool firstGone; // the first file of the whole group vanished after the scan
    };
    for (const Case& c : {Case{"first file there", false}, Case{"first file gone", true}}) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        TGroupItems* whole = FileGroup(3);
        TGroupItems* part = FileGroup(3);
        Add({whole, part});
        model->SelectGroupRow(model->GetItemCell(whole->Items()[0]).Row, true);
        model->SelectItem(part->Items()[2]);
        if (c.firstGone)
            ::unlink(QFile::encodeName(Path(whole->Items()[0])).constData());

        scangridtest::ScriptedSite site;
        TGridFileCommands commands(*model, site);
        EXPECT_TRUE(commands.DeleteSelectedItems(false, false));
        EXPECT_TRUE(site.Shown.empty());

        const TScanItem* kept = whole->Items()[c.firstGone ? 1 : 0];
        EXPECT_TRUE(entryExists(Path(kept)));
        EXPECT_EQ(kept->GroupState->State, 0);
        EXPECT_EQ(whole->Items()[2]->GroupState->State, kItemDeleted);
        EXPECT_FALSE(entryExists(Path(whole->Items()[2])));
        EXPECT_EQ(part->Items()[2]->GroupState->State, kItemDeleted);
        EXPECT_TRUE(entryExists(Path(part->Items()[0])));
        EXPECT_EQ(log.count(QStringLiteral("one is kept")), 1);
        EXPECT_FALSE(model->IsBusy());
        EXPECT_EQ(host.BusyWarnings, 0);
        // A deleted file leaves the selection.
        EXPECT_FALSE(whole->Items()[2]->GroupState->bSelected);
        model = std::make_unique<TScanGridModel>(host, 2);
    }
}

TEST_F(ScanGridCommandsTest, DestinationsAreResolvedBeforeTheJobAndAFileWithoutARowIsAFault)
{
    TGroupItems* first = FileGroup(2);
    TGroupItems* second = FileGroup(2);
    TGroupItems* hidden = FileGroup(2);
    Add({first, second});
    TJobDestination destination;
    destination.DestFolder = dir.path() + QStringLiteral("/out");
    destination.GroupFolderNames = {QStringLiteral("one"), QStringLiteral("two")};
    const std::vector<TScanItem*> chosen = {second->Items()[1], hidden->Items()[1], first->Items()[1]};

    TJobParams params;
    params.Entries = ResolveJobEntries(*model, chosen, &destination);
    ASSERT_EQ(params.Entries.size(), 3u);
    EXPECT_EQ(params.Entries[0].DestPath, destination.DestFolder + QStringLiteral("/two/g1f1"));
    EXPECT_EQ(params.Entries[0].MasterPath, Path(second->Items()[0]));
    EXPECT_TRUE(params.Entries[1].DestPath.isEmpty());
    EXPECT_EQ(params.Entries[2].DestPath, destination.DestFolder + QStringLiteral("/one/g0f1"));

    TFileJob job = RunJobNow(*model, jtCopy, std::move(params), platform::realFileJobOps(), nullptr);
    EXPECT_EQ(hidden->Items()[1]->GroupState->State, 1);
    EXPECT_EQ(hidden->Items()[1]->GroupState->ErrorCode, kJobErrorNoRow);
    EXPECT_EQ(readFile(destination.DestFolder + QStringLiteral("/two/g1f1")), "same");
    EXPECT_EQ(second->Items()[1]->GroupState->State, 0);
}

// The distribution names one folder per shown group, in row order: each
// file goes to the line of its group's row, however the groups were
// reordered, hidden or put in front since they came.
TEST_F(ScanGridCommandsTest, EachDistributedFileTakesTheLineOfItsGroupsRow)
{
    struct View {
        const char* what;
        std::function<void(TScanGridModel&, const std::vector<TGroupItems*>&)> change;
    };
    const View views[] = {
        {"as they came", [](TScanGridModel&, const std::vector<TGroupItems*>&) {}},
        {"ordered by file count, most first",
         [](TScanGridModel& m, const std::vector<TGroupItems*>&) { m.SortShownGroups(-goCount); }},
        {"a group hidden",
         [](TScanGridModel& m, const std::vector<TGroupItems*>& g) {
             m.SelectItem(g[1]->Items()[0]);
             m.HideGroupsWithSelection();
         }},
        {"duplicate folders put in front",
         [this](TScanGridModel& m, const std::vector<TGroupItems*>&) {
             auto folders = std::make_unique<TGroupItems>(&exact, nullptr, nullptr, kGroupFolders);
             folders->AddItem(Item(4, dir.path()));
             folders->AddItem(Item(4, dir.path()));
             m.InsertGroups({folders.get()});
             groups.push_back(std::move(folders));
         }},
        {"a file of a shown group hidden",
         [](TScanGridModel&, const std::vector<TGroupItems*>& g) { g[2]->Items()[1]->GroupState->bHidden = true; }},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.what);
        model = std::make_unique<TScanGridModel>(host, 2);
        std::vector<TGroupItems*> list;
        for (int32_t files : {2, 4, 3, 2})
            list.push_back(FileGroup(files));
        Add(list);
        view.change(*model, list);
        model->UnselectAll();

        TJobDestination destination;
        destination.DestFolder = dir.path() + QStringLiteral("/out");
        for (size_t line = 0; line < model->Groups().size(); ++line)
            destination.GroupFolderNames << QStringLiteral("line%1").arg(line);
        std::vector<TScanItem*> chosen;
        for (TGroupItems* group : list)
            chosen.push_back(group->Items()[1]);
        const std::vector<TJobEntry> entries = ResolveJobEntries(*model, chosen, &destination);
        ASSERT_EQ(entries.size(), chosen.size());
        const QHash<const TGroupItems*, int32_t> rows = model->ShownGroupRows();
        EXPECT_EQ(rows.size(), qsizetype(model->Groups().size()));
        for (size_t i = 0; i < chosen.size(); ++i) {
            const int32_t row = model->GetItemCell(chosen[i]).Row;
            if (row < 1) {
                EXPECT_TRUE(entries[i].DestPath.isEmpty()) << i;
                continue;
            }
            EXPECT_EQ(rows.value(chosen[i]->GroupState->Group), row) << i;
            EXPECT_EQ(entries[i].DestPath, destination.DestFolder + QStringLiteral("/line%1/").arg(row - 1)
                                               + *chosen[i]->Name)
                << i;
        }
    }
}

TEST_F(ScanGridCommandsTest, AnUnattendedMoveMarksTheMovedFiles)
{
    TGroupItems* group = FileGroup(2);
    Add({group});
    model->SelectItem(group->Items()[1]);
    const QString dest = dir.path() + QStringLiteral("/moved");
    scangridtest::ScriptedSite site;
    TGridFileCommands commands(*model, site);
    EXPECT_TRUE(commands.MoveSelectedItems(dest, false, {}, false));
    EXPECT_EQ(site.Panels, 0);
    EXPECT_TRUE(site.Shown.empty());
    EXPECT_EQ(group->Items()[1]->GroupState->State, kItemMoved);
    EXPECT_EQ(readFile(dest + QStringLiteral("/g0f1")), "same");
    EXPECT_EQ(model->SelectedCount(), 0);
}

TEST_F(ScanGridCommandsTest, FolderDeletionRefusesFoldersThatHoldAMasterOrALastCopy)
{
    // Group 0: master in the test folder, copies in a/ and b/; group 1 has
    // every file in c/; group 2 has z1 in a/ and z2 in d/.
    TGroupItems* spread = FileGroup(1);
    for (const char* sub : {"a", "b"}) {
        makeFile(dir.path() + QStringLiteral("/%1/x").arg(QLatin1String(sub)), "same");
        items.push_back(Make(dir.path() + u'/' + QLatin1String(sub), QStringLiteral("x"), 4));
        spread->AddItem(items.back().get());
    }
    auto lastCopy = std::make_unique<TGroupItems>(&exact, nullptr, nullptr, kGroupFound);
    for (const char* name : {"y1", "y2"}) {
        items.push_back(Make(dir.path() + QStringLiteral("/c"), QLatin1String(name), 4));
        lastCopy->AddItem(items.back().get());
    }
    groups.push_back(std::move(lastCopy));
    auto masterInA = std::make_unique<TGroupItems>(&exact, nullptr, nullptr, kGroupFound);
    items.push_back(Make(dir.path() + QStringLiteral("/a"), QStringLiteral("z1"), 4));
    masterInA->AddItem(items.back().get());
    items.push_back(Make(dir.path() + QStringLiteral("/d"), QStringLiteral("z2"), 4));
    masterInA->AddItem(items.back().get());
    groups.push_back(std::move(masterInA));
    Add({groups[0].get(), groups[1].get(), groups[2].get()});

    TScanItem* inA = spread->Items()[1];
    TScanItem* inB = spread->Items()[2];
    TScanItem* inC = groups[1]->Items()[1];
    TScanItem* z2 = groups[2]->Items()[1];
    std::vector<TJobEntry> entries = ResolveJobEntries(*model, {inB, inC, inA, z2, spread->Items()[0]}, nullptr);
    MarkRefusedFolders(*model, entries);
    EXPECT_FALSE(entries[0].bFolderRefused); // b/ holds only a copy
    EXPECT_TRUE(entries[1].bFolderRefused);  // c/ holds the whole group
    // a/ holds copies only (group 2's master z1 has its copy in d/)...
    EXPECT_FALSE(entries[2].bFolderRefused);
    // ...so d/, with a/ going, would leave group 2 without a file.
    EXPECT_TRUE(entries[3].bFolderRefused);
    EXPECT_TRUE(entries[4].bFolderRefused);  // the folder of group 0's master
}

TEST_F(ScanGridCommandsTest, AMasterNoLongerInPlaceBlocksTheLinkReplacement)
{
    TGroupItems* group = FileGroup(2);
    Add({group});
    group->Items()[0]->GroupState->State = kItemMoved;
    std::vector<TJobEntry> entries = ResolveJobEntries(*model, {group->Items()[1]}, nullptr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].MasterPath.isEmpty());
    TJobParams params;
    params.Entries = std::move(entries);
    params.LinkKind = kLinkHard;
    RunJobNow(*model, jtReplaceByLinks, std::move(params), platform::realFileJobOps(), nullptr);
    EXPECT_EQ(group->Items()[1]->GroupState->State, 1);
    EXPECT_EQ(group->Items()[1]->GroupState->ErrorCode, kJobErrorNoMaster);
    EXPECT_EQ(readFile(Path(group->Items()[1])), "same");
}

} // namespace
