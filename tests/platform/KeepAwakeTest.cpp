#include "platform/KeepAwake.h"

#include <gtest/gtest.h>

#include <QtGlobal>

// Without a system bus nothing is held, nothing fails, and giving back what
// is not held does nothing. (With one, whether logind grants the lock is the
// session's business, so it is not asked here.)
TEST(KeepAwake, WithoutASystemBusNothingIsHeld)
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zentrovo-test-bus");
    platform::KeepAwake awake;
    EXPECT_FALSE(awake.hold(QStringLiteral("test")));
    EXPECT_FALSE(awake.held());
    awake.release();
    EXPECT_FALSE(awake.hold(QStringLiteral("test")));
    EXPECT_FALSE(awake.held());
}
