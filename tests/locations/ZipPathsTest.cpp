/*
 * Checks the small helpers around archives. GetArchiveKind classifies a path by the extension of
 * its last name. SplitInnerPath splits an inner path at its last slash. IsInnerPathSafe decides
 * whether an inner path stays inside the extraction folder. ExtractionSlotCount gives the number
 * of concurrent extractions for a core count. IsLocalCopyCurrent decides whether an extracted copy
 * may be served again.
 */
#include "locations/ZipArchiveKind.h"
#include "locations/ZipEntryPath.h"
#include "locations/ZipExtractLimit.h"
#include "locations/ZipLocalCopy.h"
#include "support/FileTree.h"
#include "support/TempHome.h"
#include "sysinfo/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

TEST(ZipArchiveKind, WholeExtensionsOfTheLastName)
{
    // Case is ignored ("a.ZIP", "h.Cbz"). The whole extension counts: "tar.gz" is unalterable
    // while "tar" alone is alterable, and "d.z" is no archive though "c.lzma" is. Only the last
    // name is looked at, so a folder named .zip, a trailing slash or a trailing "|" all give
    // kNotAnArchive.
    const std::pair<const char*, int32_t> cases[] = {
        {"a.ZIP", kAlterableArchive},
        {"/x/b.tar.gz", kUnalterableArchive},
        {"c.lzma", kUnalterableArchive},
        {"d.z", kNotAnArchive},
        {"e.tar", kAlterableArchive},
        {"f.ar", kUnalterableArchive},
        {"/x/folder.zip/file", kNotAnArchive},
        {"noextension", kNotAnArchive},
        {"/x.7z/", kNotAnArchive},
        {"g.7z|", kNotAnArchive}, // "|" is a valid character of a Linux name
        {"h.Cbz", kAlterableArchive},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(GetArchiveKind(QString::fromUtf8(path)), kind) << path;
}

TEST(ZipEntryPath, SplitsAtTheLastSlash)
{
    QString folder, name;
    SplitInnerPath("photos/2019/a.jpg", folder, name);
    EXPECT_EQ(folder, "photos/2019");
    EXPECT_EQ(name, "a.jpg");
    SplitInnerPath("a.jpg", folder, name);
    EXPECT_EQ(folder, "");
    EXPECT_EQ(name, "a.jpg");
    // On Linux "\" and ":" are characters of a name.
    SplitInnerPath("a\\b:c.jpg", folder, name);
    EXPECT_EQ(name, "a\\b:c.jpg");
}

TEST(ZipEntryPath, PathsThatCouldLeaveTheExtractionFolder)
{
    // Relative paths pass as long as ".." never climbs above the start: "a/../b.jpg" stays inside,
    // "a/../../x" leaves. Absolute paths, empty paths and paths whose last part is ".", ".." or
    // empty name no file inside the folder and are refused.
    const std::pair<const char*, bool> cases[] = {
        {"a.jpg", true},
        {"photos/2019/a.jpg", true},
        {"a/../b.jpg", true},
        {"./a.jpg", true},
        {"../x", false},
        {"a/../../x", false},
        {"/etc/x", false},
        {"a/..", false},
        {"a/.", false},
        {"a/", false},
        {"", false},
        {"..", false},
    };
    for (const auto& [path, safe] : cases)
        EXPECT_EQ(IsInnerPathSafe(QString::fromUtf8(path)), safe) << path;
    // A NUL inside the path is refused as well.
    EXPECT_FALSE(IsInnerPathSafe(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}

TEST(ZipExtractLimit, CoresLessOneFromOneToTwelve)
{
    // The count is cores minus one, clamped to 1..12: 0, 1 and 2 give 1, 8 gives 7, and 13 and 64
    // give 12.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {8, 7}, {13, 12}, {64, 12}};
    for (const auto& [cores, count] : cases)
        EXPECT_EQ(ExtractionSlotCount(cores), count) << cores;
}

TEST(ZipLocalCopy, ServesAgainOnlyWhileNotOlderThanItsArchive)
{
    zt::test::TempHome home;
    const QString archive = home.path() + "/a.zip";
    const QString copy = home.path() + "/copy.jpg";
    zt::test::makeFile(archive);
    zt::test::makeFile(copy);
    zt::test::setWriteTime(archive, 1000000);
    // With the archive written at 1000000, a copy at the same time or later is current, while one
    // second older is stale.
    const std::pair<time_t, bool> cases[] = {{1000001, true}, {1000000, true}, {999999, false}};
    for (const auto& [copyTime, current] : cases) {
        zt::test::setWriteTime(copy, copyTime);
        EXPECT_EQ(IsLocalCopyCurrent(copy, archive), current) << copyTime;
    }
    zt::test::makeLink(copy, home.path() + "/link.jpg");
    // A link is refused even when it points at a copy that is current. A copy that does not exist
    // is never current.
    EXPECT_FALSE(IsLocalCopyCurrent(home.path() + "/link.jpg", archive)) << "a link is no copy";
    EXPECT_FALSE(IsLocalCopyCurrent(home.path() + "/none.jpg", archive));
}

} // namespace
