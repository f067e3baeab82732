/*
 * Runs TFileJob and its helpers on real files under a temporary home. Each test creates files,
 * records with Scanned what a scan would have seen, changes some files afterwards, then runs one
 * job type. It checks each entry's State and ErrorCode, JobVolume, the resulting tree, the trash
 * and the captured log. sha256Census taken before and after shows that no file content vanished.
 * Cases that need a size limit, dropped privileges or a private mount run in a child process whose
 * small integer answer is checked by the parent; 77 from the mount helpers means the test is
 * skipped. FileJobOps subclasses inject refusals and failing link calls.
 */
#include "ui/results/ScanGridJobs.h"

#include "model/ScanItemCopySources.h"
#include "model/ScanItemFaultText.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemTestSupport.h"
#include "platform/FileFacts.h"
#include "platform/FileJobOps.h"
#include "platform/FileNames.h"
#include "platform/Links.h"
#include "platform/Trash.h"
#include "platform/WinErrors.h"
#include "settings/Lang.h"
#include "support/ChildProcess.h"
#include "support/FileTree.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace zt::test;

// What the scan saw of a file.
TJobEntry Scanned(const QString& path, const QString& master = QString())
{
    // Facts are filled only when readFileFacts returns 0. For a missing path the size, times,
    // device and inode keep their defaults, and the job then sees a file that is not there.
    TJobEntry entry;
    entry.Path = path;
    entry.MasterPath = master;
    platform::FileFacts facts;
    if (platform::readFileFacts(path, facts, false) == 0) {
        entry.Size = facts.size;
        entry.LastWrite = facts.lastWriteTime;
        entry.ChangeTime = facts.changeTime;
        entry.Device = facts.device;
        entry.Inode = facts.inode;
    }
    // Master facts are read only for a non-empty master path, so entries without a master carry no
    // master identity.
    if (!master.isEmpty() && platform::readFileFacts(master, facts, false) == 0) {
        entry.MasterSize = facts.size;
        entry.MasterLastWrite = facts.lastWriteTime;
        entry.MasterChangeTime = facts.changeTime;
        entry.MasterDevice = facts.device;
        entry.MasterInode = facts.inode;
    }
    return entry;
}

// Runs the job to completion on this thread and returns it, so tests can read its entries, volume
// and flags. Ops defaults to the real file operations.
TFileJob RunJob(uint32_t type, std::vector<TJobEntry> entries, bool recycle = false, uint32_t linkKind = 0,
                platform::FileJobOps& ops = platform::realFileJobOps())
{
    TJobParams params;
    params.Entries = std::move(entries);
    params.bRecycleBin = recycle;
    params.LinkKind = linkKind;
    TFileJob job(type, std::move(params), ops);
    job.Run();
    return job;
}

// Every content there before is still held by some real file.
void ExpectNoContentLost(const QMap<QByteArray, int>& before, const QMap<QByteArray, int>& after)
{
    // Only the hashes present before are checked. `value()` gives 0 for a hash now missing, which
    // fails the expectation. Extra copies afterwards are allowed.
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_GE(after.value(it.key()), 1) << "lost: " << it.key().toStdString();
}

// Runs `body` in a child process that may write at most `limit` bytes to a
// file; its answer must fit in 0..255.
int WithFileSizeLimit(rlim_t limit, const std::function<int()>& body)
{
    // SIGXFSZ is ignored, so a write past the limit fails with EFBIG instead of killing the child.
    // The soft and hard limits are both set to `limit`. The answer is masked because it travels as
    // an exit status.
    return runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit rl = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        return body() & 0xFF;
    });
}

class ScanGridJobsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test file lives under this folder inside the temporary home.
        root = home.path() + QStringLiteral("/tree");
        makeFolder(root);
    }
    QString File(const QString& name, const QByteArray& data)
    {
        const QString path = root + u'/' + name;
        makeFile(path, data);
        return path;
    }
    QString Trash() const { return platform::homeTrashDir(); }

    TempHome home;
    LogCapture log;
    QString root;
};

