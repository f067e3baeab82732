/*
 * Exercises TGridFileCommands against a ScriptedSite and real files in a temporary folder.
 * ScriptedSite records each shown code in Shown, answers from Answers and Remembered, counts
 * panels, relayouts and freed Volume, and can Hold a job until Finish. The tests cover which
 * questions each command asks before it starts, a busy grid that refuses commands, and how
 * failed-file marks persist across commands. The changed-file tests alter a file after the scan
 * and then restore its size and times, so only its content, mode, links or change time differ.
 * They then compare lstat snapshots and sha256 counts taken before and after each job.
 */
#include "ScanGridTestSupport.h"

#include "model/ScanItemFaultText.h"
#include "platform/FileFacts.h"
#include "platform/Trash.h"
#include "platform/WinErrors.h"
#include "settings/Lang.h"
#include "support/FileTree.h"
#include "support/LogCapture.h"
#include "ScanGridScriptedSite.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace zt::test;
using scangridtest::ScriptedSite;

class ScanGridFileCommandsTest : public scangridtest::GridFixture {
protected:
    // A group of real files, as the scan saw them; a system group's files
    // lie in a system place that does not exist.
    TGroupItems* FileGroup(int32_t files, bool system = false, const QByteArray& content = "same")
    {
        auto group = std::make_unique<TGroupItems>(&exact, nullptr, nullptr, kGroupFound);
        // The system folder is never created, so a system group's files exist only as scan items.
        const QString folder = system ? QStringLiteral("/usr/lib/zentrovo-none") : dir.path();
        for (int32_t n = 0; n < files; ++n) {
            const QString name = QStringLiteral("g%1f%2").arg(groups.size()).arg(n);
            // Listed once it is there, with its times as a walk lists them.
            if (!system)
                makeFile(folder + u'/' + name, content);
            // The scan size is the content's size, so it matches the file on disk.
            items.push_back(Make(folder, name, uint64_t(content.size())));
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
    // answers maps a shown code to the site's reply, remembered maps a settings name to a stored
    // choice, shown is the exact sequence expected, and started is the command's expected return.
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
             // The site's symbolic-link attempt reports a missing privilege, so the command must
             // stop without starting.
             site.SymbolicLinkCode = platform::kErrorPrivilegeNotHeld;
             return c.ReplaceBySymbolicLinks();
         },
         {60701}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh model and site for each case keep selections, answers and counters from carrying
        // over.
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
            // Items()[1] is a copy; the Master case instead selects Items()[0].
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
        // A panel opens only for a started job that is not on the command line.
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
    // Hold keeps the copy job open, so the model stays busy until Finish.
    site.Hold = true;
    TGridFileCommands commands(*model, site);
    ASSERT_TRUE(commands.CopySelectedItems(dir.path() + QStringLiteral("/out"), true, {}));
    EXPECT_TRUE(model->IsBusy());
    site.Shown.clear();
    EXPECT_FALSE(commands.DeleteSelectedItems(true, true));
    EXPECT_FALSE(commands.DeleteEmptyFolders());
    EXPECT_FALSE(commands.ReplaceSelectedByLinks(kLinkHard));
    // Each refused command shows the same code once and starts nothing.
    EXPECT_EQ(site.Shown, std::vector<int32_t>({11498, 11498, 11498}));
    site.Shown.clear();
    // Finish ends the held job on the test's own thread, after which the copy exists and the
    // ending message is shown.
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
    // A failed file is marked with state 1 and its error code, while the other selected file is
    // deleted.
    EXPECT_EQ(files[1]->GroupState->State, 1);
    EXPECT_EQ(files[1]->GroupState->ErrorCode, platform::kErrorFileNotFound);
    EXPECT_EQ(files[2]->GroupState->State, kItemDeleted);
    EXPECT_EQ(site.Shown, std::vector<int32_t>({11280, 11494}));

    // The next command clears the marks, not the list of faults.
    model->UnselectAll();
    model->SelectItem(files[3]);
    ASSERT_TRUE(commands.CopySelectedItems(dir.path() + QStringLiteral("/out"), true, {}));
    // The next command resets the state to 0, but SelectFailedFiles still finds files[1] from its
    // remembered fault.
    EXPECT_EQ(files[1]->GroupState->State, 0);
    model->SelectFailedFiles();
    EXPECT_EQ(model->SelectedItems(), std::vector<TScanItem*>({files[1]}));

    // Once a job gets through the file, it is no longer in fault.
    makeFile(dir.path() + QStringLiteral("/g0f1"), "same");
    platform::FileFacts facts;
    ASSERT_EQ(platform::readFileFacts(dir.path() + QStringLiteral("/g0f1"), facts), 0u);
    // The scan's last-write time is brought up to the recreated file, so the copy treats it as
    // unchanged and succeeds on it.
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


// The file as it stands at its path: its kind, inode, mode and bytes.
QString Snapshot(const QString& path)
{
    // lstat does not follow links, so a file replaced by a symbolic link reads "not a file". The
    // inode and octal mode catch a file replaced by a new one even when its bytes are the same.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("<missing>");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("not a file");
    return QStringLiteral("file %1 %2 %3").arg(st.st_ino).arg(st.st_mode, 0, 8).arg(QString::fromLatin1(sha256Of(readFile(path))));
}

// Until the clock that stamps change times has passed the file's: a change
// made from now on gives the file another change time, even where that clock
// ticks coarsely.
void PassChangeTimeOf(const QString& path, const QString& probe)
{
    platform::FileFacts file;
    ASSERT_EQ(platform::readFileFacts(path, file), 0u);
    // Rewrites the probe until its change time passes the file's. The loop ends only when that
    // clock advances.
    for (platform::FileFacts now; now.changeTime <= file.changeTime;) {
        makeFile(probe, "tick");
        ASSERT_EQ(platform::readFileFacts(probe, now), 0u);
    }
    QFile::remove(probe);
}

// Changes `path` as a user may after the search, then puts its times back
// as `touch -r` does.
using Change = std::function<void(const QString& path)>;

void WriteByteAt(const QString& path, qint64 offset)
{
    // Overwrites one byte with 0xff in place, without truncating, so the size stays the same.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const char byte = '\xff';
    EXPECT_EQ(::pwrite(fd, &byte, 1, offset), 1);
    ::close(fd);
}

// The file jobs of the grid's menu that take a file from its place, give up
// its content or copy it.
enum Job { Trash, ForGood, MoveToFolder, ToStorage, SeparateFolders, HardLinks, SymbolicLinks, Shortcuts, CopySeparate };

// Starts `job` on the selection: moves and copies go to `out`, into the
// folder named for the group `group` where the job makes one.
bool StartJob(TGridFileCommands& commands, Job job, const QString& out, size_t group)
{
    switch (job) {
    case Trash:
    case ForGood:
        // The first argument picks trash over deleting for good.
        return commands.DeleteSelectedItems(job == Trash, true);
    case MoveToFolder:
        return commands.MoveSelectedItems(out, true, {}, false);
    case ToStorage:
        // An empty folder with the storage flag sends the files to the site's Storage folder.
        return commands.MoveSelectedItems(QString(), true, {}, true);
    case SeparateFolders:
        return commands.MoveSelectedItems(out, true, {QStringLiteral("G%1").arg(group)}, false);
    case HardLinks:
        return commands.ReplaceSelectedByLinks(kLinkHard);
    case SymbolicLinks:
        return commands.ReplaceBySymbolicLinks();
    case Shortcuts:
        return commands.ReplaceSelectedByLinks(kLinkShortcut);
    case CopySeparate:
        return commands.CopySelectedItems(out, true, {QStringLiteral("C%1").arg(group)});
    }
    // Reached only for a value outside the enum.
    return false;
}

// Installs a language so that FaultText returns the English texts compared below, and removes it
// in TearDown so no other test sees it.
class ScanGridChangedFileJobsTest : public ScanGridFileCommandsTest {
protected:
    void SetUp() override
    {
        ScanGridFileCommandsTest::SetUp();
        auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    void TearDown() override
    {
        SetLang(nullptr);
        ScanGridFileCommandsTest::TearDown();
    }
};

TEST_F(ScanGridChangedFileJobsTest, NoJobRemovesOrReplacesAFileChangedAfterTheSearch)
{
    // Each byte is i % 251, a value from 0 to 250, so the 0xff that WriteByteAt writes always
    // changes the content.
    QByteArray content(3000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i % 251);
    const qint64 size = content.size();
    // Every change keeps the size and, once times are restored, the last-write time. Truncating to
    // 1000 bytes and extending again zero-fills bytes 1000 to 2999. The mode and link changes
    // alter only metadata, not content.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"first byte written in place", [](const QString& p) { WriteByteAt(p, 0); }},
        {"middle byte written in place", [=](const QString& p) { WriteByteAt(p, size / 2); }},
        {"last byte written in place", [=](const QString& p) { WriteByteAt(p, size - 1); }},
        {"truncated and re-extended to its size",
         [=](const QString& p) {
             ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), size / 3), 0);
             ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), size), 0);
         }},
        {"mode changed and put back",
         [](const QString& p) {
             ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0600), 0);
             ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0644), 0);
         }},
        {"a second hard link made",
         [](const QString& p) {
             ASSERT_EQ(::link(QFile::encodeName(p).constData(), QFile::encodeName(p + QStringLiteral(".2")).constData()),
                       0);
         }},
    };
    const std::vector<std::pair<const char*, Job>> jobs = {
        {"trash", Trash},           {"delete for good", ForGood},   {"move", MoveToFolder},
        {"move to storage", ToStorage}, {"move to separate folders", SeparateFolders},
        {"hard links", HardLinks},  {"symbolic links", SymbolicLinks}, {"shortcuts", Shortcuts},
        {"copy to separate folders", CopySeparate},
    };
    // The trash folder is counted too, so trashed content still counts as kept.
    const QString trash = platform::homeTrashDir();
    const QString out = dir.path() + QStringLiteral("/out");
    site.Storage = dir.path() + QStringLiteral("/storage");
    const QByteArray same = sha256Of(content);
    for (const auto& [jobName, job] : jobs) {
        for (const auto& [changeName, change] : changes) {
            SCOPED_TRACE(std::string(jobName) + ": " + changeName);
            model = std::make_unique<TScanGridModel>(host, 2);
            site.Shown.clear();
            // Volume is reset for each case, so the check below sees only this job's freed bytes.
            site.Volume = 0;
            // The master, the duplicate changed after the search, one left as
            // the search saw it; both duplicates selected.
            TGroupItems* group = FileGroup(3, false, content);
            Add({group});
            TScanItem* changed = group->Items()[1];
            TScanItem* kept = group->Items()[2];
            model->SelectItem(changed);
            model->SelectItem(kept);
            const QString path = GetItemPathFileName(*changed);
            const QString keptPath = GetItemPathFileName(*kept);
            PassChangeTimeOf(path, dir.path() + QStringLiteral("/probe"));
            struct stat times {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &times), 0);
            change(path);
            const struct timespec back[2] = {times.st_atim, times.st_mtim};
            // Puts back the access and modification times saved before the change, without
            // following links, so the job cannot see the change through last write.
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), back, AT_SYMLINK_NOFOLLOW), 0);
            platform::FileFacts now;
            ASSERT_EQ(platform::readFileFacts(path, now), 0u);
            // The change must be invisible to the scan's last-write time and size; only content,
            // mode, links or change time may give it away.
            ASSERT_EQ(now.lastWriteTime, changed->LastWrite);
            ASSERT_EQ(now.size, size);
            const QString changedBefore = Snapshot(path);
            const QByteArray changedContent = sha256Of(readFile(path));
            // Maps each content hash to how many files hold it, in the work folder and the trash.
            const auto before = sha256Census({dir.path(), trash});

            TGridFileCommands commands(*model, site);
            ASSERT_TRUE(StartJob(commands, job, out, groups.size()));

            const auto after = sha256Census({dir.path(), trash});
            // No content is gone but the one the user chose to give up, which
            // the master still holds.
            for (auto it = before.begin(); it != before.end(); ++it)
                EXPECT_GE(after.value(it.key()), it.key() == same ? std::max(1, it.value() - 1) : it.value())
                    << it.key().toStdString();
            // Content that differs from the original after the change must never lose a copy.
            if (changedContent != same)
                EXPECT_GE(after.value(changedContent), before.value(changedContent));
            if (job == CopySeparate) {
                // A copy takes nothing away: the file is copied as it is now.
                EXPECT_EQ(changed->GroupState->State, 0);
                EXPECT_EQ(readFile(out + QStringLiteral("/C%1/").arg(groups.size()) + *changed->Name),
                          readFile(path));
                EXPECT_EQ(site.Shown.back(), 11495);
                continue;
            }
            // The changed file is where it was, as it was, with its reason.
            EXPECT_EQ(Snapshot(path), changedBefore);
            EXPECT_EQ(changed->GroupState->State, 1);
            EXPECT_EQ(FaultText(changed->GroupState->ErrorCode), QStringLiteral("The file has changed since the search."));
            // The rest of the selection is acted on.
            const uint8_t done = job == Trash || job == ForGood                          ? kItemDeleted
                                 : job == HardLinks || job == SymbolicLinks || job == Shortcuts ? 0
                                                                                               : kItemMoved;
            EXPECT_EQ(kept->GroupState->State, done);
            platform::FileFacts keptFacts;
            const bool keptThere = platform::readFileFacts(keptPath, keptFacts) == 0;
            // Only hard and symbolic links leave something at the kept file's own path; shortcuts
            // leave a .desktop file beside it.
            EXPECT_EQ(keptThere, job == HardLinks || job == SymbolicLinks);
            if (job == HardLinks) {
                EXPECT_EQ(keptFacts.linkCount, 2u);
            } else if (job == SymbolicLinks) {
                EXPECT_TRUE(keptFacts.isSymlink);
            } else if (job == Shortcuts) {
                EXPECT_TRUE(readFile(keptPath + QStringLiteral(".desktop")).contains("Type=Link"));
            }
            // The end says faults were found, and counts only what was freed.
            EXPECT_EQ(std::count(site.Shown.begin(), site.Shown.end(), 11494), 1);
            EXPECT_EQ(std::count(site.Shown.begin(), site.Shown.end(), 11495), 0);
            const bool frees = job == Trash || job == ForGood || job == HardLinks || job == SymbolicLinks ||
                               job == Shortcuts;
            // Only the kept file's 3000 bytes count as freed, and moves free nothing.
            EXPECT_EQ(site.Volume, frees ? uint64_t(size) : 0u);
        }
    }
}

