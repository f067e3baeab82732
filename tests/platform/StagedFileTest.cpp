#include "platform/FileFacts.h"
#include "platform/FileMove.h"
#include "platform/FileOps.h"
#include "platform/FileReplace.h"
#include "platform/PartialFiles.h"
#include "platform/StagedFile.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace zt::test;
using platform::StagedFile;

int refuseUnnamedFiles(const char*, int, mode_t)
{
    errno = EOPNOTSUPP;
    return -1;
}

// A file system without unnamed files, for the life of the object.
struct WithoutUnnamedFiles {
    WithoutUnnamedFiles() { platform::setOpenUnnamedCall(refuseUnnamedFiles); }
    ~WithoutUnnamedFiles() { platform::setOpenUnnamedCall(nullptr); }
};

// The removals told for the log, for the life of the object.
struct RemovalsTold {
    RemovalsTold()
    {
        platform::setPartialRemovalSink([this](const QString& path) { paths.append(path); });
    }
    ~RemovalsTold() { platform::setPartialRemovalSink(nullptr); }
    QStringList paths;
};

QStringList partialsIn(const QString& folder)
{
    return treeOf(folder).filter(QStringLiteral(".zentrovo-"));
}

QByteArray bytesOf(const QString& path)
{
    return QFile::encodeName(path);
}

enum class Before { Nothing, File, Link };