TEST_F(ScanGridJobsTest, DeletionMarksFilesAndKeepsEveryFileItCannotSafelyDelete)
{
    const QString kept = File(QStringLiteral("a.jpg"), "master");
    const QString trashed = File(QStringLiteral("b.jpg"), "dup-b");
    const QString gone = File(QStringLiteral("c.jpg"), "dup-c");
    const QString rewritten = File(QStringLiteral("d.jpg"), "dup-d");
    const QString vanished = File(QStringLiteral("e.jpg"), "dup-e");
    std::vector<TJobEntry> forGood = {Scanned(gone), Scanned(rewritten), Scanned(vanished)};
    makeFile(rewritten, "new content the scan never saw");
    ASSERT_EQ(::unlink(QFile::encodeName(vanished).constData()), 0);
    const auto before = sha256Census({root});

    // "dup-b" is 5 bytes, so the trash job frees 5. In the second job only "dup-c" goes, so it
    // also frees 5.
    TFileJob toTrash = RunJob(jtDeleteFiles, {Scanned(trashed)}, true);
    TFileJob deleted = RunJob(jtDeleteFiles, forGood, false);

    EXPECT_EQ(toTrash.Entries()[0].State, kItemDeleted);
    EXPECT_EQ(toTrash.JobVolume, 5u);
    EXPECT_EQ(readFile(Trash() + QStringLiteral("/files/b.jpg")), "dup-b");
    EXPECT_TRUE(entryExists(Trash() + QStringLiteral("/info/b.jpg.trashinfo")));
    EXPECT_EQ(deleted.Entries()[0].State, kItemDeleted);
    EXPECT_FALSE(entryExists(gone));
    // The file rewritten after the scan is refused as changed, and its new content survives. The
    // unlinked file fails as not found.
    EXPECT_EQ(deleted.Entries()[1].State, 1);
    EXPECT_EQ(deleted.Entries()[1].ErrorCode, kJobErrorChanged);
    EXPECT_EQ(readFile(rewritten), "new content the scan never saw");
    EXPECT_EQ(deleted.Entries()[2].State, 1);
    EXPECT_EQ(deleted.Entries()[2].ErrorCode, platform::kErrorFileNotFound);
    EXPECT_EQ(deleted.JobVolume, 5u);
    EXPECT_EQ(readFile(kept), "master");
    // Each of the two jobs logs its own Begin and End line.
    EXPECT_EQ(log.count(QStringLiteral("Files deletion Begin")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Files deletion End")), 2);

    auto after = sha256Census({root, Trash()});
    // "dup-c" was deleted for good on purpose, so it is counted as present.
    after[sha256Of("dup-c")] = 1; // deleted for good, as asked
    auto expected = before;
    // "dup-d" was overwritten before the job, so its old content is not expected to survive.
    expected.remove(sha256Of("dup-d")); // rewritten before the job
    ExpectNoContentLost(expected, after);
}

// Sets the file's last write to the second and nanosecond given.
void SetWriteTimeNs(const QString& path, time_t seconds, long nanoseconds)
{
    // Access and write time are both set. AT_SYMLINK_NOFOLLOW makes a link's own time change, not
    // its target's.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The file as it stands: its kind, its inode and its bytes (or where a link
// leads), to see that a job left it untouched.
QString Snapshot(const QString& path)
{
    // lstat is used so a symbolic link is described by its target text rather than followed. The
    // inode is included, so a new file with the same bytes still reads as different.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("<missing>");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link %1 -> %2").arg(st.st_ino).arg(QFile::symLinkTarget(path));
    return QStringLiteral("file %1 %2").arg(st.st_ino).arg(QString::fromLatin1(sha256Of(readFile(path))));
}

// Installs a language so FaultText gives the texts the tests compare. TearDown removes it, so no
// later test sees it.
class ScanGridChangedFilesTest : public ScanGridJobsTest {
protected:
    void SetUp() override
    {
        ScanGridJobsTest::SetUp();
        auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    void TearDown() override { SetLang(nullptr); }
};

TEST_F(ScanGridChangedFilesTest, NoJobTakesAFileThatChangedSinceTheScan)
{
    enum Job { ToTrash, ForGood, MoveAway };
    struct Change {
        const char* what;
        // Done after the scan to the file at `path`; `aside` is a free path
        // in the same folder.
        std::function<void(const QString& path, const QString& aside)> after;
        uint16_t code;
        const char* reason;
        // Where the file went, if it went anywhere.
        bool renamed;
    };
    // A fixed second plus a non-zero nanosecond part, so the first change can restore the exact
    // mtime and the second change, restoring only the second, cannot.
    const auto oldTime = [](const QString& path) { SetWriteTimeNs(path, 1600000000, 123456700); };
    // These changes keep more and more of the file's facts the same. The first keeps size and
    // mtime to the nanosecond but gives a new inode. The second keeps inode and size but loses the
    // nanoseconds. Both texts are 16 bytes, like the scanned content.
    const std::vector<Change> changes = {
        {"rewritten, same size, its mtime restored to the nanosecond, by a new inode",
         [&](const QString& path, const QString& aside) {
             makeFile(aside, "ORIGINAL-CONTENT");
             oldTime(aside);
             ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
         },
         kJobErrorChanged, "The file has changed since the search.", false},
        {"rewritten in place, same size, its mtime restored to the second",
         [&](const QString& path, const QString&) {
             makeFile(path, "ORIGINAL-CONTENT");
             SetWriteTimeNs(path, 1600000000, 0);
         },
         kJobErrorChanged, "The file has changed since the search.", false},
        {"rewritten with a new size", [&](const QString& path, const QString&) { makeFile(path, "grown: new bytes, more of them"); },
         kJobErrorChanged, "The file has changed since the search.", false},
        {"deleted", [](const QString& path, const QString&) { QFile::remove(path); }, platform::kErrorFileNotFound,
         "The file no longer exists.", false},
        {"renamed away",
         [](const QString& path, const QString& aside) {
             ASSERT_EQ(::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()), 0);
         },
         platform::kErrorFileNotFound, "The file no longer exists.", true},
        {"replaced by a symbolic link",
         [&](const QString& path, const QString&) {
             QFile::remove(path);
             makeLink(root + QStringLiteral("/master.bin"), path);
         },
         kJobErrorChanged, "The file has changed since the search.", false},
    };
    const QString out = root + QStringLiteral("/out");
    makeFile(root + QStringLiteral("/master.bin"), "duplicate-bytes!");
    // Gives each job-and-change pair its own folder and target names, so no case meets another
    // case's files.
    int n = 0;
    for (const Job job : {ToTrash, ForGood, MoveAway}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(job == ToTrash ? "trash: " : job == ForGood ? "for good: " : "move: ") +
                         change.what);
            const QString folder = root + QStringLiteral("/case%1").arg(n++);
            // File takes a name relative to root, so the root prefix and its slash are cut off.
            const QString changed = File(folder.mid(root.size() + 1) + QStringLiteral("/changed.bin"), "unique-content-1");
            oldTime(changed);
            const QString other = File(folder.mid(root.size() + 1) + QStringLiteral("/other.bin"), "duplicate-bytes!");
            const QString aside = folder + QStringLiteral("/aside.bin");
            std::vector<TJobEntry> entries = {Scanned(changed), Scanned(other)};
            entries[0].DestPath = out + QStringLiteral("/%1-changed.bin").arg(n);
            entries[1].DestPath = out + QStringLiteral("/%1-other.bin").arg(n);
            change.after(changed, aside);
            // After a rename the content sits at `aside`; that is the path that must stay
            // untouched.
            const QString left = change.renamed ? aside : changed;
            const QString leftBefore = Snapshot(left);
            const QStringList places = {root, Trash()};
            const auto before = sha256Census(places);

            // The two deletions and the move get the same entries, so one list of changes covers
            // all three job types.
            TFileJob done = job == MoveAway ? RunJob(jtMove, entries) : RunJob(jtDeleteFiles, entries, job == ToTrash);

            EXPECT_EQ(done.Entries()[0].State, 1);
            EXPECT_EQ(done.Entries()[0].ErrorCode, change.code);
            EXPECT_EQ(FaultText(done.Entries()[0].ErrorCode), QString::fromUtf8(change.reason));
            EXPECT_EQ(Snapshot(left), leftBefore);
            // The unchanged duplicate next to it is still moved or deleted; a refused entry does
            // not stop the others.
            EXPECT_EQ(done.Entries()[1].State, job == MoveAway ? kItemMoved : kItemDeleted);
            EXPECT_FALSE(entryExists(other));
            auto expected = before;
            // Only deletion for good loses a copy. The trash keeps it, and the move target is
            // under root, so both censuses still count it.
            if (job == ForGood)
                --expected[sha256Of("duplicate-bytes!")];
            EXPECT_EQ(sha256Census(places), expected);
            // "duplicate-bytes!" is 16 bytes, freed by both deletions; a move frees nothing.
            EXPECT_EQ(done.JobVolume, job == MoveAway ? 0u : 16u);
        }
    }
    // Only the move iterations wrote to `out`, one other.bin per change and no changed file, so
    // six files.
    EXPECT_EQ(treeOf(out).size(), changes.size());
}

TEST_F(ScanGridJobsTest, ANameOfAFileWithOthersFreesNothingAndItsLastNameFreesItAll)
{
    for (const bool recycle : {false, true}) {
        SCOPED_TRACE(recycle);
        const QString folder = root + (recycle ? QStringLiteral("/trash") : QStringLiteral("/good"));
        const QString a = folder + QStringLiteral("/a.bin");
        const QString b = folder + QStringLiteral("/b.bin");
        const QString c = folder + QStringLiteral("/c.bin");
        makeFile(a, "12345678");
        // a and b are two names of one 8-byte file, and c is a separate file with the same bytes.
        ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
        makeFile(c, "12345678");

        // One name of the two: the file stays on disk.
        TFileJob first = RunJob(jtDeleteFiles, {Scanned(a)}, recycle);
        EXPECT_EQ(first.Entries()[0].State, kItemDeleted);
        EXPECT_EQ(first.JobVolume, 0u);
        // Its other name and a file of its own: deleted for good, the last
        // name frees the file; in the trash, the first name still holds it.
        TFileJob rest = RunJob(jtDeleteFiles, {Scanned(b), Scanned(c)}, recycle);
        // Deleting for good, b is the last name, so 8 + 8 = 16. In the trash, a still holds the
        // inode, so only c's 8 bytes are freed.
        EXPECT_EQ(rest.JobVolume, recycle ? 8u : 16u);
    }
    // Both names in one job free the file once.
    const QString x = root + QStringLiteral("/x.bin");
    const QString y = root + QStringLiteral("/y.bin");
    makeFile(x, "1234");
    ASSERT_EQ(::link(QFile::encodeName(x).constData(), QFile::encodeName(y).constData()), 0);
    for (const bool recycle : {false, true}) {
        if (recycle) {
            // The deletion for good above removed both names, so they are made again for the trash
            // run.
            makeFile(x, "1234");
            ASSERT_EQ(::link(QFile::encodeName(x).constData(), QFile::encodeName(y).constData()), 0);
        }
        // Both names of one inode in a single job count its 4 bytes once.
        EXPECT_EQ(RunJob(jtDeleteFiles, {Scanned(x), Scanned(y)}, recycle).JobVolume, 4u) << recycle;
    }
}

TEST_F(ScanGridJobsTest, AFileOnAnotherMountGoesToThatMountsTrash)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/ztjobs-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    // The name comes from the unique temporary folder, so it cannot clash with earlier runs in the
    // shared trash.
    const QString name = shm.path().mid(shm.path().lastIndexOf(u'/') + 1) + QStringLiteral(".bin");
    const QString file = shm.path() + u'/' + name;
    makeFile(file, "on tmpfs");
    // Per the freedesktop trash layout, a file on another mount goes to ".Trash-<uid>" at that
    // mount's top, not to the home trash.
    const QString trash = QStringLiteral("/dev/shm/.Trash-%1").arg(::getuid());

    TFileJob job = RunJob(jtDeleteFiles, {Scanned(file)}, true);

    EXPECT_EQ(job.Entries()[0].State, kItemDeleted);
    EXPECT_EQ(readFile(trash + QStringLiteral("/files/") + name), "on tmpfs");
    EXPECT_TRUE(entryExists(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo")));
    EXPECT_FALSE(entryExists(Trash() + QStringLiteral("/files/") + name));
    // This trash outlives the test, so the entries are removed by hand.
    QFile::remove(trash + QStringLiteral("/files/") + name);
    QFile::remove(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
}

TEST_F(ScanGridJobsTest, ADeletionInAReadOnlyFolderFailsWithItsCodeOnThatFileOnly)
{
    makeFolder(root + QStringLiteral("/locked"));
    const QString locked = File(QStringLiteral("locked/x.bin"), "x");
    const QString free = File(QStringLiteral("y.bin"), "y");
    // Runs without privileges, where mode 0555 on the folder makes the unlink inside it fail. The
    // other entry must still be deleted, and a wrong pair of states answers 255.
    const int code = withoutPrivileges(home.path(), [&] {
        ::chmod(QFile::encodeName(root + QStringLiteral("/locked")).constData(), 0555);
        TFileJob job = RunJob(jtDeleteFiles, {Scanned(locked), Scanned(free)});
        if (job.Entries()[1].State != kItemDeleted || job.Entries()[0].State != 1)
            return 255;
        EXPECT_EQ(readFile(locked), "x");
        return answerUnlessFailed(int(job.Entries()[0].ErrorCode));
    });
    EXPECT_EQ(code, int(platform::kErrorAccessDenied));
}

TEST_F(ScanGridJobsTest, MovesAndCopiesKeepContentModeAndTimesAcrossFileSystems)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/ztjobs-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    const QString a = File(QStringLiteral("a.jpg"), "aaa");
    const QString b = File(QStringLiteral("sub/a.jpg"), "bbb");
    ::chmod(QFile::encodeName(a).constData(), 0640);
    setWriteTime(a, 1500000000);
    const auto before = sha256Census({root});

    for (const uint32_t type : {uint32_t(jtCopy), uint32_t(jtMove)}) {
        SCOPED_TRACE(type);
        const QString dest = shm.path() + (type == jtCopy ? QStringLiteral("/copies") : QStringLiteral("/moved"));
        // Both entries target the same name, so the second is renamed "a (2).jpg" and its Result
        // reports that name. Each job logs one name conflict, two in total.
        std::vector<TJobEntry> entries = {Scanned(a), Scanned(b)};
        entries[0].DestPath = dest + QStringLiteral("/a.jpg");
        entries[1].DestPath = dest + QStringLiteral("/a.jpg");
        TFileJob job = RunJob(type, entries);

        EXPECT_EQ(readFile(dest + QStringLiteral("/a.jpg")), "aaa");
        EXPECT_EQ(readFile(dest + QStringLiteral("/a (2).jpg")), "bbb");
        EXPECT_EQ(job.Entries()[1].Result, dest + QStringLiteral("/a (2).jpg"));
        platform::FileFacts facts;
        ASSERT_EQ(platform::readFileFacts(dest + QStringLiteral("/a.jpg"), facts), 0u);
        // Mode 0640 and the write time set above must survive the crossing to /dev/shm.
        EXPECT_EQ(facts.mode & 07777, 0640u);
        EXPECT_EQ(facts.lastWriteTime, platform::fileTimeFromUnix(1500000000, 0));
        const uint8_t done = type == jtMove ? kItemMoved : 0;
        EXPECT_EQ(job.Entries()[0].State, done);
        EXPECT_EQ(job.Entries()[1].State, done);
        EXPECT_EQ(entryExists(a), type == jtCopy);
    }
    EXPECT_EQ(log.count(QStringLiteral("Name conflict")), 2);
    ExpectNoContentLost(before, sha256Census({shm.path() + QStringLiteral("/moved")}));
}

// A name valid on Linux that Windows file systems refuse.
const QString kOddName = QStringLiteral("R&D \"quoted\", comma; back\\slash <a>|b.txt");
// The same name with each refused character (quote, backslash, < > |) turned into '%'. Space, '&',
// ',' and ';' are kept.
const QString kOddNameReplaced = QStringLiteral("R&D %quoted%, comma; back%slash %a%%b.txt");

// A target whose file system refuses the characters Windows forbids in
// names: known by its type, or only by its creates failing as FAT's do.
class WindowsNamedTarget : public platform::FileJobOps {
public:
    // With knownByType the target says up front that it refuses the characters. Otherwise it
    // claims not to, and only its creates, moves and copies fail with kErrorInvalidName, so the
    // job learns of the refusal from a failure.
    explicit WindowsNamedTarget(bool knownByType)
        : m_knownByType(knownByType)
    {
    }
    bool RefusesWindowsNameChars(const QString&) override { return m_knownByType; }
    uint32_t CreateFolders(const QString& path) override
    {
        return Refused(path) ? platform::kErrorInvalidName : platform::FileJobOps::CreateFolders(path);
    }
    uint32_t Move(const QString& source, const QString& target) override
    {
        return Refused(target) ? platform::kErrorInvalidName : platform::FileJobOps::Move(source, target);
    }
    uint32_t Copy(const QString& source, const QString& target) override
    {
        return Refused(target) ? platform::kErrorInvalidName : platform::FileJobOps::Copy(source, target);
    }

private:
    static bool Refused(const QString& path)
    {
        return path.contains(QRegularExpression(QStringLiteral("[<>|\"\\\\:*?]")));
    }
    bool m_knownByType;
};

TEST_F(ScanGridJobsTest, MovesAndCopiesKeepTheUsersNamesUnlessTheTargetRefusesThem)
{
    struct Case {
        const char* what;
        int ops; // 0 real, 1 refusing by type, 2 refusing by a failed create
        uint32_t type;
    };
    const Case cases[] = {
        {"copy here", 0, jtCopy},       {"move here", 0, jtMove},
        {"copy, type", 1, jtCopy},      {"move, type", 1, jtMove},
        {"copy, failed create", 2, jtCopy}, {"move, failed create", 2, jtMove},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture rowLog;
        const QString source = File(QStringLiteral("src%1/").arg(n) + kOddName, "odd");
        const QString dest = root + QStringLiteral("/out%1").arg(n++);
        WindowsNamedTarget byType(true);
        WindowsNamedTarget byCreate(false);
        // Case 0 uses the real operations on an ordinary folder, which accepts the odd name.
        platform::FileJobOps& ops = c.ops == 1 ? byType : c.ops == 2 ? byCreate : platform::realFileJobOps();
        TJobParams params;
        params.Entries = {Scanned(source)};
        // The storage folder's way: the source's folder below the target.
        params.Entries[0].DestPath = dest + QStringLiteral("/a <b>/") + kOddName;
        params.DestFolder = dest;
        TFileJob job(c.type, std::move(params), ops);
        job.Run();

        // The folder part below DestFolder ("a <b>") is adapted like the file name, while
        // DestFolder itself is kept.
        const QString expected = c.ops == 0 ? dest + QStringLiteral("/a <b>/") + kOddName
                                            : dest + QStringLiteral("/a %b%/") + kOddNameReplaced;
        EXPECT_EQ(job.Entries()[0].State, c.type == jtMove ? kItemMoved : 0);
        EXPECT_EQ(job.Entries()[0].Result, expected);
        EXPECT_EQ(readFile(expected), "odd");
        EXPECT_EQ(entryExists(source), c.type == jtCopy);
        // Each renamed file is logged with both names.
        EXPECT_EQ(rowLog.count(QStringLiteral("refuses characters of the name")), c.ops == 0 ? 0 : 1);
        if (c.ops != 0)
            EXPECT_EQ(rowLog.count(source + QStringLiteral(" --> ") + expected), 1);
    }
}

// Runs `body` in a child process with a FAT file system of its own mounted
// on `folder`, gone with the child; 77 when it cannot be made or mounted.
int WithFatImage(const QString& image, const QString& folder, const std::function<int()>& body)
{
    // A new mount namespace with root remounted private keeps the loop mount inside the child, so
    // it never shows to the parent.
    return runInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return 77;
        // Makes an 8 MiB image, formats it as FAT and loop-mounts it on `folder`. Any failing step
        // gives 77.
        const QByteArray make = "truncate -s 8M '" + QFile::encodeName(image) + "' && mkfs.vfat '" +
                                QFile::encodeName(image) + "' >/dev/null 2>&1 && mount -o loop '" +
                                QFile::encodeName(image) + "' '" + QFile::encodeName(folder) + "' 2>/dev/null";
        if (std::system(make.constData()) != 0)
            return 77;
        const int answer = body();
        std::system(("umount '" + QFile::encodeName(folder) + "' 2>/dev/null").constData());
        return answer & 0xFF;
    });
}

