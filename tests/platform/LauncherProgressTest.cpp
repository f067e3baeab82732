/*
 * Tests platform::LauncherProgress. With a listener on a private bus, the fractions it shows
 * arrive kept within 0 to 1, with the desktop file's application id, and hide() sends
 * visible=false. With an unreachable session bus it reports no connection, and show and hide still
 * return normally.
 */
#include "platform/LauncherProgress.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

namespace {

using LauncherProgressTest = zt::test::PrivateBusTest;

TEST_F(LauncherProgressTest, SendsTheFractionKeptTo0To1AndHides)
{
    zt::test::LauncherListener listener(Connect(QStringLiteral("listener")));
    ASSERT_TRUE(listener.Listening());
    platform::LauncherProgress launcher(QStringLiteral("zentrovo.desktop"));
    ASSERT_TRUE(launcher.connected());
    // The expected updates show -0.5 sent as 0 and 7.0 sent as 1.
    for (double fraction : {0.25, -0.5, 7.0})
        launcher.show(fraction);
    launcher.hide();
    // Updates arrive over the bus asynchronously, so the test waits until all four are in before
    // comparing.
    ASSERT_TRUE(zt::test::SpinUntil([&] { return listener.Updates.size() == 4; }));
    EXPECT_EQ(listener.Updates, (QStringList{"application://zentrovo.desktop progress=0.25 visible=true",
                                             "application://zentrovo.desktop progress=0 visible=true",
                                             "application://zentrovo.desktop progress=1 visible=true",
                                             "application://zentrovo.desktop visible=false"}));
}

TEST(LauncherProgress, WithoutASessionBusNothingIsSentOrRaised)
{
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The address points to a socket that does not exist, so connecting fails. The saved value is
    // put back afterwards for later tests in this executable.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zentrovo-test-bus");
    platform::LauncherProgress launcher(QStringLiteral("zentrovo.desktop"));
    EXPECT_FALSE(launcher.connected());
    launcher.show(0.5);
    launcher.hide();
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

} // namespace
