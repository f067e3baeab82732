/*
 * Checks the user and machine names that the sysinfo code reports. The profile name is the last
 * part of a path, and the profile path follows the current home folder. The account and host names
 * must match what the system itself gives.
 */
#include "sysinfo/SysinfoUser.h"

#include "QStringPrinter.h"
#include "support/TempHome.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(User, ProfileNameIsTheLastNameOfTheProfile)
{
    // A trailing slash, a bare slash and an empty path all give an empty name. A path with no
    // slash is its own name.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann", "ann"},
        {"/home/ann/", ""},
        {"ann", "ann"},
        {"/", ""},
        {"", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(ProfileNameOfPath(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
    // A 12001-character path whose last part is 12000 x's yields a name cut to 9999 characters.
    EXPECT_EQ(ProfileNameOfPath(QStringLiteral("/") + QString(12000, u'x')).size(), 9999);
}

// A moved home is seen at once: nothing is kept from an earlier call.
TEST(User, ProfileFollowsTheHomeFolder)
{
    const QString before = GetUserProfilePath();
    {
        zt::test::TempHome home;
        EXPECT_EQ(GetUserProfilePath(), home.path());
        EXPECT_EQ(GetUserProfileName(), home.path().section(QLatin1Char('/'), -1));
    }
    EXPECT_EQ(GetUserProfilePath(), before);
}

TEST(User, AccountAndComputerAsTheSystemNamesThem)
{
    QProcess id;
    id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    // The account name is compared with id's output only when id finishes within ten seconds and
    // exits with 0. Otherwise the test asks only that some name comes back.
    if (id.waitForFinished(10000) && id.exitCode() == 0)
        EXPECT_EQ(GetUserAccountName(), QString::fromUtf8(id.readAllStandardOutput()).trimmed());
    else
        EXPECT_NE(GetUserAccountName(), QString());

    QFile hostname(QStringLiteral("/proc/sys/kernel/hostname"));
    // The host name is checked only where the kernel's hostname file can be opened.
    if (hostname.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(GetComputerNameText(), QString::fromUtf8(hostname.readAll()).trimmed());
    }
}

} // namespace