TEST_F(ScanGridJobsTest, OntoAFatFileSystemTheRefusedCharactersAreReplacedAndLogged)
{
    const QString fat = root + QStringLiteral("/fat");
    makeFolder(fat);
    const QString source = File(kOddName, "odd");
    const int answer = WithFatImage(home.path() + QStringLiteral("/fat.img"), fat, [&] {
        // Each failed check sets its own bit: 1 if FAT is not known by type, 2 for a wrong result
        // name or content, 4 for the wrong number of log lines, and 8 if the source survived the
        // move.
        int faults = 0;
        if (!platform::realFileJobOps().RefusesWindowsNameChars(fat + QStringLiteral("/new/x")))
            faults |= 1;
        for (const uint32_t type : {jtCopy, jtMove}) {
            TJobParams params;
            params.Entries = {Scanned(source)};
            // A separate folder per job type, named by the type's number, so the copy and the move
            // do not collide.
            params.Entries[0].DestPath = fat + QStringLiteral("/") + QString::number(type) + u'/' + kOddName;
            params.DestFolder = fat;
            TFileJob job(type, std::move(params), platform::realFileJobOps());
            job.Run();
            const QString expected = fat + QStringLiteral("/") + QString::number(type) + u'/' + kOddNameReplaced;
            if (job.Entries()[0].Result != expected || readFile(expected) != "odd")
                faults |= 2;
        }
        if (log.count(QStringLiteral("refuses characters of the name")) != 2)
            faults |= 4;
        if (entryExists(source))
            faults |= 8;
        return faults;
    });
    if (answer == 77)
        GTEST_SKIP() << "no FAT file system can be made and mounted here (mkfs.vfat, loop devices, vfat module)";
    EXPECT_EQ(answer, 0);
}

