#include "platform/PowerRequest.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

namespace {

using zt::test::Login1StandIn;
using zt::test::SpinUntil;

class PowerRequestTest : public zt::test::PrivateBusTest {
protected:
    // What the report says, in order: "accepted", "woken", "refused <name>".
    platform::PowerRequestReport Recording()
    {
        platform::PowerRequestReport report;
        report.accepted = [this] { Events << QStringLiteral("accepted"); };
        report.woken = [this] { Events << QStringLiteral("woken"); };
        report.refused = [this](const QString& name) { Events << QStringLiteral("refused ") + name; };
        return report;
    }
    QStringList Events;
};

// The wake-up is told once the computer is back, and only for a call that
// was accepted.
TEST_F(PowerRequestTest, AnAcceptedSleepIsFollowedByItsWakeUp)
{
    Login1StandIn login1(Connect(QStringLiteral("login1")), BusAddress());
    ASSERT_TRUE(login1.Registered());
    platform::requestPower(platform::PowerRequest::Suspend, Recording());
    ASSERT_TRUE(SpinUntil([&] { return Events.size() == 1; }));
    login1.EmitPrepareForSleep(true);
    zt::test::SpinFor(100);
    EXPECT_EQ(Events, QStringList{QStringLiteral("accepted")});
    login1.EmitPrepareForSleep(false);
    ASSERT_TRUE(SpinUntil([&] { return Events.size() == 2; }));
    EXPECT_EQ(Events, (QStringList{QStringLiteral("accepted"), QStringLiteral("woken")}));
    // Done with that call: a later wake-up is none of its business.
    login1.EmitPrepareForSleep(false);
    zt::test::SpinFor(100);
    EXPECT_EQ(Events.size(), 2);
}

TEST_F(PowerRequestTest, ARefusedOrUnansweredCallIsReportedByItsErrorName)
{
    const struct {
        const char* why;
        std::optional<Login1StandIn::Answer> login1; // none: no login1 on the bus
        bool bus;
        const char* error;
    } cases[] = {
        {"refused", Login1StandIn::Answer::Refuse, true, "org.freedesktop.DBus.Error.AccessDenied"},
        {"no login1", std::nullopt, true, "org.freedesktop.DBus.Error.ServiceUnknown"},
        {"no answer", Login1StandIn::Answer::Never, true, "org.freedesktop.DBus.Error.NoReply"},
        {"no bus", std::nullopt, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Events.clear();
        std::optional<Login1StandIn> login1;
        if (c.login1) {
            login1.emplace(Connect(QStringLiteral("login1-") + QLatin1String(c.why)), BusAddress());
            ASSERT_TRUE(login1->Registered());
            login1->Answering = *c.login1;
        }
        const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        if (!c.bus)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zentrovo-test-bus");
        platform::requestPower(platform::PowerRequest::Suspend, Recording(), 300);
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
        EXPECT_TRUE(Events.isEmpty());
        ASSERT_TRUE(SpinUntil([&] { return !Events.isEmpty(); }));
        zt::test::SpinFor(50);
        ASSERT_EQ(Events.size(), 1);
        EXPECT_TRUE(Events.first().startsWith(QStringLiteral("refused ")));
        if (c.error) {
            EXPECT_EQ(Events.first(), QStringLiteral("refused ") + QLatin1String(c.error));
        }
        if (login1)
            login1->EmitPrepareForSleep(false);
        zt::test::SpinFor(50);
        EXPECT_EQ(Events.size(), 1);
    }
}

} // namespace
