/*
 * Runs the rename step against real folders and checks by bytes and content hashes which file
 * ended up under which name. Each RenameRunTest case runs four times: on tmpfs or on the disk
 * under the build tree, with the no-replace rename either used or refused through the rename-call
 * seam. Disk writes a file holding its own name and selects it in a group of its own. Run then
 * builds entries from all groups and renames them in order with one shared TNumberedNames.
 * RenameVfatTest repeats two cases on a loop-mounted vfat image when root and mkfs.vfat are
 * present.
 */
#include "RenameTestSupport.h"

#include "platform/WinErrors.h"
#include "support/RenameCallSeam.h"
#include "ui/dialogs/RenameNItemsRun.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <dirent.h>
#include <sys/mount.h>

#include <map>
#include <optional>

using namespace renametest;

namespace {

// Where the files live, and whether the no-replace call is refused so that
// every rename takes the link()+unlink() way.
struct RunPlace {
    bool Tmpfs;
    bool RefuseNoReplace;
};

// Gives each instantiation a readable name suffix, e.g. {true, true} becomes TmpfsLinkUnlink and
// {false, false} DiskNoReplace.
std::string placeName(const testing::TestParamInfo<RunPlace>& info)
{
    return std::string(info.param.Tmpfs ? "Tmpfs" : "Disk") + (info.param.RefuseNoReplace ? "LinkUnlink" : "NoReplace");
}

// The folder's entries as bytes, one a line, sorted.
std::map<QByteArray, QByteArray> census(const QString& folder)
{
    std::map<QByteArray, QByteArray> files;
    // A folder that cannot be opened gives an empty map, so later lookups by name fail in the test
    // rather than here.
    DIR* dir = ::opendir(platform::nameToBytes(folder).constData());
    if (dir == nullptr)
        return files;
    while (dirent* entry = ::readdir(dir)) {
        // Names stay raw bytes from d_name, so a name that is not valid UTF-8 can still be looked
        // up exactly.
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        QByteArray digest;
        const QByteArray path = platform::nameToBytes(folder) + '/' + name;
        // An entry that cannot be opened keeps an empty digest but is still listed, so counts of
        // entries stay right.
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd >= 0) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            char buffer[4096];
            ssize_t n = 0;
            // The loop ends at end of file or on a read error, hashing only what was read.
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                hash.addData(QByteArrayView(buffer, n));
            ::close(fd);
            digest = hash.result().toHex();
        }
        files[name] = digest;
    }
    ::closedir(dir);
    return files;
}

// Keeps only the digests, as a multiset: comparing two of these ignores names and checks that no
// content was lost or doubled, even when two files hold equal bytes.
std::multiset<QByteArray> contents(const std::map<QByteArray, QByteArray>& files)
{
    std::multiset<QByteArray> set;
    for (const auto& [name, digest] : files)
        set.insert(digest);
    return set;
}

// A failed lstat leaves the zeroed struct, so both readings would compare equal at zero.
struct timespec changeTime(const QString& path)
{
    struct stat st {};
    ::lstat(platform::nameToBytes(path).constData(), &st);
    return st.st_ctim;
}

class RenameRunTest : public RenameFixture, public testing::WithParamInterface<RunPlace> {
protected:
    void SetUp() override
    {
        RenameFixture::SetUp();
        // GTEST_SKIP inside SetUp skips the test body; the folder stays empty and TearDown still
        // runs.
        if (GetParam().Tmpfs) {
            tmpfs.emplace();
            if (!tmpfs->isValid())
                GTEST_SKIP() << "no tmpfs outside /dev can be had here";
            folder = tmpfs->path();
        } else {
            // The build tree lies on the disk.
            place.emplace(QDir::currentPath() + QStringLiteral("/zentrovo-rename-XXXXXX"));
            ASSERT_TRUE(place->isValid());
            folder = place->path();
        }
        // Installed after the folder is made, so only the renames done by the test meet the
        // refusal.
        if (GetParam().RefuseNoReplace)
            seam.emplace(zt::test::ScopedRenameCall::Refusing(EINVAL));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the seam first, then whichever folder was made, then the
        // base fixture.
        seam.reset();
        place.reset();
        tmpfs.reset();
        RenameFixture::TearDown();
    }

    // A selected file on disk holding its own name.
    TScanItem* Disk(const QString& name)
    {
        // The file's content is its own name, so after a rename its digest tells which original it
        // was.
        WriteFile(folder + u'/' + name, platform::nameToBytes(name));
        return Selected(folder, name, 1);
    }

    std::vector<RenameEntry> Run(const QString& pattern, bool renameSystemFiles = false)
    {
        // All entries share one TNumberedNames, so a suffix handed out to one entry is known to
        // the entries after it.
        std::vector<RenameEntry> entries = BuildRenameEntries(GroupList());
        TNumberedNames numbered;
        for (RenameEntry& entry : entries)
            RenameEntryFile(entry, pattern, renameSystemFiles, numbered);
        return entries;
    }