TEST_F(ScanGridJobsTest, ATargetThatIsTheFileItselfOrNoTargetChangesNothing)
{
    const QString a = File(QStringLiteral("a.jpg"), "aaa");
    const QString b = File(QStringLiteral("b.jpg"), "bbb");
    for (const uint32_t type : {uint32_t(jtCopy), uint32_t(jtMove)}) {
        SCOPED_TRACE(type);
        std::vector<TJobEntry> entries = {Scanned(a), Scanned(b)};
        // A target equal to the source is done with no change. The second entry has no DestPath
        // and fails with kJobErrorNoRow. Nothing new appears in root.
        entries[0].DestPath = a;
        TFileJob job = RunJob(type, entries);
        EXPECT_EQ(job.Entries()[0].State, 0);
        EXPECT_EQ(readFile(a), "aaa");
        EXPECT_EQ(job.Entries()[1].State, 1);
        EXPECT_EQ(job.Entries()[1].ErrorCode, kJobErrorNoRow);
        EXPECT_EQ(treeOf(root), QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    }
}

TEST_F(ScanGridJobsTest, NamesThatAreNotUtf8GoThroughEveryJob)
{
    // "caf\xe9" is Latin-1, no UTF-8: its byte travels as an escape.
    const QString odd = platform::nameFromBytes(QByteArray("caf\xe9"));
    const QString name = root + u'/' + odd;
    const QByteArray bytes = platform::nameToBytes(name);
    ASSERT_TRUE(bytes.endsWith("caf\xe9"));
    {
        // Created with open() on the raw bytes, so the name on disk is exactly those bytes and not
        // a re-encoding.
        const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "odd", 3), 3);
        ::close(fd);
    }
    const QString out = root + QStringLiteral("/out/") + odd;
    std::vector<TJobEntry> entries = {Scanned(name)};
    entries[0].DestPath = out;
    // Each job type below must carry this name through untouched: copy, move, trash and
    // replacement by a link.
    EXPECT_EQ(RunJob(jtCopy, entries).Entries()[0].State, 0);
    // The copy is in the way: the moved file takes "café (2)".
    EXPECT_EQ(RunJob(jtMove, entries).Entries()[0].State, kItemMoved);
    const QString moved = out + QStringLiteral(" (2)");
    platform::FileFacts facts;
    EXPECT_EQ(platform::readFileFacts(moved, facts), 0u);
    EXPECT_EQ(RunJob(jtDeleteFiles, {Scanned(moved)}, true).Entries()[0].State, kItemDeleted);
    const QString master = File(QStringLiteral("m"), "odd");
    // The copy at `out` is replaced by a link to a master with the same bytes, and the link must
    // resolve to that master.
    EXPECT_EQ(RunJob(jtReplaceByLinks, {Scanned(out, master)}).Entries()[0].ErrorCode, 0);
    QString reached;
    EXPECT_EQ(platform::resolveLinkTarget(out, reached, facts), 0u);
    EXPECT_EQ(reached, master);
}

