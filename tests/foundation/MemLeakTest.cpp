/*
 * Checks that a tracker with tracking off gives the same report with or without a global logger,
 * and that the report never reaches the log file.
 */
#include "foundation/MemLeak.h"

#include "foundation/Logs.h"
#include "LogReadBack.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(MemLeak, ReportsTrackingOffWithOrWithoutALogger)
{
    TMemLeak tracker;
    ASSERT_EQ(gLogs.load(), nullptr);
    EXPECT_EQ(tracker.Dump(false), QStringLiteral("Memory Leak OFF"));
    EXPECT_EQ(tracker.Dump(true), QStringLiteral("Memory Leak OFF")) << "before the logger exists";

    // The report is a Debug record, which no level index lets through.
    QTemporaryDir dir;
    TLogs logs(3, false, dir.path());
    gLogs.store(&logs);
    EXPECT_EQ(tracker.Dump(true), QStringLiteral("Memory Leak OFF"));
    EXPECT_EQ(tracker.Dump(false), QStringLiteral("Memory Leak OFF"));
    // The global logger is cleared before the file is read, so any test that follows starts with
    // none, which the assertion at the top of this test requires.
    gLogs.store(nullptr);
    QFile file(dir.path() + QStringLiteral("/Logs.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto text = logtest::logText(file.readAll());
    ASSERT_TRUE(text.has_value());
    EXPECT_FALSE(text->contains(QStringLiteral("MEMORY LEAK"))) << text->toStdString();
}

} // namespace
