/*
 * Checks the path text helpers: picking a free ' (n)' name beside a taken one, cutting a path back
 * by levels, taking the part after a counted separator, finding a path's root and last name,
 * telling whether one path holds another, and joining parts with a single separator. Only
 * UniqueFileName looks at the disk, inside a throwaway home folder; the other helpers work on
 * strings alone.
 */
#include "foundation/LibGenPathTexts.h"
#include "platform/FileNames.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

// Creates an empty file. A failed ASSERT here ends only this helper, not the test that calls it.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Any existing entry is taken: a file, a folder, even a dangling link, since
// a move or rename never replaces one.
TEST(LibGenPathTexts, UniqueFileNameSkipsEveryTakenEntry)
{
    zt::test::TempHome home;
    const QString x = home.path() + "/x";
    ASSERT_TRUE(QDir().mkpath(x));
    // The number starts at 2 and goes before the extension; the second argument picks between the
    // full path and the bare name.
    EXPECT_EQ(UniqueFileName(x + "/a.jpg", true), x + "/a (2).jpg");
    EXPECT_EQ(UniqueFileName(x + "/a.jpg", false), "a (2).jpg");

    touch(x + "/a (2).jpg");
    ASSERT_TRUE(QDir().mkpath(x + "/a (3).jpg"));
    // The dangling link counts as taken, so the number climbs past 2, 3 and 4 to 5.
    ASSERT_EQ(::symlink("nowhere", platform::nameToBytes(x + "/a (4).jpg").constData()), 0);
    EXPECT_EQ(UniqueFileName(x + "/a.jpg", true), x + "/a (5).jpg");

    EXPECT_EQ(UniqueFileName(x + "/a", true), x + "/a (2)");
    // Only the last dot starts the extension, so 'a.tar.gz' becomes 'a.tar (2).gz'. A dot in a
    // folder name, as in 'x.d', does not count as an extension.
    EXPECT_EQ(UniqueFileName(x + "/a.tar.gz", false), "a.tar (2).gz");
    EXPECT_EQ(UniqueFileName(x + "/.profile", false), ".profile (2)") << "a hidden name stays hidden";
    EXPECT_EQ(UniqueFileName(home.path() + "/x.d/a", true), home.path() + "/x.d/a (2)");
}

TEST(LibGenPathTexts, ParentPathLevels)
{
    // Each level drops one trailing name, so '/a/b/c' less two levels is '/a'. Going past the
    // root, or cutting a path with no separator, gives an empty result.
    EXPECT_EQ(ParentPathLevels("/a/b/c", 2), "/a");
    EXPECT_EQ(ParentPathLevels("/a/b/c", 0), "/a/b/c");
    EXPECT_EQ(ParentPathLevels("/a", 1), "/");
    EXPECT_EQ(ParentPathLevels("/a", 2), "");
    EXPECT_EQ(ParentPathLevels("abc", 1), "");
}

TEST(LibGenPathTexts, CountingSeparators)
{
    // Counted from the end, the last 2 names of '/a/b/c' are 'b/c'. A count of 0, or one larger
    // than the path holds, returns the whole path.
    EXPECT_EQ(PathTailAfterBackslash("/a/b/c", 2), "b/c");
    EXPECT_EQ(PathTailAfterBackslash("/a/b/c", 3), "/a/b/c") << "the separator is the first character";
    EXPECT_EQ(PathTailAfterBackslash("/a", 1), "/a");
    EXPECT_EQ(PathTailAfterBackslash("a/b", 5), "a/b");
    EXPECT_EQ(PathTailAfterBackslash("a/b", 0), "a/b");

    // Here separators are counted from the start: after the 2nd one in '/a/b/c' comes 'b/c'. A
    // count past the last separator gives empty, and 0 gives the whole path.
    EXPECT_EQ(PathAfterNthBackslash("/a/b/c", 2), "b/c");
    EXPECT_EQ(PathAfterNthBackslash("/a/b/c", 4), "");
    EXPECT_EQ(PathAfterNthBackslash("/a/b/c", 0), "/a/b/c");
    EXPECT_EQ(PathAfterNthBackslash("#Phone/DCIM/a.jpg", 1), "DCIM/a.jpg");
}

TEST(LibGenPathTexts, PathRootAndLastName)
{
    // A '//' server path has the server as its root, a '#' device path its first name, an absolute
    // path '/', and a relative path no root at all.
    EXPECT_EQ(PathRoot("//server/share/a"), "//server");
    EXPECT_EQ(PathRoot("//server"), "//server");
    EXPECT_EQ(PathRoot("#Phone/DCIM"), "#Phone");
    EXPECT_EQ(PathRoot("/home/a"), "/");
    EXPECT_EQ(PathRoot("relative/a"), "");

    EXPECT_EQ(ExtractLastName("/a/b/"), "b");
    EXPECT_EQ(ExtractLastName("/a/b"), "b");
    EXPECT_EQ(ExtractLastName("/"), "/");
    EXPECT_EQ(ExtractLastName("abc"), "abc");
}

TEST(LibGenPathTexts, ComparePathNesting)
{
    // The result is -1 when the first path holds the second, 1 the other way round, 3 when both
    // name the same folder and 0 when they are unrelated. A trailing slash does not change the
    // folder, '/a' does not hold '/ab', and an empty path stands for the root.
    EXPECT_EQ(ComparePathNesting("/a", "/a/b"), -1);
    EXPECT_EQ(ComparePathNesting("/a/", "/a"), 3);
    EXPECT_EQ(ComparePathNesting("/a/b", "/a"), 1);
    EXPECT_EQ(ComparePathNesting("/ab", "/a/x"), 0);
    EXPECT_EQ(ComparePathNesting("/a", "/ab"), 0);
    EXPECT_EQ(ComparePathNesting("/A", "/a/b"), 0) << "paths keep their case";
    EXPECT_EQ(ComparePathNesting("/", "/a"), -1);
    EXPECT_EQ(ComparePathNesting("", "/"), 3);
}

TEST(LibGenPathTexts, Joins)
{
    // Exactly one slash joins the parts, whatever slashes they bring. An empty first part gives an
    // empty result, and an empty second part leaves the first as it is.
    EXPECT_EQ(JoinWithSlash("root/", "/x"), "root/x");
    EXPECT_EQ(JoinWithSlash("root", "x"), "root/x");
    EXPECT_EQ(JoinWithSlash("root/", "x"), "root/x");
    EXPECT_EQ(JoinWithSlash("", "x"), "");
    EXPECT_EQ(JoinWithSlash("root", ""), "root");
    EXPECT_EQ(JoinWithSlash("/", "home"), "/home") << "never doubled after the root";
    EXPECT_EQ(JoinWithSeparator("a", "b", u'\\'), "a\\b");
}

} // namespace