TEST_F(ScanGridJobsTest, ATargetWithoutRoomFailsWithItsCodeAndLeavesTheSource)
{
    const QString big = File(QStringLiteral("big.bin"), QByteArray(64 * 1024, 'b'));
    const QString small = File(QStringLiteral("small.bin"), "s");
    makeFolder(root + QStringLiteral("/out"));
    // 64 KiB cannot be written under a 4096-byte limit, but one byte can. Answers 1 to 4 name the
    // check that failed.
    const int answer = WithFileSizeLimit(4096, [&] {
        std::vector<TJobEntry> entries = {Scanned(big), Scanned(small)};
        entries[0].DestPath = root + QStringLiteral("/out/big.bin");
        entries[1].DestPath = root + QStringLiteral("/out/small.bin");
        TFileJob job = RunJob(jtCopy, entries);
        if (job.Entries()[1].State != 0 || job.Entries()[0].State != 1)
            return 1;
        if (readFile(big) != QByteArray(64 * 1024, 'b'))
            return 3;
        if (treeOf(root + QStringLiteral("/out")) != QStringList(QStringLiteral("small.bin")))
            return 4;
        // EFBIG appears as kErrorErrnoBase plus the errno value.
        return job.Entries()[0].ErrorCode == platform::kErrorErrnoBase + EFBIG ? 0 : 2;
    });
    EXPECT_EQ(answer, 0);
}

// Runs `body` in a child process with a small tmpfs of its own mounted on
// `folder`, gone with the child; 77 when no file system can be mounted here.
int WithFullTmpfs(const QString& folder, const char* size, const std::function<int()>& body)
{
    // Mounts a tmpfs of `size` in a private mount namespace, so it and everything written to it go
    // away when the child exits.
    return runInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return 77;
        const QByteArray options = QByteArray("size=") + size;
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
            return 77;
        return body() & 0xFF;
    });
}

TEST_F(ScanGridJobsTest, AFileSystemThatFillsUpLosesNoFile)
{
    const QByteArray a(40 * 1024, 'a');
    const QByteArray b(40 * 1024, 'b');
    const QByteArray c(1024, 'c');
    const QString full = root + QStringLiteral("/full");
    makeFolder(full);
    for (const uint32_t type : {jtMove, jtCopy}) {
        SCOPED_TRACE(type);
        makeFolder(root + QStringLiteral("/src"));
        const QStringList sources = {File(QStringLiteral("src/a.bin"), a), File(QStringLiteral("src/b.bin"), b),
                                     File(QStringLiteral("src/c.bin"), c)};
        // Each check sets its own bit of the child's answer.
        const int answer = WithFullTmpfs(full, "64k", [&] {
            const QMap<QByteArray, int> before = sha256Census({root});
            std::vector<TJobEntry> entries;
            for (const QString& source : sources) {
                entries.push_back(Scanned(source));
                // Each target is the source's own name directly in the full tmpfs.
                entries.back().DestPath = full + source.mid(source.lastIndexOf(u'/'));
            }
            TFileJob job = RunJob(type, entries);
            const uint8_t done = type == jtMove ? kItemMoved : 0;
            int faults = 0;
            if (job.Entries()[0].State != done || job.Entries()[2].State != done)
                faults |= 1;
            if (job.Entries()[1].State != 1 || job.Entries()[1].ErrorCode != platform::kErrorDiskFull)
                faults |= 2;
            // The file that did not fit stays whole where it was, and no
            // part of it is left at the target.
            if (readFile(sources[1]) != b || treeOf(full) != QStringList({"a.bin", "c.bin"}))
                faults |= 4;
            const QMap<QByteArray, int> after = sha256Census({root});
            for (auto it = before.begin(); it != before.end(); ++it)
                if (after.value(it.key()) < 1)
                    faults |= 8;
            return faults;
        });
        if (answer == 77)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        EXPECT_EQ(answer, 0);
        // A move leaves b in src and a copy leaves all three, so src is cleared before the next
        // job type makes it again.
        QDir(root + QStringLiteral("/src")).removeRecursively();
    }
}

TEST_F(ScanGridJobsTest, AMoveWhoseSourceCannotGoKeepsBothCopiesAndSaysSo)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/ztjobs-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    makeFolder(root + QStringLiteral("/locked"));
    const QString source = File(QStringLiteral("locked/a.jpg"), "aaa");
    const QString target = shm.path() + QStringLiteral("/out/a.jpg");
    ::chmod(QFile::encodeName(shm.path()).constData(), 0777);
    const int answer = withoutPrivileges({home.path(), shm.path()}, [&] {
        ::chmod(QFile::encodeName(root + QStringLiteral("/locked")).constData(), 0555);
        std::vector<TJobEntry> entries = {Scanned(source)};
        entries[0].DestPath = target;
        // The copy to the other file system succeeds, but unlinking the source in the read-only
        // folder fails. Both copies stay, and the entry reports access denied.
        TFileJob job = RunJob(jtMove, entries);
        EXPECT_EQ(readFile(source), "aaa");
        EXPECT_EQ(readFile(target), "aaa");
        shm.remove();
        return answerUnlessFailed(
            job.Entries()[0].State == 1 && job.Entries()[0].ErrorCode == platform::kErrorAccessDenied ? 0 : 1);
    });
    EXPECT_EQ(answer, 0);
}

