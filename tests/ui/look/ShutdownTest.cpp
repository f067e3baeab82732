#include "support/LogCapture.h"
#include "support/PrivateBus.h"
#include "ui/look/Shutdown.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

using zt::test::Login1StandIn;
using zt::test::SpinFor;
using zt::test::SpinUntil;

using ShutdownTest = zt::test::PrivateBusTest;

// These log lines bracket an accepted sleep; their count and order are what the tests check.
const QString kHibernating = QStringLiteral("ZTV is hibernating");
const QString kWakes = QStringLiteral("ZTV wakes from hibernation");

TEST_F(ShutdownTest, EachKindCallsItsMethodWithoutWaitingForTheAnswer)
{
    Login1StandIn login1(Connect(QStringLiteral("login1")), BusAddress());
    ASSERT_TRUE(login1.Registered());
    // Delaying the answer by 2 seconds makes a blocking call fail the 1-second limit below.
    login1.AnswerDelayMs = 2000;
    const struct {
        int32_t kind;
        const char* call; // none: nothing is asked
    } cases[] = {{3, "Suspend(false)"}, {2, "Hibernate(false)"}, {1, "PowerOff(false)"},
                 {0, nullptr},          {4, nullptr},            {-1, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        login1.Calls.clear();
        login1.Answered = 0;
        QElapsedTimer clock;
        clock.start();
        PowerAction(c.kind);
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(login1.Answered, 0);
        if (!c.call) {
            // For kinds with no call, waiting 200 ms gives a stray call time to arrive before the
            // check.
            SpinFor(200);
            EXPECT_TRUE(login1.Calls.isEmpty());
            continue;
        }
        ASSERT_TRUE(SpinUntil([&] { return login1.Answered == 1; }));
        EXPECT_EQ(login1.Calls, QStringList{QLatin1String(c.call)});
    }
}

TEST_F(ShutdownTest, AnAcceptedSleepLogsItselfAndTheWakeUpInOrder)
{
    zt::test::LogCapture log;
    Login1StandIn login1(Connect(QStringLiteral("login1")), BusAddress());
    ASSERT_TRUE(login1.Registered());
    PowerAction(3);
    // The sleep line comes once the call is accepted, before any PrepareForSleep signal.
    ASSERT_TRUE(SpinUntil([&] { return log.count(kHibernating) == 1; }));
    EXPECT_EQ(log.count(kWakes), 0);
    login1.EmitPrepareForSleep(true);
    login1.EmitPrepareForSleep(false);
    ASSERT_TRUE(SpinUntil([&] { return log.count(kWakes) == 1; }));
    EXPECT_LT(log.text().indexOf(kHibernating), log.text().indexOf(kWakes));
    EXPECT_EQ(log.count(QStringLiteral("Warning")), 0);
}

// A refused sleep was never a sleep: one warning naming the error, and
// neither sleep line, even when a wake-up comes along.
TEST_F(ShutdownTest, ARefusedOrFailedCallLogsOneWarningAndNoSleep)
{
    const struct {
        const char* why;
        std::optional<Login1StandIn::Answer> login1; // none: no login1 on the bus
        const char* error;
    } cases[] = {
        {"refused", Login1StandIn::Answer::Refuse, "org.freedesktop.DBus.Error.AccessDenied"},
        {"no login1", std::nullopt, "org.freedesktop.DBus.Error.ServiceUnknown"},
        {"no answer", Login1StandIn::Answer::Never, "org.freedesktop.DBus.Error.NoReply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        zt::test::LogCapture log;
        std::optional<Login1StandIn> login1;
        if (c.login1) {
            login1.emplace(Connect(QStringLiteral("login1-") + QString::number(int(*c.login1))), BusAddress());
            ASSERT_TRUE(login1->Registered());
            login1->Answering = *c.login1;
        }
        PowerAction(3, 300);
        ASSERT_TRUE(SpinUntil([&] { return log.count(QLatin1String(c.error)) > 0; }));
        if (login1) {
            login1->EmitPrepareForSleep(true);
            login1->EmitPrepareForSleep(false);
        }
        // After the sleep signals, a short wait lets any late log line appear. Then there must
        // still be a single error and no sleep line.
        SpinFor(200);
        EXPECT_EQ(log.count(QLatin1String(c.error)), 1);
        EXPECT_EQ(log.count(kHibernating), 0);
        EXPECT_EQ(log.count(kWakes), 0);
    }
}

} // namespace