    // Only one of place and tmpfs is set, chosen by the parameter's Tmpfs flag.
    std::optional<QTemporaryDir> place;
    std::optional<TmpfsFolder> tmpfs;
    std::optional<zt::test::ScopedRenameCall> seam;
    // Every file Disk writes goes here; tests build expected paths from it.
    QString folder;
};

TEST_P(RenameRunTest, FilesBuiltToOneNameGetNumberedSuffixes)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        Disk(QString::fromLatin1(name));
    // All three names build to x.jpg; the first keeps it, so two conflicts are counted.
    EXPECT_EQ(CountNameConflicts(QStringLiteral("x<e>"), BuildRenameEntries(GroupList())), 2);
    const std::vector<RenameEntry> entries = Run(QStringLiteral("x<e>"));
    EXPECT_EQ(entries[0].Status, kRenameDone);
    EXPECT_EQ(entries[1].Status, kRenameDoneWithSuffix);
    EXPECT_EQ(entries[1].NewName, QStringLiteral("x (2).jpg"));
    EXPECT_EQ(entries[2].Status, kRenameDoneWithSuffix);
    EXPECT_EQ(entries[2].NewName, QStringLiteral("x (3).jpg"));
    // The model's item takes the new name as well, not only the entry.
    EXPECT_EQ(*items[2]->Name, QStringLiteral("x (3).jpg"));
    const auto files = census(folder);
    // x.jpg holds a.jpg's bytes, showing the first entry took the bare name and the later ones the
    // suffixes.
    EXPECT_EQ(files.at("x.jpg"), QCryptographicHash::hash("a.jpg", QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(files.size(), 3u);
}

TEST_P(RenameRunTest, NamesHeldByFoldersArePassedOver)
{
    // Folders hold the bare name and the first suffix, so one conflict is counted and the only
    // free name is x (3).jpg.
    for (const char* taken : {"/x.jpg", "/x (2).jpg"})
        ASSERT_EQ(::mkdir(platform::nameToBytes(folder + QLatin1String(taken)).constData(), 0755), 0);
    Disk(QStringLiteral("a.jpg"));
    EXPECT_EQ(CountNameConflicts(QStringLiteral("x<e>"), BuildRenameEntries(GroupList())), 1);
    const std::vector<RenameEntry> entries = Run(QStringLiteral("x<e>"));
    EXPECT_EQ(entries[0].Status, kRenameDoneWithSuffix);
    EXPECT_EQ(entries[0].NewName, QStringLiteral("x (3).jpg"));
    EXPECT_TRUE(IsFolder(folder + QStringLiteral("/x (2).jpg")));
}

TEST_P(RenameRunTest, SwappingTwoNamesLosesNoFile)
{
    // a.txt asks for b.txt while b.txt still exists, so it gets b (2).txt; b.txt then asks for
    // a.txt, which is free by then.
    Meta(Disk(QStringLiteral("a.txt"))).Title = QStringLiteral("b");
    Meta(Disk(QStringLiteral("b.txt"))).Title = QStringLiteral("a");
    const auto before = census(folder);
    const std::vector<RenameEntry> entries = Run(QStringLiteral("<mTI><e>"));
    EXPECT_EQ(entries[0].Status, kRenameDoneWithSuffix);
    EXPECT_EQ(entries[0].NewName, QStringLiteral("b (2).txt"));
    EXPECT_EQ(entries[1].Status, kRenameDone);
    const auto after = census(folder);
    EXPECT_EQ(contents(after), contents(before));
    EXPECT_EQ(after.at("a.txt"), before.at("b.txt"));
    EXPECT_EQ(after.at("b (2).txt"), before.at("a.txt"));
}

TEST_P(RenameRunTest, UnchangedNameSucceedsWithoutTouchingTheFile)
{
    Disk(QStringLiteral("same.jpg"));
    const struct timespec before = changeTime(folder + QStringLiteral("/same.jpg"));
    // The parameter's seam goes first; noCall alone then stands in for the rename call and fails
    // the test if any rename is asked for.
    seam.reset();
    zt::test::ScopedRenameCall noCall([](const char*, const char*) {
        ADD_FAILURE() << "an unchanged name asks for no rename";
        return EIO;
    });
    const std::vector<RenameEntry> entries = Run(QStringLiteral("<f><e>"));
    EXPECT_EQ(entries[0].Status, kRenameDone);
    // A name built equal to the file's own name is not counted as a conflict with itself.
    EXPECT_EQ(CountNameConflicts(QStringLiteral("<f><e>"), entries), 0);
    const struct timespec after = changeTime(folder + QStringLiteral("/same.jpg"));
    EXPECT_EQ(after.tv_sec, before.tv_sec);
    EXPECT_EQ(after.tv_nsec, before.tv_nsec);
}

TEST_P(RenameRunTest, RefusedRenameFailsWithAccessDeniedAndMarksTheFile)
{
    TScanItem* item = Disk(QStringLiteral("locked.jpg"));
    // Root ignores a read-only folder: the seam refuses in its place.
    const bool root = ::geteuid() == 0;
    seam.reset();
    std::optional<zt::test::ScopedRenameCall> refusing;
    // As root the seam returns EACCES; otherwise a read-only folder makes the real call fail.
    if (root)
        refusing.emplace(zt::test::ScopedRenameCall::Refusing(EACCES));
    else
        ::chmod(platform::nameToBytes(folder).constData(), 0555);
    const std::vector<RenameEntry> entries = Run(QStringLiteral("new<e>"));
    ::chmod(platform::nameToBytes(folder).constData(), 0755);
    EXPECT_EQ(entries[0].Status, kRenameFailed);
    EXPECT_EQ(entries[0].ErrorCode, platform::kErrorAccessDenied);
    EXPECT_EQ(item->GroupState->State, kItemInFault);
    // The group state keeps the same code as a plain number, and the dump line ends with it as
    // eight hex digits: a tab, Error=, 0x and the digits make the 17 characters compared below.
    EXPECT_EQ(item->GroupState->ErrorCode, 5);
    EXPECT_TRUE(Exists(folder + QStringLiteral("/locked.jpg")));
    EXPECT_EQ(RenameDumpLine(entries[0]).right(17), QStringLiteral("\tError=0x00000005"));
    // Clearing the failed states puts the faulted item back to kItemInPlace.
    ClearFailedStates(GroupList());
    EXPECT_EQ(item->GroupState->State, kItemInPlace);
}

TEST_P(RenameRunTest, SlashInAValueFailsAndMakesNoFolder)
{
    Meta(Disk(QStringLiteral("photo.jpg"))).DateTaken = 1769864709;
    // Per the test's name, the date value formats with a slash; the rename must fail as an invalid
    // name rather than make a folder from the value's leading part.
    const std::vector<RenameEntry> entries = Run(QStringLiteral("<mD><e>"));
    EXPECT_EQ(entries[0].Status, kRenameFailed);
    EXPECT_EQ(entries[0].ErrorCode, platform::kErrorInvalidName);
    EXPECT_FALSE(Exists(folder + QStringLiteral("/2026")));
    EXPECT_TRUE(Exists(folder + QStringLiteral("/photo.jpg")));
}

TEST_P(RenameRunTest, CharactersFromValuesReachTheDiskButBracketsAndQuotesNever)
{
    // The title holds characters a Windows name would refuse; on Linux the expected name keeps
    // them all except the angle brackets and the double quote.
    Meta(Disk(QStringLiteral("t.txt"))).Title = QStringLiteral("a:b?c*d|e\\f<g>h\"i");
    const std::vector<RenameEntry> entries = Run(QStringLiteral("<mTI><e>"));
    ASSERT_EQ(entries[0].Status, kRenameDone);
    QProcess python;
    // Python lists the folder as bytes and prints each name in hex, so the comparison sees the
    // exact bytes with no decoding by Qt.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import os,sys\nfor n in sorted(os.listdir(sys.argv[1].encode())): "
                                                       "print(n.hex())"),
                  folder});
    ASSERT_TRUE(python.waitForFinished(30000));
    // With a single file in the folder the output is one hex line, which decodes straight back to
    // its name.
    const QByteArray listed = QByteArray::fromHex(python.readAllStandardOutput().trimmed());
    EXPECT_EQ(listed, QByteArray("a:b?c*d|e\\fghi.txt"));
}

