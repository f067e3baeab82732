// What the program's own start writes in its log about this machine and
// its libraries, run after run.

#include "ProgramRun.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace endtoend {
namespace {

const LogLine* lineStartingWith(const QList<LogLine>& lines, const QString& prefix)
{
    const qsizetype at = IndexOfPrefix(lines, prefix);
    return at >= 0 ? &lines[at] : nullptr;
}

// The computer report counts the starts; the package step says whether the
// HEIF library loads. A run that has nothing to search is enough.
TEST(StartUpLog, CountsTheStartsAndChecksTheHeifLibrary)
{
    zt::test::TempHome home;
    const ProgramHome program;
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        program.ForgetLog();
        const Outcome run = program.Run({QStringLiteral("Profile=Nowhere"), QStringLiteral("AutoStart=yes"),
                                         QStringLiteral("AutoClose=yes")},
                                        Display::Offscreen);
        ASSERT_GE(run.ExitCode, 0) << run.StandardError.toStdString();
        const QList<LogLine> lines = program.LogLines();

        const LogLine* computer = lineStartingWith(lines, QStringLiteral("Computer"));
        ASSERT_NE(computer, nullptr);
        for (const QString& counter : {QStringLiteral("Num Starts:%1\r\n").arg(start),
                                       QStringLiteral("Num appli crash:0\r\n"),
                                       QStringLiteral("Num thread crash:0\r\n")})
            EXPECT_TRUE(computer->Record.contains(counter)) << counter.toStdString() << computer->Record.toStdString();

        const LogLine* heif = lineStartingWith(lines, QStringLiteral("HEIF library check"));
        ASSERT_NE(heif, nullptr);
        EXPECT_FALSE(heif->Description.contains(QStringLiteral("not available"))) << heif->Description.toStdString();
    }
}

} // namespace
} // namespace endtoend
