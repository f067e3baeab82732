#include "platform/Packages.h"

#include <gtest/gtest.h>

namespace {

TEST(Packages, StatusStanzasAndTheirFields)
{
    const QByteArray status = "Package: one\r\n"
                              "Status: install ok installed\r\n"
                              "Version: 1.0-1\r\n"
                              "Architecture: amd64\r\n"
                              "Description: first\r\n"
                              " Package: not-a-stanza\r\n"
                              "\r\n"
                              "\n"
                              "Status: install ok installed\n" // no name: left out
                              "\n"
                              "Package: two\n"
                              "Version:2:3.4~rc1\n"
                              "Status: deinstall ok config-files";
    const std::vector<platform::DebianPackage> packages = platform::parseDpkgStatus(status);
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].package, QStringLiteral("one"));
    EXPECT_EQ(packages[0].status, QStringLiteral("install ok installed"));
    EXPECT_EQ(packages[0].version, QStringLiteral("1.0-1"));
    EXPECT_EQ(packages[0].architecture, QStringLiteral("amd64"));
    EXPECT_EQ(packages[1].package, QStringLiteral("two"));
    EXPECT_EQ(packages[1].version, QStringLiteral("2:3.4~rc1"));
    EXPECT_TRUE(packages[1].architecture.isEmpty());
}

TEST(Packages, PresentUnlessRemoved)
{
    const std::pair<const char*, bool> cases[] = {
        {"install ok installed", true},
        {"install ok unpacked", true},
        {"install reinstreq half-installed", true},
        {"install ok triggers-pending", true},
        {"hold ok installed", true},
        {"deinstall ok config-files", false},
        {"purge ok not-installed", false},
    };
    for (const auto& [status, present] : cases) {
        platform::DebianPackage package;
        package.status = QLatin1String(status);
        EXPECT_EQ(package.isPresent(), present) << status;
    }
}

} // namespace