TEST_P(RenameRunTest, TooLongNameAndNonUtf8NameEachKeepTheirFile)
{
    Disk(QStringLiteral("long.jpg"));
    // The raw byte 0xE9 is not valid UTF-8; the name is made so that nameToBytes gives the same
    // bytes back for the file on disk.
    const QString raw = platform::nameFromBytes("caf\xE9.jpg");
    Disk(raw);
    std::vector<RenameEntry> entries = BuildRenameEntries(GroupList());
    TNumberedNames numbered;
    // Three hundred x's are far over the usual 255-byte limit for one name, so the call fails and
    // long.jpg keeps its name.
    RenameEntryFile(entries[0], QString(300, u'x') + QStringLiteral("<e>"), false, numbered);
    EXPECT_EQ(entries[0].Status, kRenameFailed);
    EXPECT_EQ(entries[0].ErrorCode, platform::kErrorFilenameExcedRange);
    EXPECT_TRUE(Exists(folder + QStringLiteral("/long.jpg")));
    RenameEntryFile(entries[1], QStringLiteral("new-<f><e>"), false, numbered);
    EXPECT_EQ(entries[1].Status, kRenameDone);
    // The new name keeps the raw byte, found by its exact bytes in the census.
    EXPECT_EQ(census(folder).count(QByteArray("new-caf\xE9.jpg")), 1u);
}

