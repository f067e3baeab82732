#include "platform/InstanceLock.h"
#include "platform/WinErrors.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <barrier>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Outcome = platform::InstanceLock::Outcome;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Whatever was left at the lock's name by a run that ended, by another
// program or by someone else means nothing unless a running holder keeps it:
// the lock is taken, the name then holds a plain file of the holder's own,
// nothing outside is written, and the name goes with the holder.
TEST(InstanceLock, WhatNoRunningHolderKeepsIsTakenOver)
{
    const QByteArray precious("the user's own words\n");
    struct Case {
        const char* what;
        std::function<void(const QString& lock, const QString& outside)> make;
    };
    const Case cases[] = {
        {"nothing there", [](const QString&, const QString&) {}},
        {"an empty file", [](const QString& lock, const QString&) { writeAll(lock, {}); }},
        {"junk", [](const QString& lock, const QString&) { writeAll(lock, QByteArray("\xff\x00junk\n", 7)); }},
        {"the pid of a run that ended", [](const QString& lock, const QString&) { writeAll(lock, "4194303\n"); }},
        {"a file shut to everyone",
         [](const QString& lock, const QString&) {
             writeAll(lock, "x");
             ASSERT_EQ(::chmod(qPrintable(lock), 0), 0);
         }},
        {"a file a holder that died kept",
         [](const QString& lock, const QString&) {
             // What the kernel does for a holder that ends: its descriptor
             // goes, the file stays.
             const int fd = ::open(qPrintable(lock), O_RDWR | O_CREAT, 0600);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::flock(fd, LOCK_EX), 0);
             ::close(fd);
         }},
        {"a link to a file elsewhere",
         [](const QString& lock, const QString& outside) { ASSERT_TRUE(QFile::link(outside, lock)); }},
        {"a link to nothing",
         [](const QString& lock, const QString& outside) {
             ASSERT_TRUE(QFile::link(outside + QStringLiteral(".new"), lock));
         }},
        {"a FIFO", [](const QString& lock, const QString&) { ASSERT_EQ(::mkfifo(qPrintable(lock), 0600), 0); }},
        // The user's own file, linked there: its words must stay.
        {"a hard link to a file elsewhere",
         [](const QString& lock, const QString& outside) {
             ASSERT_EQ(::link(qPrintable(outside), qPrintable(lock)), 0);
         }},
        // Only a test run as root can give a file away; otherwise the row
        // is a file of our own left behind.
        {"a file of another user",
         [](const QString& lock, const QString&) {
             writeAll(lock, "7\n");
             [[maybe_unused]] const int given = ::chown(qPrintable(lock), 65534, 65534);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt::test::TempHome home;
        const QString lock = home.path() + QStringLiteral("/run/Test.lock");
        const QString outside = home.path() + QStringLiteral("/precious.txt");
        ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/run")));
        writeAll(outside, precious);
        c.make(lock, outside);
        {
            platform::InstanceLock held;
            ASSERT_EQ(held.take(lock), Outcome::Held) << platform::errnoText(held.error()).toStdString();
            const QFileInfo made(lock);
            EXPECT_TRUE(made.isFile() && !made.isSymLink());
            EXPECT_EQ(readAll(lock), QByteArray::number(qint64(::getpid())) + '\n');
            struct stat lockFile {};
            struct stat outsideFile {};
            ASSERT_EQ(::lstat(qPrintable(lock), &lockFile), 0);
            ASSERT_EQ(::stat(qPrintable(outside), &outsideFile), 0);
            EXPECT_EQ(lockFile.st_nlink, 1u) << "a file with no other name";
            EXPECT_EQ(lockFile.st_uid, ::geteuid());
            EXPECT_NE(lockFile.st_ino, outsideFile.st_ino);
            platform::InstanceLock other;
            EXPECT_EQ(other.take(lock), Outcome::HeldByAnother);
        }
        EXPECT_FALSE(QFileInfo(lock).exists() || QFileInfo(lock).isSymLink()) << "the name goes with its holder";
        EXPECT_EQ(readAll(outside), precious);
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral(".new")));
    }
}