TEST_F(ScanGridJobsTest, TheCancelFlagIsReadBetweenFiles)
{
    const QString master = File(QStringLiteral("m"), "same");
    const QString a = File(QStringLiteral("a"), "same");
    const QString b = File(QStringLiteral("b"), "same");
    std::atomic<bool> cancel{false};
    TJobParams params;
    params.Entries = {Scanned(a, master), Scanned(b, master)};
    TFileJob job(jtReplaceByLinks, std::move(params), platform::realFileJobOps());
    job.CancelFlag = &cancel;
    // The user cancels while the first file is replaced.
    job.Progress = [&](int32_t done, int32_t) { cancel = done == 1; };
    job.Run();
    EXPECT_TRUE(job.bCanceled);
    platform::FileFacts facts;
    ASSERT_EQ(platform::readFileFacts(a, facts), 0u);
    EXPECT_TRUE(facts.isSymlink);
    ASSERT_EQ(platform::readFileFacts(b, facts), 0u);
    EXPECT_TRUE(facts.isRegular);
    EXPECT_EQ(job.Entries()[1].State, 0);
    EXPECT_EQ(job.JobVolume, 4u);
    EXPECT_EQ(log.count(QStringLiteral(" Job has been canceled by user.")), 1);
}

TEST_F(ScanGridJobsTest, AByteCheckThatFindsADifferenceKeepsTheFile)
{
    const QString master = File(QStringLiteral("m"), "same");
    const QString differs = File(QStringLiteral("d"), "diff");
    TJobEntry entry = Scanned(differs, master);
    // With bCheckBytes, the job asks SameBytes before acting. "diff" and "same" are the same size
    // yet differ, so both job types refuse with kJobErrorChanged and keep the file.
    entry.bCheckBytes = true;
    for (const uint32_t type : {uint32_t(jtDeleteFiles), uint32_t(jtReplaceByLinks)}) {
        TJobParams params;
        params.Entries = {entry};
        TFileJob job(type, std::move(params), platform::realFileJobOps());
        job.SameBytes = [](const TJobEntry& e) { return readFile(e.Path) == readFile(e.MasterPath); };
        job.Run();
        EXPECT_EQ(job.Entries()[0].ErrorCode, kJobErrorChanged);
        EXPECT_EQ(readFile(differs), "diff");
    }
}

TEST_F(ScanGridJobsTest, EachLinkKindReplacesTheFileAndKeepsTheMaster)
{
    // "content" is 7 bytes, which is the volume each kind frees. No temporary ".TMP_LINK_ZTV" may
    // remain.
    for (const uint32_t kind : {kLinkSymbolic, kLinkHard, kLinkShortcut}) {
        SCOPED_TRACE(kind);
        const QString master = File(QStringLiteral("m%1.jpg").arg(kind), "content");
        const QString dup = File(QStringLiteral("d%1.jpg").arg(kind), "content");
        TFileJob job = RunJob(jtReplaceByLinks, {Scanned(dup, master)}, false, kind);
        EXPECT_EQ(job.Entries()[0].State, 0);
        EXPECT_EQ(job.JobVolume, 7u);
        EXPECT_FALSE(entryExists(dup + QStringLiteral(".TMP_LINK_ZTV")));
        platform::FileFacts facts;
        platform::FileFacts masterFacts;
        ASSERT_EQ(platform::readFileFacts(master, masterFacts), 0u);
        EXPECT_TRUE(masterFacts.isRegular);
        // A shortcut removes the file, writes a ".desktop" file of Type=Link beside it and leaves
        // Result empty.
        if (kind == kLinkShortcut) {
            EXPECT_FALSE(entryExists(dup));
            EXPECT_TRUE(readFile(dup + QStringLiteral(".desktop")).contains("Type=Link"));
            EXPECT_TRUE(job.Entries()[0].Result.isEmpty());
        } else {
            // Symbolic and hard links both reach the master's inode, but only the symbolic link
            // sets Result.
            ASSERT_EQ(platform::readFileFacts(dup, facts, true), 0u);
            EXPECT_EQ(facts.inode, masterFacts.inode);
            EXPECT_EQ(job.Entries()[0].Result.isEmpty(), kind != kLinkSymbolic);
        }
    }
    EXPECT_EQ(log.count(QStringLiteral("ReplaceByLinks End")), 3);
}

// Fails the way no real tree can: the link call goes wrong after the rename.
class BrokenLinks : public platform::FileJobOps {
public:
    // The symbolic link is made, but to a missing target, so the job's check after the link finds
    // it wrong. The hard link call fails with disk full and makes nothing.
    uint32_t CreateSymbolicLink(const QString&, const QString& link) override
    {
        // A link is made, but to somewhere else: the check must catch it.
        return platform::FileJobOps::CreateSymbolicLink(QStringLiteral("/nonexistent/target"), link);
    }
    uint32_t CreateHardLink(const QString&, const QString&) override { return platform::kErrorDiskFull; }
};