TEST_P(RenameRunTest, SystemFileIsSkippedUnlessTheBoxIsOn)
{
    TScanItem* item = Disk(QStringLiteral("sys.jpg"));
    // Setting this attribute bit is what makes the first run skip the file.
    item->Attributes |= 0x4;
    EXPECT_EQ(Run(QStringLiteral("renamed<e>"))[0].Status, kRenameSkipped);
    EXPECT_TRUE(Exists(folder + QStringLiteral("/sys.jpg")));
    // Run rebuilds entries from the groups, so the second run starts again from the unrenamed
    // item.
    EXPECT_EQ(Run(QStringLiteral("renamed<e>"), true)[0].Status, kRenameDone);
    EXPECT_TRUE(Exists(folder + QStringLiteral("/renamed.jpg")));
}

// The four parameter sets cover tmpfs and disk, each with and without the no-replace call.
INSTANTIATE_TEST_SUITE_P(Places, RenameRunTest,
                         testing::Values(RunPlace{true, false}, RunPlace{false, false}, RunPlace{true, true},
                                         RunPlace{false, true}),
                         placeName);

// A small vfat image on a loop device, where the test can make one.
class RenameVfatTest : public RenameFixture {
protected:
    void SetUp() override
    {
        RenameFixture::SetUp();
        // A vfat image needs root to mount and mkfs.vfat to format; without either the test is
        // skipped.
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {"/usr/sbin", "/sbin"}).isEmpty())
            GTEST_SKIP() << "a vfat image needs root and mkfs.vfat";
        ASSERT_TRUE(work.isValid());
        const QString image = work.path() + QStringLiteral("/fat.img");
        mountPoint = work.path() + QStringLiteral("/mnt");
        ::mkdir(mountPoint.toUtf8().constData(), 0755);
        // The first failing command ends the chain and skips the test; mounted stays false, so
        // TearDown does not unmount.
        if (QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("8M"), image}) != 0
            || QProcess::execute(QStringLiteral("/usr/sbin/mkfs.vfat"), {image}) != 0
            || QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image,
                                                            mountPoint}) != 0)
            GTEST_SKIP() << "this machine cannot mount a vfat image (no loop device or no vfat in its kernel)";
        mounted = true;
    }
    void TearDown() override
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {mountPoint});
        RenameFixture::TearDown();
    }

    // The image and mount point live inside this folder, which is removed after TearDown has
    // unmounted.
    QTemporaryDir work{QStringLiteral("/tmp/zentrovo-vfat-XXXXXX")};
    QString mountPoint;
    bool mounted = false;
};

TEST_F(RenameVfatTest, CaseOnlyRenameWorksAndAColonFailsUntouched)
{
    WriteFile(mountPoint + QStringLiteral("/photo.jpg"), "p");
    WriteFile(mountPoint + QStringLiteral("/other.jpg"), "o");
    TScanItem* photo = Selected(mountPoint, QStringLiteral("photo.jpg"), 1);
    TScanItem* other = Selected(mountPoint, QStringLiteral("other.jpg"), 1);
    Meta(other).Title = QStringLiteral("a:b");
    std::vector<RenameEntry> entries = BuildRenameEntries(GroupList());
    TNumberedNames numbered;
    // The replacement turns photo into PHOTO, a rename that differs only in case, on a file system
    // that ignores case.
    RenameEntryFile(entries[0], QStringLiteral("<f(\"photo\",\"PHOTO\")><e>"), false, numbered);
    // vfat refuses a colon in a name, so this rename fails and other.jpg stays.
    RenameEntryFile(entries[1], QStringLiteral("<mTI><e>"), false, numbered);
    EXPECT_EQ(entries[0].Status, kRenameDone);
    EXPECT_EQ(*photo->Name, QStringLiteral("PHOTO.jpg"));
    const auto files = census(mountPoint);
    EXPECT_EQ(files.count("PHOTO.jpg"), 1u);
    EXPECT_EQ(files.count("photo.jpg"), 0u);
    EXPECT_EQ(entries[1].Status, kRenameFailed);
    EXPECT_EQ(files.count("other.jpg"), 1u);
    // Exactly two entries: the case-only rename left neither the old name nor any other file
    // behind.
    EXPECT_EQ(files.size(), 2u);
}

} // namespace
