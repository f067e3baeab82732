/*
 * Tests platform::copyFileOver, which copies a source file's whole content to a target path and
 * returns 0 or an error code. The first test writes over an existing longer file and also to a new
 * name. The second puts a link at the target. The third checks four failing calls and their codes.
 * Each test works in its own subfolder of a temporary home, so treeOf can show that nothing else
 * was left behind.
 */
#include "platform/FileOverwrite.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using namespace zt::test;

// Creates its folder when constructed, so treeOf on it lists only the entries the test itself
// made.
struct WorkFolder {
    explicit WorkFolder(const QString& p) : folder(p) { makeFolder(p); }
    QString path() const { return folder; }
    QString folder;
};

TEST(FileOverwrite, ReplacesTheTargetWithTheWholeCopy)
{
    TempHome temp;
    const WorkFolder home{temp.path() + "/work"};
    makeFile(home.path() + "/source", "new");
    // The target is longer than the source: 14 bytes against 3. Reading back exactly "new" shows
    // that none of the old tail was kept.
    makeFile(home.path() + "/target", "old and longer");
    EXPECT_EQ(platform::copyFileOver(home.path() + "/source", home.path() + "/target"), 0u);
    EXPECT_EQ(readFile(home.path() + "/target"), "new");
    EXPECT_EQ(platform::copyFileOver(home.path() + "/source", home.path() + "/fresh"), 0u);
    EXPECT_EQ(readFile(home.path() + "/fresh"), "new");
    // The whole listing is compared, so any extra entry the copy made along the way would fail
    // here.
    EXPECT_EQ(treeOf(home.path()), QStringList({"fresh", "source", "target"})) << "no staging file is left";
}

// A link in the target's place is replaced itself; what it pointed to stays.
TEST(FileOverwrite, ALinkTargetIsReplacedNotFollowed)
{
    TempHome temp;
    const WorkFolder home{temp.path() + "/work"};
    makeFile(home.path() + "/source", "new");
    makeFile(home.path() + "/precious", "keep");
    makeLink(home.path() + "/precious", home.path() + "/link");
    EXPECT_EQ(platform::copyFileOver(home.path() + "/source", home.path() + "/link"), 0u);
    // The file the link pointed to still reads "keep", so the copy replaced the link's own entry
    // rather than writing through it.
    EXPECT_EQ(readFile(home.path() + "/precious"), "keep");
    EXPECT_EQ(readFile(home.path() + "/link"), "new");
}

TEST(FileOverwrite, Failures)
{
    TempHome temp;
    const WorkFolder home{temp.path() + "/work"};
    makeFile(home.path() + "/source", "new");
    makeFolder(home.path() + "/folder");
    EXPECT_EQ(platform::copyFileOver(home.path() + "/source", home.path() + "/folder"),
              uint32_t(platform::kErrorAccessDenied));
    EXPECT_EQ(platform::copyFileOver(home.path() + "/folder", home.path() + "/x"), uint32_t(platform::kErrorAccessDenied));
    EXPECT_EQ(platform::copyFileOver(home.path() + "/source", home.path() + "/no/x"),
              uint32_t(platform::kErrorPathNotFound));
    EXPECT_EQ(platform::copyFileOver(home.path() + "/missing", home.path() + "/x"),
              uint32_t(platform::kErrorFileNotFound));
    // After all four failures only the test's own two entries remain: no partial "x" and no "no"
    // folder were created.
    EXPECT_EQ(treeOf(home.path()), QStringList({"folder", "source"}));
}

} // namespace
