#include "platform/NetworkShares.h"
#include "platform/ShareMounts.h"

#include "support/SystemRoot.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A share is reached through its cifs mount, whatever the case of the
// server's name; a share without a mount, or a path of no share, is nowhere.
TEST(ShareMounts, SharesAreReachedThroughTheirMounts)
{
    zt::test::SystemTree system;
    system.write("/proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                         "2 1 0:40 / /mnt/photos rw - cifs //NAS/photos rw\n"
                                         "3 1 0:41 / /mnt/old rw - cifs //nas/music rw\n"
                                         "4 1 0:42 / /mnt/old rw - ext4 /dev/sdb1 rw\n"
                                         "5 1 0:43 / /mnt/with\\040blank rw - smb3 //nas/my\\040share rw\n");
    zt::test::SystemRoot root(system.path());
    const std::pair<const char*, const char*> cases[] = {
        {"//nas/photos", "/mnt/photos"},
        {"//nas/photos/2024/may", "/mnt/photos/2024/may"},
        {"//Nas/photos", "/mnt/photos"},
        {"//nas/Photos", ""},
        {"//nas/music", ""}, // its mount is covered
        {"//nas/my share/a", "/mnt/with blank/a"},
        {"//nas", ""},
        {"/mnt/photos", ""},
        {"//other/photos", ""},
    };
    for (const auto& [share, local] : cases)
        EXPECT_EQ(platform::shareLocalPath(QString::fromUtf8(share)), QString::fromUtf8(local)) << share;
}

TEST(ShareMounts, ShareUrlsAreEncoded)
{
    EXPECT_EQ(platform::shareUrl(QStringLiteral("nas"), QStringLiteral("my photos")),
              QStringLiteral("smb://nas/my%20photos"));
    EXPECT_EQ(platform::shareUrl(QStringLiteral("a b"), QStringLiteral("c/d")), QStringLiteral("smb://a%20b/c%2Fd"));
}

} // namespace
