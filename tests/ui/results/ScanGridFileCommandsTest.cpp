#include "ScanGridTestSupport.h"

#include "platform/FileFacts.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"
#include "support/LogCapture.h"
#include "ScanGridScriptedSite.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace zt::test;
using scangridtest::ScriptedSite;

class ScanGridFileCommandsTest : public scangridtest::GridFixture {
protected:
    // A group of real files, as the scan saw them; a system group's files
    // lie in a system place that does not exist.
    TGroupItems* FileGroup(int32_t files, bool system = false)
    {
        auto group = std::make_unique<TGroupItems>(&exact, nullptr, nullptr, kGroupFound);
        const QString folder = system ? QStringLiteral("/usr/lib/zentrovo-none") : dir.path();
        for (int32_t n = 0; n < files; ++n) {
            const QString name = QStringLiteral("g%1f%2").arg(groups.size()).arg(n);
            items.push_back(Make(folder, name, 4));
            if (!system) {
                makeFile(folder + u'/' + name, "same");
                platform::FileFacts facts;
                EXPECT_EQ(platform::readFileFacts(folder + u'/' + name, facts), 0u);
                items.back()->LastWrite = facts.lastWriteTime;
            }
            group->AddItem(items.back().get());
        }
        groups.push_back(std::move(group));
        return groups.back().get();
    }

    QTemporaryDir dir;
    ScriptedSite site;
};

