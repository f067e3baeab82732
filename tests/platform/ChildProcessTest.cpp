#include "platform/ChildProcess.h"
#include "platform/FileNames.h"

#include <gtest/gtest.h>

namespace {

// Each argument arrives as it was given: no shell splits or expands it.
TEST(ChildProcess, ArgumentsArriveUnchanged)
{
    const QString tricky = "a b \"c\" $HOME * ; 'd' é";
    EXPECT_EQ(platform::runChildAndWait("/bin/sh", {"-c", "[ \"$1\" = \"$2\" ] && [ $# -eq 2 ]", "sh", tricky, tricky}),
              0);
    EXPECT_EQ(platform::runChildAndWait("/bin/sh", {"-c", "exit 255"}), 255);
}

TEST(ChildProcess, AChildThatNeverRanToItsEnd)
{
    EXPECT_EQ(platform::runChildAndWait("/no/such/program", {}), platform::kChildFailed);
    EXPECT_EQ(platform::runChildAndWait("/bin/sh", {"-c", "kill -9 $$"}), platform::kChildFailed);
    EXPECT_FALSE(platform::startChildDetached("/no/such/program", {}));
    // A name holding bytes that are not UTF-8 could not reach the child intact.
    const QString notUtf8 = platform::nameFromBytes(QByteArray("caf\xE9"));
    EXPECT_EQ(platform::runChildAndWait("/bin/sh", {"-c", "exit 0", notUtf8}), platform::kChildFailed);
    EXPECT_FALSE(platform::startChildDetached("/bin/true", {notUtf8}));
}

} // namespace