// A file a running holder keeps means another instance runs, whatever else
// is true of it: it is met, never replaced, and the holder keeps its name.
TEST(InstanceLock, ALockARunningHolderKeepsIsMetWhateverItsFile)
{
    struct Case {
        const char* what;
        std::function<void(const QString& lock, const QString& elsewhere)> change;
    };
    const Case cases[] = {
        {"as it was made", [](const QString&, const QString&) {}},
        {"given a second name",
         [](const QString& lock, const QString& elsewhere) {
             ASSERT_EQ(::link(qPrintable(lock), qPrintable(elsewhere)), 0);
         }},
        // Only a test run as root can give the file away.
        {"given to another user",
         [](const QString& lock, const QString&) {
             [[maybe_unused]] const int given = ::chown(qPrintable(lock), 65534, 65534);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt::test::TempHome home;
        const QString lock = home.path() + QStringLiteral("/run/Test.lock");
        ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/run")));
        platform::InstanceLock holder;
        ASSERT_EQ(holder.take(lock), Outcome::Held);
        struct stat before {};
        ASSERT_EQ(::lstat(qPrintable(lock), &before), 0);
        c.change(lock, home.path() + QStringLiteral("/elsewhere"));
        platform::InstanceLock other;
        EXPECT_EQ(other.take(lock), Outcome::HeldByAnother);
        struct stat after {};
        ASSERT_EQ(::lstat(qPrintable(lock), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the holder's file still has the name";
        EXPECT_EQ(readAll(lock), QByteArray::number(qint64(::getpid())) + '\n');
    }
}

// Starts that meet something to remove at the name at the same moment: one
// removing it must never remove the lock another has just made and taken,
// so exactly one of them holds the lock. Each start is a thread of its own;
// flock locks of separate opens exclude each other within one process too.
TEST(InstanceLock, StartsRacingOverAnEntryToReplaceLetOnlyOneHold)
{
    constexpr int kStarts = 8;
    constexpr int kRounds = 40;
    zt::test::TempHome home;
    const QString lock = home.path() + QStringLiteral("/run/Test.lock");
    const QString outside = home.path() + QStringLiteral("/precious.txt");
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/run")));
    writeAll(outside, "the user's own words\n");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(lock);
        if (round % 2 == 0)
            ASSERT_TRUE(QFile::link(outside, lock));
        else
            ASSERT_EQ(::link(qPrintable(outside), qPrintable(lock)), 0);
        std::vector<std::unique_ptr<platform::InstanceLock>> locks;
        for (int i = 0; i < kStarts; ++i)
            locks.push_back(std::make_unique<platform::InstanceLock>());
        std::vector<Outcome> outcomes(kStarts, Outcome::Failed);
        std::barrier together(kStarts);
        std::vector<std::thread> starts;
        for (int i = 0; i < kStarts; ++i)
            starts.emplace_back([&, i] {
                together.arrive_and_wait();
                outcomes[size_t(i)] = locks[size_t(i)]->take(lock);
            });
        for (std::thread& start : starts)
            start.join();
        EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Outcome::Held), 1);
        EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Outcome::HeldByAnother), kStarts - 1);
        EXPECT_EQ(readAll(outside), "the user's own words\n");
    }
}

// A folder at the name may hold anything: it is never removed, and the lock
// is not taken.
TEST(InstanceLock, AFolderAtTheNameIsLeftAlone)
{
    zt::test::TempHome home;
    const QString lock = home.path() + QStringLiteral("/run/Test.lock");
    ASSERT_TRUE(QDir().mkpath(lock + QStringLiteral("/kept")));
    platform::InstanceLock held;
    EXPECT_EQ(held.take(lock), Outcome::Failed);
    EXPECT_EQ(held.error(), EISDIR);
    EXPECT_FALSE(held.held());
    EXPECT_TRUE(QFileInfo(lock + QStringLiteral("/kept")).isDir());
}

} // namespace
