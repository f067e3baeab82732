#include "platform/Users.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

TEST(Users, AdministratorsAreTheSuperUserAndTheAdministeringGroups)
{
    struct Case {
        uid_t user;
        QStringList groups;
        bool administrator;
    };
    const Case cases[] = {
        {0, {}, true},
        {1000, {"ann", "users"}, false},
        {1000, {"ann", "sudo"}, true},
        {1000, {"wheel"}, true},
        {1000, {"admin"}, true},
        {1000, {"Sudo", "sudoers", "adm"}, false}, // group names are exact
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::isAdministratorAccount(c.user, c.groups), c.administrator)
            << c.user << " " << c.groups.join(QLatin1Char(',')).toStdString();
}

TEST(Users, ProcessIsNamedAndInItsOwnGroup)
{
    EXPECT_FALSE(platform::accountName().isEmpty());
    EXPECT_FALSE(platform::processGroupNames().isEmpty()) << "the effective group at least";
}

// A host name longer than the 15 characters of a NetBIOS name is kept whole.
// Needs a UTS namespace of its own (the thread gets one), so only where the
// test may make one.
TEST(Users, LongHostNameIsKeptWhole)
{
    const std::string longName(64, 'h');
    QString seen;
    bool isolated = false;
    std::thread([&] {
        if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname(longName.data(), longName.size()) != 0)
            return;
        isolated = true;
        seen = platform::hostName();
    }).join();
    if (!isolated)
        GTEST_SKIP() << "no UTS namespace of the test's own here";
    EXPECT_EQ(seen, QString::fromStdString(longName));
}

} // namespace