TEST_F(ScanGridJobsTest, AReplacementThatCannotBeMadeSafelyLeavesTheFileWhereItWas)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/ztjobs-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    const QString master = File(QStringLiteral("master.jpg"), "content");
    const QString folder = root + QStringLiteral("/folder");
    makeFolder(folder);
    const QString elsewhere = shm.path() + QStringLiteral("/master.jpg");
    makeFile(elsewhere, "content");
    const QString linkBack = root + QStringLiteral("/linkback.jpg");
    const QString missing = root + QStringLiteral("/missing.jpg");
    BrokenLinks broken;

    struct Case {
        const char* what;
        QString master;
        uint32_t kind;
        uint32_t code;
        platform::FileJobOps* ops;
        std::function<void(const QString& dup)> after; // what changes after the scan
    };
    const std::vector<Case> cases = {
        {"no master", QString(), kLinkSymbolic, kJobErrorNoMaster, nullptr, {}},
        {"master deleted", missing, kLinkSymbolic, platform::kErrorFileNotFound, nullptr, {}},
        {"master is a folder", folder, kLinkSymbolic, kJobErrorNoMaster, nullptr, {}},
        {"master is a device", QStringLiteral("/dev/null"), kLinkSymbolic, kJobErrorNoMaster, nullptr, {}},
        {"master links back", linkBack, kLinkSymbolic, kJobErrorNoMaster, nullptr, {}},
        {"hard link across devices", elsewhere, kLinkHard, platform::kErrorNotSameDevice, nullptr, {}},
        {"master rewritten", master, kLinkSymbolic, kJobErrorMasterChanged, nullptr,
         [&](const QString&) { setWriteTime(master, 1000); }},
        {"file rewritten", master, kLinkHard, kJobErrorChanged, nullptr,
         [&](const QString& dup) { setWriteTime(dup, 1000); }},
        {"leftover temporary", master, kLinkSymbolic, platform::kErrorAlreadyExists, nullptr,
         [&](const QString& dup) { makeFile(dup + QStringLiteral(".TMP_LINK_ZTV"), "leftover"); }},
        {"link checked and wrong", master, kLinkSymbolic, platform::kErrorFileNotFound, &broken, {}},
        {"link call fails", master, kLinkHard, platform::kErrorDiskFull, &broken, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dup = File(QStringLiteral("dup%1.jpg").arg(n++), "content");
        // linkBack is made to point at this dup, so using it as master would link the file to
        // itself.
        if (c.master == linkBack)
            makeLink(dup, linkBack);
        TJobEntry entry = Scanned(dup, c.master);
        // Applied after Scanned, so the job sees facts that differ from what the entry recorded.
        if (c.after)
            c.after(dup);
        const auto before = sha256Census({root, shm.path()});
        // In every case the entry fails with the case's code, frees nothing, and leaves dup a
        // regular file with its bytes. Both censuses stay equal.
        TFileJob job = RunJob(jtReplaceByLinks, {entry}, false, c.kind, c.ops ? *c.ops : platform::realFileJobOps());
        EXPECT_EQ(job.Entries()[0].State, 1);
        EXPECT_EQ(job.Entries()[0].ErrorCode, c.code);
        EXPECT_EQ(job.JobVolume, 0u);
        platform::FileFacts facts;
        ASSERT_EQ(platform::readFileFacts(dup, facts), 0u);
        EXPECT_TRUE(facts.isRegular);
        EXPECT_EQ(readFile(dup), "content");
        EXPECT_EQ(sha256Census({root, shm.path()}), before);
        if (c.master == linkBack)
            ::unlink(QFile::encodeName(linkBack).constData());
        // Puts the master's time back after a case that changed it; each later case scans the
        // master again. The leftover temporary is removed so only its own case meets it.
        setWriteTime(master, 2000000000);
        ::unlink(QFile::encodeName(dup + QStringLiteral(".TMP_LINK_ZTV")).constData());
    }
}

TEST_F(ScanGridJobsTest, FolderDeletionRemovesEachFolderOnceAndNeverFollowsALink)
{
    const QString outside = File(QStringLiteral("keep/outside.bin"), "outside");
    const QString a = File(QStringLiteral("dups/a.bin"), "aaaa");
    const QString b = File(QStringLiteral("dups/sub/b.bin"), "bb");
    makeLink(root + QStringLiteral("/keep"), root + QStringLiteral("/dups/sub/link"));
    const QString refused = File(QStringLiteral("master/c.bin"), "c");
    for (const bool recycle : {false, true}) {
        SCOPED_TRACE(recycle);
        if (recycle) {
            makeFile(a, "aaaa");
            makeFile(b, "bb");
            makeLink(root + QStringLiteral("/keep"), root + QStringLiteral("/dups/sub/link"));
        }
        // a is listed twice and the refused folder's file once. Progress must still go 0, 1, 2 of
        // 3, and a's folder is deleted only once.
        std::vector<TJobEntry> entries = {Scanned(a), Scanned(a), Scanned(refused)};
        entries[2].bFolderRefused = true;
        int32_t steps = 0;
        TJobParams params;
        params.Entries = entries;
        params.bRecycleBin = recycle;
        TFileJob job(jtDeleteFolders, std::move(params), platform::realFileJobOps());
        // `steps` grows only when a call reports done equal to the steps so far with total 3, so
        // reaching 3 needs done 0, 1 and 2 in that order.
        job.Progress = [&](int32_t done, int32_t total) { steps += done == steps && total == 3; };
        job.Run();
        EXPECT_EQ(steps, 3);
        // The symbolic link inside dups/sub is removed with the folder, while keep/outside.bin,
        // which it points to, survives.
        EXPECT_FALSE(entryExists(root + QStringLiteral("/dups")));
        // "aaaa" plus "bb" is 6 bytes, counted once although a appears twice.
        EXPECT_EQ(job.JobVolume, 6u);
        EXPECT_EQ(job.Entries()[0].State, 0);
        EXPECT_EQ(job.Entries()[1].State, 0);
        EXPECT_EQ(job.Entries()[2].State, 1);
        EXPECT_EQ(readFile(refused), "c");
        EXPECT_EQ(readFile(outside), "outside");
    }
    // The trash holds the whole dups tree under one info entry named after the folder.
    EXPECT_EQ(readFile(Trash() + QStringLiteral("/files/dups/sub/b.bin")), "bb");
    EXPECT_TRUE(entryExists(Trash() + QStringLiteral("/info/dups.trashinfo")));
    EXPECT_EQ(log.count(QStringLiteral("Folder deletion End")), 2);
}

TEST_F(ScanGridChangedFilesTest, AFolderHoldingAFileChangedInPlaceIsNotDeleted)
{
    const QString changed = File(QStringLiteral("dups/a.bin"), "aaaa");
    const QString other = File(QStringLiteral("dups/b.bin"), "bbbb");
    const QString elsewhere = File(QStringLiteral("more/c.bin"), "cccc");
    // Both files in dups are listed, and the one changed will mark the whole folder.
    const std::vector<TJobEntry> entries = {Scanned(other), Scanned(changed), Scanned(elsewhere)};
    // Rewritten in place, its size and time put back.
    struct stat times {};
    ASSERT_EQ(::lstat(QFile::encodeName(changed).constData(), &times), 0);
    // Waits until a new file gets a later change time than the file, so the rewrite below is sure
    // to move the change time even with coarse clock ticks.
    for (platform::FileFacts probe, file; probe.changeTime <= file.changeTime;) {
        ASSERT_EQ(platform::readFileFacts(changed, file), 0u);
        makeFile(root + QStringLiteral("/probe"), "tick");
        ASSERT_EQ(platform::readFileFacts(root + QStringLiteral("/probe"), probe), 0u);
    }
    makeFile(changed, "AAAA");
    // Atime and mtime are put back from before the rewrite; the size is the same, so only the
    // change time shows the rewrite.
    const struct timespec back[2] = {times.st_atim, times.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(changed).constData(), back, 0), 0);

    TFileJob job = RunJob(jtDeleteFolders, entries);

    // Both entries in dups fail with the changed text, even the unchanged b.bin listed first, and
    // the folder is kept.
    EXPECT_EQ(job.Entries()[0].State, 1);
    EXPECT_EQ(job.Entries()[1].State, 1);
    EXPECT_EQ(FaultText(job.Entries()[0].ErrorCode), QStringLiteral("The file has changed since the search."));
    EXPECT_EQ(readFile(changed), "AAAA");
    EXPECT_EQ(readFile(other), "bbbb");
    // The other folder is still deleted, freeing only c.bin's 4 bytes.
    EXPECT_EQ(job.Entries()[2].State, 0);
    EXPECT_FALSE(entryExists(root + QStringLiteral("/more")));
    EXPECT_EQ(job.JobVolume, 4u);
}

