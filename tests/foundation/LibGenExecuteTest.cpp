#include "foundation/LibGenExecute.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QThread>

namespace {

using namespace zt::test;

TEST(LibGenExecute, WaitingGivesTheRealExitCode)
{
    EXPECT_EQ(ExecuteHidden("/bin/sh", {"-c", "exit 7"}, true), 7);
    EXPECT_EQ(ExecuteHidden("/bin/sh", {"-c", "exit 0"}, true), 0);
    EXPECT_EQ(ExecuteHidden("sh", {"-c", "exit 3"}, true), 3) << "a bare name is found along the PATH";
}

// A program that never ran must not pass for one that ended well.
TEST(LibGenExecute, AFailedStartIsMinusOne)
{
    TempHome home;
    makeFile(home.path() + "/not-a-program", "just text", 0644);
    makeFile(home.path() + "/no-interpreter", "#!/no/such/interpreter\n", 0755);
    for (bool wait : {true, false}) {
        EXPECT_EQ(ExecuteHidden(home.path() + "/missing", {}, wait), -1);
        EXPECT_EQ(ExecuteHidden(home.path() + "/not-a-program", {}, wait), -1);
        EXPECT_EQ(ExecuteHidden(home.path() + "/no-interpreter", {}, wait), -1);
        EXPECT_EQ(ExecuteHidden("zentrovo-no-such-program", {}, wait), -1);
        EXPECT_EQ(ExecuteHidden("", {}, wait), -1);
    }
}

// The child waits for a go the test gives only once the call has returned.
TEST(LibGenExecute, WithoutWaitingAnswersZeroOnceStarted)
{
    TempHome home;
    const QString go = home.path() + "/go";
    const QString done = home.path() + "/done";
    // No time limit of the test's own, so a slow machine never changes the
    // outcome: a call that waits for the child hangs until the test's time
    // limit reports it. The child gives up only after that limit.
    const char* script = "i=0; while [ ! -e \"$1\" ] && [ $i -lt 12000 ]; do sleep 0.05; i=$((i+1)); done;"
                         " [ -e \"$1\" ] && : > \"$2\"; exit 9";
    EXPECT_EQ(ExecuteHidden("/bin/sh", {"-c", script, "sh", go, done}, false), 0);
    makeFile(go);
    while (!entryExists(done))
        QThread::msleep(25);
}

} // namespace