// Whatever the file system gives, the file appears whole under its name or
// not at all, a taken name is left alone unless replacing was asked (and a
// link there is replaced itself), and no other name stays once it is placed.
// Only where no unnamed file can be had does a hidden name stand beside the
// target while it is written, locked against another copy's sweep.
TEST(StagedFile, PlacesTheWholeFileOrLeavesEverythingAsItWas)
{
    const struct {
        bool unnamed;
        Before before;
        StagedFile::Placement placement;
        int answer;
        const char* atTarget;
    } rows[] = {
        {true, Before::Nothing, StagedFile::Placement::NoReplace, 0, "new"},
        {true, Before::File, StagedFile::Placement::NoReplace, EEXIST, "old"},
        {true, Before::Link, StagedFile::Placement::NoReplace, EEXIST, "kept"},
        {true, Before::Nothing, StagedFile::Placement::Replace, 0, "new"},
        {true, Before::File, StagedFile::Placement::Replace, 0, "new"},
        {true, Before::Link, StagedFile::Placement::Replace, 0, "new"},
        {false, Before::Nothing, StagedFile::Placement::NoReplace, 0, "new"},
        {false, Before::File, StagedFile::Placement::NoReplace, EEXIST, "old"},
        {false, Before::Link, StagedFile::Placement::NoReplace, EEXIST, "kept"},
        {false, Before::Nothing, StagedFile::Placement::Replace, 0, "new"},
        {false, Before::File, StagedFile::Placement::Replace, 0, "new"},
        {false, Before::Link, StagedFile::Placement::Replace, 0, "new"},
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << index);
        TempHome home;
        const QString folder = home.path() + QStringLiteral("/out%1").arg(index++);
        const QString target = folder + "/target";
        const QString elsewhere = home.path() + "/elsewhere";
        makeFolder(folder);
        makeFile(elsewhere, "kept");
        if (row.before == Before::File)
            makeFile(target, "old");
        if (row.before == Before::Link)
            makeLink(elsewhere, target);

        std::optional<WithoutUnnamedFiles> named;
        if (!row.unnamed)
            named.emplace();
        StagedFile file;
        ASSERT_EQ(file.open(bytesOf(target), 0644), 0);
        ASSERT_EQ(::write(file.fd(), "new", 3), 3);
        const QStringList hidden = partialsIn(folder);
        ASSERT_EQ(hidden.size(), row.unnamed ? 0 : 1) << hidden.join(u' ').toStdString();
        if (!row.unnamed) {
            const int other = ::open(bytesOf(folder + '/' + hidden[0]).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(other, 0);
            EXPECT_NE(::flock(other, LOCK_SH | LOCK_NB), 0) << "the writer holds a lock on its file";
            ::close(other);
        }
        EXPECT_EQ(file.place(row.placement), row.answer);
        EXPECT_EQ(file.fd(), -1);

        EXPECT_EQ(readFile(target), row.atTarget);
        EXPECT_EQ(readFile(elsewhere), "kept") << "a link's file is never written through";
        struct stat st {};
        ASSERT_EQ(::lstat(bytesOf(target).constData(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), row.before == Before::Link && row.answer != 0);
        EXPECT_EQ(treeOf(folder).join(u' ').toStdString(), "target");
    }
}

// What writes a file in a folder: an export, a copy, a move across file
// systems; each removes the partial files earlier runs left there first.
struct Writer {
    const char* name;
    bool named;
    uint32_t (*write)(const QString& folder, const QString& sources);
};

uint32_t exportInto(const QString& folder, const QString&)
{
    platform::ReplacingFile file;
    if (const uint32_t code = file.create(folder + "/export.csv"))
        return code;
    if (const uint32_t code = file.write("rows", 4))
        return code;
    return file.commit();
}

uint32_t copyInto(const QString& folder, const QString& sources)
{
    makeFile(sources + "/copied", "copied");
    return platform::copyFileNoReplace(sources + "/copied", folder + "/copied");
}

uint32_t moveInto(const QString& folder, const QString&)
{
    const QString source = QStringLiteral("/dev/shm/zentrovo-staged-%1").arg(::getpid());
    makeFile(source, "moved");
    const uint32_t code = platform::moveNoReplace(source, folder + "/moved");
    ::unlink(bytesOf(source).constData());
    return code;
}

bool devShmIsAnotherFileSystem(const QString& folder)
{
    platform::FileFacts shm, here;
    return platform::readFileFacts("/dev/shm", shm, true) == 0 && platform::readFileFacts(folder, here) == 0
           && shm.device != here.device;
}

enum class Entry { File, Link, Folder };
enum class Age { Old, Fresh };

// The next write in a folder removes the program's own partial files that
// an earlier run left there, and nothing else: not one written since this
// run began (another copy may be writing it), nor one a running writer
// holds, another user's, a link (nor what it names), a folder, or any name
// the program does not make; and each removal is told for the log.
TEST(StagedFile, TheNextWriteRemovesOnlyThePartialFilesEarlierRunsLeft)
{
    const struct {
        const char* name;
        Entry entry;
        Age age;
        bool removed;
        bool heldByAWriter = false;
        bool anotherUsers = false;
    } rows[] = {
        {".zentrovo-1f2e3d4c5b6a7980.partial", Entry::File, Age::Old, true},
        {".zentrovo-c.partial", Entry::File, Age::Old, true},
        {".zentrovo-c0ffee.partial", Entry::File, Age::Fresh, false},
        {".zentrovo-a11ce.partial", Entry::File, Age::Old, false, true},
        {".zentrovo-0de7.partial", Entry::File, Age::Old, false, false, true},
        {".zentrovo-badc0de.partial", Entry::Link, Age::Old, false},
        {".zentrovo-facade.partial", Entry::Folder, Age::Old, false},
        {".zentrovo-0123456789abcdef0.partial", Entry::File, Age::Old, false},
        {".zentrovo-BEEF.partial", Entry::File, Age::Old, false},
        {".zentrovo-.partial", Entry::File, Age::Old, false},
        {".zentrovo-beef.partial.csv", Entry::File, Age::Old, false},
        {"zentrovo-beef.partial", Entry::File, Age::Old, false},
        {".zentrovo-over-beef", Entry::File, Age::Old, false},
        {"notes.txt", Entry::File, Age::Old, false},
    };
    const Writer writers[] = {
        {"export", false, exportInto},
        {"copy", false, copyInto},
        {"move across file systems", false, moveInto},
        {"export without unnamed files", true, exportInto},
        {"copy without unnamed files", true, copyInto},
    };
    const bool root = ::geteuid() == 0;
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        TempHome home;
        const QString folder = home.path() + "/out";
        const QString sources = home.path() + "/sources";
        makeFolder(folder);
        makeFolder(sources);
        if (writer.write == moveInto && !devShmIsAnotherFileSystem(folder))
            continue;
        makeFile(sources + "/precious", "the user's");
        std::vector<int> holders;
        QStringList expectedRemovals;
        for (const auto& row : rows) {
            const QString path = folder + '/' + row.name;
            if (row.anotherUsers && !root)
                continue;
            switch (row.entry) {
            case Entry::File:
                makeFile(path, "left");
                break;
            case Entry::Link:
                makeLink(sources + "/precious", path);
                break;
            case Entry::Folder:
                makeFolder(path);
                break;
            }
            // Far before this run, or after its start as a running copy's.
            setWriteTime(path, row.age == Age::Old ? 1000000000 : std::time(nullptr) + 60);
            if (row.anotherUsers)
                ASSERT_EQ(::lchown(bytesOf(path).constData(), 65534, 65534), 0);
            if (row.heldByAWriter) {
                holders.push_back(::open(bytesOf(path).constData(), O_WRONLY | O_CLOEXEC));
                ASSERT_EQ(::flock(holders.back(), LOCK_EX | LOCK_NB), 0);
            }
            if (row.removed)
                expectedRemovals.append(path);
        }

        std::optional<WithoutUnnamedFiles> named;
        if (writer.named)
            named.emplace();
        RemovalsTold told;
        EXPECT_EQ(writer.write(folder, sources), 0u);
        for (int fd : holders)
            ::close(fd);

        for (const auto& row : rows)
            if (root || !row.anotherUsers)
                EXPECT_EQ(entryExists(folder + '/' + row.name), !row.removed) << row.name;
        EXPECT_EQ(readFile(sources + "/precious"), "the user's");
        told.paths.sort();
        expectedRemovals.sort();
        EXPECT_EQ(told.paths.join(u' ').toStdString(), expectedRemovals.join(u' ').toStdString());
    }
}

} // namespace
