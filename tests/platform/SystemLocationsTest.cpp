#include "platform/SystemLocations.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The test is a text test: a home below /home need not exist on the disk.
TEST(SystemLocations, TableFromTheEnvironment)
{
    zt::test::TempHome guard; // restores the environment afterwards
    ::setenv("HOME", "/home/zt-user", 1);
    ::setenv("TMPDIR", "/home/zt-user/tmp", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("XDG_CACHE_HOME", "/home/zt-user/cache", 1);
    const platform::SystemLocationFolders folders = platform::systemLocationFoldersFromEnvironment();

    const QString gvfs = QStringLiteral("/run/user/%1/gvfs/smb-share:server=nas,share=photos/a.jpg").arg(::getuid());
    const struct {
        QString path;
        bool system;
    } cases[] = {
        {"/home/other/Pictures/a.jpg", true}, // another user's home
        {"/home", true},                      // the folder of all homes
        {"/home/zt-user2/a.jpg", true},       // a name that only begins like ours
        {"/home/zt-user", false},
        {"/home/zt-user/Documents/a.jpg", false},
        {"/home/zt-user/tmp/a.jpg", false},
        {"/home/zt-user/.config/app/x", true},
        {"/home/zt-user/.local/share/app", true},
        {"/home/zt-user/cache/x", true},
        {"/home/zt-user/.cache/x", false}, // XDG_CACHE_HOME moved it
        {"/usr/share/pixmaps/a.png", true},
        {"/lib64/ld.so", true},
        {"/etc", true},
        {"/var/lib/x", true},
        {"/var/tmp/x", false},
        {"/tmp/x", false},
        {"/run/lock/x", true},
        {gvfs, false}, // a mounted share is the user's
        {"/media/usb/a.jpg", false},
        {"/mnt/data/a.jpg", false},
        {"/srv/a.jpg", false},
        {"/USR/x", false}, // paths keep their case
        {"/root/a.jpg", ::geteuid() != 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::isSystemLocationIn(folders, c.path), c.system) << c.path.toStdString();
}

// The process-wide table is made once, even when threads ask together.
TEST(SystemLocations, ProcessWideAnswerFromManyThreads)
{
    const platform::SystemLocationFolders folders = platform::systemLocationFoldersFromEnvironment();
    const QStringList paths = {"/usr/bin", "/home/other/x", "/tmp/x", "/var/log", "/srv"};
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                for (const QString& path : paths) {
                    if (platform::isSystemLocation(path) != platform::isSystemLocationIn(folders, path))
                        ++mismatches;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
