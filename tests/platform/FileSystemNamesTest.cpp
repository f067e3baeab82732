/*
 * Tests platform::refusesWindowsNameChars in two forms. One takes a numeric file-system type,
 * checked against a labelled table. The other takes a path and is asked about the test's temporary
 * folder on a Linux file system, a path not made yet, and an empty string.
 */
#include "platform/FileSystemNames.h"
#include "support/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(FileSystemNamesTest, OnlyFileSystemsMadeForWindowsRefuseItsCharacters)
{
    const struct {
        const char* what;
        int64_t type;
        bool refuses;
    } cases[] = {
        {"ext4", 0xEF53, false},
        {"tmpfs", 0x01021994, false},
        {"btrfs", 0x9123683E, false},
        {"xfs", 0x58465342, false},
        {"overlay", 0x794C7630, false},
        {"vfat", 0x4d44, true},
        {"exfat", 0x2011BAB0, true},
        {"ntfs", 0x5346544e, true},
        {"smb", 0x517B, true},
        {"cifs", 0xFF534D42, true},
        {"smb2", 0xFE534D42, true},
    };
    // The label is streamed on failure, so a wrong answer names the file-system type that gave it.
    for (const auto& c : cases)
        EXPECT_EQ(platform::refusesWindowsNameChars(c.type), c.refuses) << c.what;
}

TEST(FileSystemNamesTest, APathNotMadeYetIsAskedOfItsNearestFolder)
{
    zt::test::TempHome home;
    // The test folder lies on a Linux file system.
    EXPECT_FALSE(platform::refusesWindowsNameChars(home.path()));
    // The last component holds characters such as <, > and |, and none of its folders exist. The
    // answer is still false, as for the existing home folder.
    EXPECT_FALSE(platform::refusesWindowsNameChars(home.path() + QStringLiteral("/not/made/yet <a>|b.txt")));
    EXPECT_FALSE(platform::refusesWindowsNameChars(QString()));
}

} // namespace
