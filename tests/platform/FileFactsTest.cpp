/*
 * Checks how readFileFacts describes a path in Windows terms: times counted in 100 ns units,
 * attribute bits for hidden, read-only, folder and link, and distinct codes for a missing name and
 * a missing folder. Also covers the time conversions both ways and the errno table.
 */
#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "platform/WinErrors.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An ASSERT failure here returns only from this helper; the calling test carries on.
void writeFile(const QString& path, const QByteArray& data, mode_t mode = 0644)
{
    const int fd = ::open(platform::nameToBytes(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
    ::close(fd);
}

TEST(FileFacts, FileTimeConversion)
{
    // One second adds 10,000,000 to the count for second 0, and 500 ns adds 5, so the unit is 100
    // ns.
    EXPECT_EQ(platform::fileTimeFromUnix(0, 0), 116444736000000000ULL);
    EXPECT_EQ(platform::fileTimeFromUnix(1, 500), 116444736010000005ULL);
    int64_t s = 0;
    uint32_t ns = 0;
    platform::unixFromFileTime(116444736010000005ULL, s, ns);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(ns, 500u);
    // Second 0 maps to 11644473600 times 10,000,000, so one second before -11644473600 falls below
    // zero and is clamped to 0.
    EXPECT_EQ(platform::fileTimeFromUnix(-11644473601LL, 0), 0u) << "before 1601 clamps to zero";
}

TEST(FileFacts, RegularFileHiddenReadOnlyAndTimes)
{
    zt::test::TempHome home;
    // The leading dot gives kAttrHidden and mode 0444 gives kAttrReadOnly; exactly those two bits
    // are expected below.
    const QString path = home.path() + "/.hidden";
    writeFile(path, "12345", 0444);
    // utimensat takes the access time first and the write time second.
    struct timespec times[2] = {{1000000000, 0}, {1500000000, 123456700}};
    ASSERT_EQ(::utimensat(AT_FDCWD, platform::nameToBytes(path).constData(), times, 0), 0);

    platform::FileFacts facts;
    ASSERT_EQ(platform::readFileFacts(path, facts), 0u);
    EXPECT_EQ(facts.size, 5);
    EXPECT_TRUE(facts.isRegular);
    EXPECT_EQ(facts.attributes, uint32_t(platform::kAttrReadOnly | platform::kAttrHidden));
    EXPECT_EQ(facts.lastWriteTime, platform::fileTimeFromUnix(1500000000, 123456700));
    EXPECT_EQ(facts.lastAccessTime, platform::fileTimeFromUnix(1000000000, 0));
    EXPECT_NE(facts.creationTime, 0u);
    EXPECT_EQ(facts.linkCount, 1u);
    EXPECT_NE(facts.inode, 0u);
}

TEST(FileFacts, DirectoryAndSymlinkAttributes)
{
    zt::test::TempHome home;
    const QString target = home.path() + "/target";
    writeFile(target, "x");
    const QString link = home.path() + "/link";
    ASSERT_EQ(::symlink("target", platform::nameToBytes(link).constData()), 0);

    platform::FileFacts facts;
    // By default the link itself is described, with the reparse-point bit set.
    ASSERT_EQ(platform::readFileFacts(link, facts), 0u);
    EXPECT_TRUE(facts.isSymlink);
    EXPECT_TRUE(facts.attributes & platform::kAttrReparsePoint);

    // With the third argument true, the link is followed to its regular target, which lacks that
    // bit.
    ASSERT_EQ(platform::readFileFacts(link, facts, true), 0u);
    EXPECT_TRUE(facts.isRegular);
    EXPECT_FALSE(facts.attributes & platform::kAttrReparsePoint);

    ASSERT_EQ(platform::readFileFacts(home.path(), facts), 0u);
    EXPECT_EQ(facts.attributes, uint32_t(platform::kAttrDirectory));
}

TEST(FileFacts, MissingEntriesGiveWindowsCodes)
{
    zt::test::TempHome home;
    platform::FileFacts facts;
    EXPECT_EQ(platform::readFileFacts(home.path() + "/missing", facts), uint32_t(platform::kErrorFileNotFound));
    // A missing last name gives file-not-found, while a missing folder on the way gives
    // path-not-found.
    EXPECT_EQ(platform::readFileFacts(home.path() + "/missing/deeper", facts), uint32_t(platform::kErrorPathNotFound));
}

TEST(WinErrors, ErrnoTable)
{
    using platform::ErrnoContext;
    // Each case pairs an errno and the context of the failing call with a code. EPERM and EEXIST
    // map to different codes depending on the context.
    struct Case {
        int err;
        ErrnoContext context;
        uint32_t code;
    } const cases[] = {
        {ENOTDIR, ErrnoContext::General, 3},
        {EACCES, ErrnoContext::General, 5},
        {EROFS, ErrnoContext::General, 5},
        {EPERM, ErrnoContext::General, 5},
        {EPERM, ErrnoContext::SymbolicLink, 1314},
        {EBUSY, ErrnoContext::General, 32},
        {EWOULDBLOCK, ErrnoContext::General, 32},
        {EEXIST, ErrnoContext::CreateFile, 80},
        {EEXIST, ErrnoContext::CreateFolder, 183},
        {EEXIST, ErrnoContext::MoveOrRename, 183},
        {ENOSPC, ErrnoContext::General, 112},
        {EDQUOT, ErrnoContext::General, 112},
        {ELOOP, ErrnoContext::General, 1921},
        {ENAMETOOLONG, ErrnoContext::General, 206},
        {ENOMEM, ErrnoContext::General, 14},
        {EXDEV, ErrnoContext::HardLink, 17},
        {EIO, ErrnoContext::General, 0xE000u + EIO},
    };
    // EIO comes back as 0xE000 plus its errno rather than as a code from the table.
    for (const auto& c : cases)
        EXPECT_EQ(platform::winErrorFromErrno(c.err, c.context), c.code) << "errno " << c.err;
    EXPECT_EQ(platform::winErrorFromErrno(EINVAL, ErrnoContext::General, "bad"), 123u);
    EXPECT_EQ(platform::winErrorFromErrno(EINVAL), 87u);
    EXPECT_EQ(platform::errnoText(ENOENT), QStringLiteral("No such file or directory"));
}

} // namespace
