#include "app/InitExe.h"
#include "app/LibSpec.h"
#include "foundation/Logs.h"
#include "foundation/LogReadBack.h"
#include "platform/Locations.h"
#include "support/TempHome.h"
#include "support/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <memory>

namespace {

// The working folder is computed once per run: one temporary home serves
// every test of this program.
class HomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { home = std::make_unique<zt::test::TempHome>(); }
    void TearDown() override { home.reset(); }
    std::unique_ptr<zt::test::TempHome> home;
};

HomeEnvironment* const environment =
    static_cast<HomeEnvironment*>(::testing::AddGlobalTestEnvironment(new HomeEnvironment));

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString logPath()
{
    return GetWorkingDir() + QStringLiteral("/Logs.dat");
}

QString zipPath()
{
    return GetWorkingDir() + QStringLiteral("/Logs.zip");
}

TEST(LibSpec, LocationsAreComputedOnceUnderTheHome)
{
    const QString working = GetWorkingDir();
    EXPECT_EQ(working, environment->home->path() + QStringLiteral("/.local/share/Zentrovo"));
    {
        zt::test::TempHome other;
        EXPECT_NE(platform::workingDir(), working);
        EXPECT_EQ(GetWorkingDir(), working) << "kept for the rest of the run";
    }
    EXPECT_EQ(GetRegistryKey(), QStringLiteral("Software\\Zentrovo"));
}

TEST(InitExe, LoggerLivesFromTheFirstStepToShutdown)
{
    using namespace std::chrono;
    const auto fileTimeNow = [] {
        return uint64_t(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100)
            + 116444736000000000ULL;
    };
    const uint64_t before = fileTimeNow();
    TAppContext app;
    EXPECT_GE(app.StartTime, before);
    EXPECT_LE(app.StartTime, fileTimeNow());

    PrepareLogsStep1(app);
    ASSERT_NE(gLogs.load(), nullptr);
    const auto records = logtest::scrambledRecords(readAll(logPath()));
    ASSERT_TRUE(records.has_value()) << "scrambled by default";
    ASSERT_EQ(records->size(), 2);
    const QString first = logtest::descOf(records->front());
    EXPECT_TRUE(first.startsWith(QStringLiteral("<Beginning of log> [LogLevel:2] [ZTV v13.004 SRC x64] Date (UTC): ")))
        << first.toStdString();
    EXPECT_TRUE(first.endsWith(QStringLiteral(" (%1)").arg(app.StartTime)));
    EXPECT_TRUE(records->at(1).contains(QStringLiteral("Desc: Memory\r\nDump: [\r\n")));

    ShutdownAppContext(app);
    EXPECT_EQ(gLogs.load(), nullptr);
    EXPECT_FALSE(QFile::exists(logPath()));
    const auto entries = zt::test::readZip(zipPath());
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    const auto archived = logtest::scrambledRecords(entries->front().data);
    ASSERT_TRUE(archived.has_value());
    EXPECT_EQ(logtest::descOf(archived->back()), QStringLiteral("<End of log>"));
}

TEST(InitExe, StartFileKeysReachTheLogger)
{
    TAppContext app;
    PrepareLogsStep1(app, TLogStartKeys{5, true});
    gLogs.load()->Log("Test", 1, "Fn", "warning", LOG_WARNING);
    gLogs.load()->Log("Test", 1, "Fn", "verbose", LOG_VERBOSE);
    const auto text = logtest::logText(readAll(logPath()));
    ShutdownAppContext(app);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral("Desc: <Beginning of log> [LogLevel:5] ["))) << "plain text";
    EXPECT_TRUE(text->contains(QStringLiteral("Desc: warning"))) << "an unknown index logs as index 2";
    EXPECT_FALSE(text->contains(QStringLiteral("Desc: verbose")));
}

TEST(InitExe, StepFailsWhenTheLogCannotBeMade)
{
    ASSERT_TRUE(QDir().mkpath(logPath())); // a folder where the log should be
    TAppContext app;
    EXPECT_THROW(PrepareLogsStep1(app), ExceptionEx);
    EXPECT_EQ(gLogs.load(), nullptr);
    ASSERT_TRUE(QDir(logPath()).removeRecursively());
}

} // namespace