TEST_F(ScanGridJobsTest, AFolderStillThereAfterItsDeletionIsAFault)
{
    const QString a = File(QStringLiteral("top/dups/a.bin"), "a");
    // Without privileges, the read-only top folder keeps dups in place after deletion. The job
    // must see it is still there and report access denied.
    const int code = withoutPrivileges(home.path(), [&] {
        ::chmod(QFile::encodeName(root + QStringLiteral("/top")).constData(), 0555);
        TFileJob job = RunJob(jtDeleteFolders, {Scanned(a)});
        return job.Entries()[0].State == 1 ? int(job.Entries()[0].ErrorCode) : 0;
    });
    EXPECT_EQ(code, int(platform::kErrorAccessDenied));
}

TEST_F(ScanGridJobsTest, EmptyFolderRemovalCountsTheFoldersItRemoved)
{
    makeFolder(root + QStringLiteral("/one/empty/emptier"));
    makeFolder(root + QStringLiteral("/two/empty"));
    File(QStringLiteral("two/full/f"), "f");
    TJobParams params;
    params.Folders = {root + QStringLiteral("/one"), root + QStringLiteral("/two")};
    TFileJob job(jtDeleteEmptyFolders, std::move(params), platform::realFileJobOps());
    job.Run();
    // one/empty/emptier gives 2 and two/empty gives 1. The listed folders themselves stay, even
    // "one", which ends up empty.
    EXPECT_EQ(job.DeletedFolderCount, 3);
    EXPECT_EQ(treeOf(root), QStringList({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("two/full"),
                                         QStringLiteral("two/full/f")}));
}

// Extracts entries whose name does not start with "bad" with the content
// "packed".
class PackedEntries : public TArchiveExtractor {
public:
    // Counts every extraction request, including the refused ones, so a test can prove that no
    // extraction was tried.
    int32_t Extractions = 0;
    bool IsCopyCurrent(const QString&, const QString&) override { return false; }
    // A name starting with "bad" returns 2 and writes nothing; any other name is written as
    // "packed" under `folder`.
    int32_t ExtractTo(const QString&, const QString& entry, const QString& folder, uint64_t,
                      const std::atomic<bool>*) override
    {
        ++Extractions;
        const QString name = entry.mid(entry.lastIndexOf(u'/') + 1);
        if (name.startsWith(QLatin1String("bad")))
            return 2;
        makeFile(folder + u'/' + name, "packed");
        return 0;
    }
};

class ScanGridArchiveJobsTest : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        // The jobs find the extractor through this global, which is reset in TearDown so it never
        // outlives the fixture member it points to.
        gArchiveExtractor.store(&extractor);
        out = home.path() + QStringLiteral("/out");
    }
    void TearDown() override
    {
        gArchiveExtractor.store(nullptr);
        ScanItemFixture::TearDown();
    }

    // An entry of an archive, with no file of its own, bound for `out`.
    TJobEntry Entry(const QString& name)
    {
        // The path is the archive path joined with the entry name. bNoLocalFile marks that no such
        // file exists on disk.
        const QString archive = home.path() + QStringLiteral("/pack.zip");
        TFoundFile found = Found(archive, name, 6);
        found.ArchivePathLength = uint16_t(archive.size());
        found.ArchiveKind = 1;
        items.push_back(std::make_unique<TScanItem>(device, found, false));
        TJobEntry entry;
        entry.Item = items.back().get();
        entry.Path = archive + u'/' + name;
        entry.bNoLocalFile = true;
        entry.DestPath = out + u'/' + name;
        return entry;
    }

    PackedEntries extractor;
    QString out;
    std::vector<std::unique_ptr<TScanItem>> items;
};

TEST_F(ScanGridArchiveJobsTest, ACopyExtractsTheEntryFirstAndAMoveIsRefused)
{
    TFileJob copy = RunJob(jtCopy, {Entry(QStringLiteral("a.jpg")), Entry(QStringLiteral("bad.jpg"))});
    EXPECT_EQ(copy.Entries()[0].State, 0);
    EXPECT_EQ(readFile(out + QStringLiteral("/a.jpg")), "packed");
    // The refused extraction fails with not found, and nothing of it reaches `out`.
    EXPECT_EQ(copy.Entries()[1].State, 1);
    EXPECT_EQ(copy.Entries()[1].ErrorCode, platform::kErrorFileNotFound);
    EXPECT_EQ(treeOf(out), QStringList(QStringLiteral("a.jpg")));

    // An entry cannot leave its archive: nothing is even extracted.
    const int32_t extracted = extractor.Extractions;
    // A move out of an archive is refused with access denied before any extraction is tried.
    TFileJob move = RunJob(jtMove, {Entry(QStringLiteral("c.jpg"))});
    EXPECT_EQ(move.Entries()[0].State, 1);
    EXPECT_EQ(move.Entries()[0].ErrorCode, platform::kErrorAccessDenied);
    EXPECT_EQ(extractor.Extractions, extracted);
}

TEST(ScanGridJobDestTest, DestinationRule)
{
    struct Case {
        const char* dest;
        const char* folder;
        bool keep;
        const char* group;
        const char* expected;
    };
    // A trailing slash on the destination is dropped. With keep set, the source folder is added
    // below the destination, colon included. A group name adds one more folder below.
    const Case cases[] = {
        {"/dest", "/music", false, "", "/dest/a.mp3"},
        {"/dest/", "/music", false, "", "/dest/a.mp3"},
        {"/store", "/media/d/Music", true, "", "/store/media/d/Music/a.mp3"},
        {"/store", "/odd:dir", true, "", "/store/odd:dir/a.mp3"},
        {"/dest", "/music", false, "Group 2", "/dest/Group 2/a.mp3"},
        {"/store", "/m", true, "g", "/store/m/g/a.mp3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JobDestPath(QString::fromUtf8(c.dest), QString::fromUtf8(c.folder), QStringLiteral("a.mp3"), c.keep,
                              QString::fromUtf8(c.group)),
                  QString::fromUtf8(c.expected))
            << c.expected;
}

TEST(ScanGridJobDestTest, OnlyTheNamesBelowTheDestinationAreAdapted)
{
    const struct {
        const char* dest;
        const char* target;
        const char* expected;
    } cases[] = {
        {"/d", "/d/a<b>/c|d.txt", "/d/a%b%/c%d.txt"},
        {"/d/", "/d/x:y", "/d/x%y"},
        {"/d|e", "/d|e/f?g", "/d|e/f%g"},
        {"/d", "/dx/a<b", "/dx/a%b"},
        {"", "/a<b/c*d", "/a<b/c%d"},
        {"/d", "/d/plain name, kept.txt", "/d/plain name, kept.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TargetNamesFor(QString::fromUtf8(c.dest), QString::fromUtf8(c.target)), QString::fromUtf8(c.expected))
            << c.target;
}

} // namespace
