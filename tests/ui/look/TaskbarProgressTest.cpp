/*
 * Checks the launcher progress updates that TTaskbarProgress sends on a private session bus. A
 * listener connection records each update as one line: the desktop entry followed by its
 * properties. A bus monitor, when it can start, records the same traffic from outside. The first
 * test drives values through and compares the exact sequence; the second shows that nothing is
 * sent when the entry was not asked for or no bus can be reached.
 */
#include "support/PrivateBus.h"
#include "ui/look/TaskbarProgress.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using TaskbarProgressTest = zt::test::PrivateBusTest;

// Builds one expected update line; the prefix follows from the desktop file name "zentrovo" set
// before the object starts.
QString line(const char* properties)
{
    return QStringLiteral("application://zentrovo.desktop ") + QLatin1String(properties);
}

// What a desktop sees, through Qt and on the wire.
TEST_F(TaskbarProgressTest, ShowsNothingUntilTheFirstValueThenEachValueUntilDone)
{
    QGuiApplication::setDesktopFileName(QStringLiteral("zentrovo"));
    zt::test::LauncherListener listener(Connect(QStringLiteral("listener")));
    ASSERT_TRUE(listener.Listening());
    zt::test::LauncherMonitor monitor(BusAddress());

    TTaskbarProgress taskbar;
    taskbar.Init(true);
    EXPECT_TRUE(taskbar.Active());
    // Out-of-range values are kept to the 0..1 fraction: -5 goes out as progress=0 and 250 as
    // progress=1.
    for (int32_t percent : {40, 100, 0, -5, 250})
        taskbar.SetTaskbarProgress(percent);
    // The second Done and the value after it add nothing, so exactly one final visible=false ends
    // the sequence.
    taskbar.Done();
    taskbar.Done();
    taskbar.SetTaskbarProgress(50);

    const QStringList expected{line("visible=false"),          line("progress=0.4 visible=true"),
                               line("progress=1 visible=true"), line("progress=0 visible=true"),
                               line("progress=0 visible=true"), line("progress=1 visible=true"),
                               line("visible=false")};
    ASSERT_TRUE(zt::test::SpinUntil([&] { return listener.Updates.size() >= expected.size(); }));
    // Waits a while longer, so any update beyond the expected seven would show in the comparison.
    zt::test::SpinFor(200);
    EXPECT_EQ(listener.Updates, expected);
    // The monitor is compared only when it could start on this bus.
    if (monitor.Started()) {
        EXPECT_EQ(monitor.Updates(), expected);
    }
}

TEST_F(TaskbarProgressTest, WithoutTheCreateFlagOrASessionBusNothingIsSent)
{
    zt::test::LauncherListener listener(Connect(QStringLiteral("listener")));
    ASSERT_TRUE(listener.Listening());
    TTaskbarProgress unasked;
    unasked.Init(false);
    EXPECT_FALSE(unasked.Active());
    unasked.SetTaskbarProgress(40);
    unasked.Done();

    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // An address with no socket behind it leaves the next Init without a session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zentrovo-test-bus");
    TTaskbarProgress busless;
    busless.Init(true);
    EXPECT_FALSE(busless.Active());
    busless.SetTaskbarProgress(40);
    busless.Done();
    // Restores the address, so later tests reach the private bus again.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    zt::test::SpinFor(300);
    EXPECT_TRUE(listener.Updates.isEmpty()) << listener.Updates.join(u'\n').toStdString();
}

} // namespace