TEST_F(ScanGridFileCommandsTest, EveryCommandChainAsksWhatItMustAndStartsOnlyWhenAnswered)
{
    enum Select { Copies, WholeGroup, SystemCopy, Master };
    struct Case {
        const char* what;
        Select select;
        bool cmdLine;
        std::map<int32_t, int32_t> answers;
        std::map<std::string, int32_t> remembered;
        std::function<bool(TGridFileCommands&)> command;
        std::vector<int32_t> shown;
        bool started;
    };
    const auto remove = [](TGridFileCommands& c) { return c.DeleteSelectedItems(true, true); };
    const auto links = [](TGridFileCommands& c) { return c.ReplaceSelectedByLinks(kLinkHard); };
    const auto storage = [](TGridFileCommands& c) { return c.MoveSelectedItems(QString(), true, {}, true); };
    const std::vector<Case> cases = {
        {"delete: plain confirmation", Copies, false, {}, {}, remove, {11280}, true},
        {"delete: No", Copies, false, {{11280, 7}}, {}, remove, {11280}, false},
        {"delete: remembered", Copies, false, {}, {{"cbConfirmRemoveDupl", 1}}, remove, {}, true},
        {"delete: system file stands for the confirmation", SystemCopy, false, {}, {}, remove, {11298, 11494}, true},
        {"delete: system file refused", SystemCopy, false, {{11298, 7}}, {}, remove, {11298}, false},
        {"delete: whole group Yes, no plain question", WholeGroup, false, {}, {}, remove, {11297}, true},
        {"delete: whole group No", WholeGroup, false, {{11297, 7}}, {}, remove, {11297}, false},
        {"delete: whole group remembered, plain asked", WholeGroup, false, {}, {{"cbConfirmRemoveAllDupl", 1}},
         remove, {11280}, true},
        {"delete: command line asks nothing", WholeGroup, true, {}, {},
         [](TGridFileCommands& c) { return c.DeleteSelectedItems(true, false); }, {}, true},
        {"links: a master selected", Master, false, {}, {}, links, {11490}, false},
        {"links: confirmed", Copies, false, {}, {}, links, {12216, 11495}, true},
        {"links: refused", Copies, false, {{12216, 7}}, {}, links, {12216}, false},
        {"storage folder empty", Copies, false, {}, {}, storage, {11282}, false},
        {"symbolic links impossible", Copies, false, {}, {}, [&](TGridFileCommands& c) {
             site.SymbolicLinkCode = platform::kErrorPrivilegeNotHeld;
             return c.ReplaceBySymbolicLinks();
         },
         {60701}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model = std::make_unique<TScanGridModel>(host, 2);
        site = ScriptedSite();
        site.CmdLine = c.cmdLine;
        site.Answers = c.answers;
        site.Remembered = c.remembered;
        TGroupItems* group = FileGroup(3, c.select == SystemCopy);
        Add({group});
        switch (c.select) {
        case Copies:
        case SystemCopy:
            model->SelectItem(group->Items()[1]);
            break;
        case WholeGroup:
            for (TScanItem* item : group->Items())
                model->SelectItem(item);
            break;
        case Master:
            model->SelectItem(group->Items()[0]);
            break;
        }
        TGridFileCommands commands(*model, site);
        EXPECT_EQ(c.command(commands), c.started);
        EXPECT_EQ(site.Shown, c.shown);
        EXPECT_EQ(site.Panels, c.started && !c.cmdLine ? 1 : 0);
        if (c.cmdLine) {
            // One file of the wholly selected group stays, nothing re-laid out.
            EXPECT_EQ(group->Items()[0]->GroupState->State, 0);
            EXPECT_EQ(group->Items()[2]->GroupState->State, kItemDeleted);
            EXPECT_EQ(site.Relayouts, 0);
        }
    }
}

TEST_F(ScanGridFileCommandsTest, ABusyGridRefusesEveryCommandAndTheJobEndsOnTheMainThread)
{
    TGroupItems* group = FileGroup(3);
    Add({group});
    model->SelectItem(group->Items()[1]);
    site.Hold = true;
    TGridFileCommands commands(*model, site);
    ASSERT_TRUE(commands.CopySelectedItems(dir.path() + QStringLiteral("/out"), true, {}));
    EXPECT_TRUE(model->IsBusy());
    site.Shown.clear();
    EXPECT_FALSE(commands.DeleteSelectedItems(true, true));
    EXPECT_FALSE(commands.DeleteEmptyFolders());
    EXPECT_FALSE(commands.ReplaceSelectedByLinks(kLinkHard));
    EXPECT_EQ(site.Shown, std::vector<int32_t>({11498, 11498, 11498}));
    site.Shown.clear();
    site.Finish();
    EXPECT_FALSE(model->IsBusy());
    EXPECT_EQ(readFile(dir.path() + QStringLiteral("/out/g0f1")), "same");
    EXPECT_EQ(site.Shown, std::vector<int32_t>({11495}));
}

TEST_F(ScanGridFileCommandsTest, FilesAJobFailedOnStaySelectableAfterTheNextCommand)
{
    TGroupItems* group = FileGroup(4);
    Add({group});
    const std::vector<TScanItem*>& files = group->Items();
    // The scan saw a file that is gone when the user deletes it.
    ASSERT_TRUE(QFile::remove(dir.path() + QStringLiteral("/g0f1")));
    model->SelectItem(files[1]);
    model->SelectItem(files[2]);
    TGridFileCommands commands(*model, site);
    site.Answers = {{11280, kModalResultYes}};
    ASSERT_TRUE(commands.DeleteSelectedItems(true, true));
    EXPECT_EQ(files[1]->GroupState->State, 1);
    EXPECT_EQ(files[1]->GroupState->ErrorCode, platform::kErrorFileNotFound);
    EXPECT_EQ(files[2]->GroupState->State, kItemDeleted);
    EXPECT_EQ(site.Shown, std::vector<int32_t>({11280, 11494}));

    // The next command clears the marks, not the list of faults.
    model->UnselectAll();
    model->SelectItem(files[3]);
    ASSERT_TRUE(commands.CopySelectedItems(dir.path() + QStringLiteral("/out"), true, {}));
    EXPECT_EQ(files[1]->GroupState->State, 0);
    model->SelectFailedFiles();
    EXPECT_EQ(model->SelectedItems(), std::vector<TScanItem*>({files[1]}));

    // Once a job gets through the file, it is no longer in fault.
    makeFile(dir.path() + QStringLiteral("/g0f1"), "same");
    platform::FileFacts facts;
    ASSERT_EQ(platform::readFileFacts(dir.path() + QStringLiteral("/g0f1"), facts), 0u);
    files[1]->LastWrite = facts.lastWriteTime;
    ASSERT_TRUE(commands.CopySelectedItems(dir.path() + QStringLiteral("/again"), true, {}));
    model->SelectFailedFiles();
    EXPECT_TRUE(model->SelectedItems().empty());

    // The user's reset forgets the faults for good.
    files[3]->GroupState->bFailedInJob = true;
    model->ResetFailedMarks(true);
    model->SelectFailedFiles();
    EXPECT_TRUE(model->SelectedItems().empty());
}

} // namespace