// Once its master was rewritten after the search, a duplicate may hold the
// last copy of what the search compared: no job that gives up its content
// takes it. Its reason names the file that changed, so the user looks for the
// change where it is: the file in column 1 when only the master changed, the
// duplicate itself when it changed too.
TEST_F(ScanGridChangedFileJobsTest, ADuplicateLeftForItsChangedMasterSaysSoAndOneChangedItselfSaysThat)
{
    const QString masterChanged = QStringLiteral("The file in column 1 has changed since the search.");
    const QString itselfChanged = QStringLiteral("The file has changed since the search.");
    const std::vector<std::pair<const char*, Job>> jobs = {
        {"trash", Trash},           {"delete for good", ForGood}, {"hard links", HardLinks},
        {"symbolic links", SymbolicLinks}, {"shortcuts", Shortcuts},
    };
    struct Rewritten {
        const char* what;
        bool master;
        bool duplicate;
        // A reference into masterChanged or itselfChanged, which outlive the loop.
        const QString& reason;
    };
    const std::vector<Rewritten> rewrites = {
        {"master rewritten", true, false, masterChanged},
        {"duplicate rewritten", false, true, itselfChanged},
        {"both rewritten", true, true, itselfChanged},
    };
    const QByteArray content(4000, 'm');
    const QString trash = platform::homeTrashDir();
    // A byte written in place, its times put back as `touch -r` does.
    const auto rewrite = [&](const QString& path) {
        PassChangeTimeOf(path, dir.path() + QStringLiteral("/probe"));
        struct stat times {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &times), 0);
        WriteByteAt(path, 100);
        const struct timespec back[2] = {times.st_atim, times.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), back, AT_SYMLINK_NOFOLLOW), 0);
    };
    for (const auto& [jobName, job] : jobs) {
        for (const Rewritten& r : rewrites) {
            SCOPED_TRACE(std::string(jobName) + ": " + r.what);
            model = std::make_unique<TScanGridModel>(host, 2);
            site.Shown.clear();
            // Two files: Items()[0] as master and Items()[1] as the duplicate that is selected.
            TGroupItems* group = FileGroup(2, false, content);
            Add({group});
            TScanItem* master = group->Items()[0];
            TScanItem* duplicate = group->Items()[1];
            const QString masterPath = GetItemPathFileName(*master);
            const QString duplicatePath = GetItemPathFileName(*duplicate);
            if (r.master)
                rewrite(masterPath);
            if (r.duplicate)
                rewrite(duplicatePath);
            const QString duplicateBefore = Snapshot(duplicatePath);
            const auto before = sha256Census({dir.path(), trash});

            model->SelectItem(duplicate);
            TGridFileCommands commands(*model, site);
            // No job in this list moves anything, so no destination folder is needed.
            ASSERT_TRUE(StartJob(commands, job, QString(), groups.size()));
            EXPECT_EQ(Snapshot(duplicatePath), duplicateBefore);
            EXPECT_EQ(duplicate->GroupState->State, 1);
            EXPECT_EQ(FaultText(duplicate->GroupState->ErrorCode), r.reason);
            // The master is never acted on, rewritten or not.
            EXPECT_EQ(master->GroupState->State, 0);
            EXPECT_EQ(std::count(site.Shown.begin(), site.Shown.end(), 11494), 1);
            // Equal counts mean no content was lost or moved into the trash.
            EXPECT_EQ(sha256Census({dir.path(), trash}), before);
        }
    }
}

} // namespace
