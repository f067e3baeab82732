#include "platform/AvahiBrowse.h"
#include "support/AvahiStandIn.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using zt::test::AvahiStandIn;
using zt::test::SpinUntil;

const QString kSmb = QStringLiteral("_smb._tcp");

class AvahiBrowseTest : public zt::test::PrivateBusTest {
protected:
    // The browse on a thread of its own, as the discovery runs it, while
    // this thread serves the stand-in.
    platform::AvahiBrowseResult Browse()
    {
        platform::AvahiBrowseResult result;
        std::atomic<bool> done{false};
        std::thread browse([&] {
            result = platform::browseAvahiServices(kSmb, 5000, 5000);
            done = true;
        });
        EXPECT_TRUE(SpinUntil([&] { return done.load(); }, 20000));
        browse.join();
        return result;
    }

    static QStringList Lines(const platform::AvahiBrowseResult& result)
    {
        QStringList lines;
        for (const platform::AvahiService& service : result.services)
            lines.append(service.name + u'|' + service.hostName + u'|' + service.error);
        return lines;
    }
};

// Each instance, told once per interface, is resolved once to its host;
// one that does not resolve keeps the resolver's error; other types are
// not told.
TEST_F(AvahiBrowseTest, EachAnnouncedInstanceIsResolvedToItsHost)
{
    AvahiStandIn avahi(Connect(QStringLiteral("avahi")), BusAddress());
    ASSERT_TRUE(avahi.Registered());
    avahi.Services = {
        {QStringLiteral("Office NAS"), kSmb, QStringLiteral("office-nas.local"), QString(), 2},
        {QStringLiteral("Web"), QStringLiteral("_http._tcp"), QStringLiteral("web.local"), QString(), 1},
        {QStringLiteral("Music"), kSmb, QStringLiteral("office-nas.local"), QString(), 1},
        {QStringLiteral("Gone"), kSmb, QString(), QStringLiteral("org.freedesktop.Avahi.TimeoutError"), 1},
    };
    const platform::AvahiBrowseResult result = Browse();
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(Lines(result).join(u'\n').toStdString(), (QStringList{QStringLiteral("Office NAS|office-nas.local|"),
                                          QStringLiteral("Music|office-nas.local|"),
                                          QStringLiteral("Gone||org.freedesktop.Avahi.TimeoutError: Timeout reached")})
                                            .join(u'\n')
                                            .toStdString());
    EXPECT_EQ(avahi.Resolved.join(u'|').toStdString(), "Office NAS|Music|Gone");
}

TEST_F(AvahiBrowseTest, ARefusedBrowseSaysWhyAndWithoutADaemonNothingIsFound)
{
    {
        AvahiStandIn avahi(Connect(QStringLiteral("avahi-refusing")), BusAddress());
        ASSERT_TRUE(avahi.Registered());
        avahi.BrowseErrorName = QStringLiteral("org.freedesktop.Avahi.NotSupportedError");
        const platform::AvahiBrowseResult refused = Browse();
        EXPECT_TRUE(refused.services.empty());
        EXPECT_EQ(refused.error, QStringLiteral("org.freedesktop.Avahi.NotSupportedError: Not supported"));
    }
    const platform::AvahiBrowseResult none = Browse();
    EXPECT_TRUE(none.services.empty());
    EXPECT_TRUE(none.error.isEmpty()) << "avahi is optional";
}

} // namespace
