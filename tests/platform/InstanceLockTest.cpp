#include "platform/InstanceLock.h"
#include "platform/WinErrors.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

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
            platform::InstanceLock other;
            EXPECT_EQ(other.take(lock), Outcome::HeldByAnother);
        }
        EXPECT_FALSE(QFileInfo(lock).exists() || QFileInfo(lock).isSymLink()) << "the name goes with its holder";
        EXPECT_EQ(readAll(outside), precious);
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral(".new")));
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
