#include "locations/DiskViewHostNames.h"
#include "sysinfo/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

TEST(DiskViewHostNames, AcceptsOnlyPlainNames)
{
    struct Case {
        QString name;
        bool accepted;
    } const cases[] = {
        {"nas", true},
        {"192.168.1.20", true},
        {QString(255, u'h'), true},
        {QString(256, u'h'), false},
        {QString(300, u'h'), false},
        {"", false},
        {"a/b", false},
        {"a\\b", false},
        {QStringLiteral("na\ns"), false},
        {QStringLiteral("na") + QChar(0x7f) + u's', false},
        {QStringLiteral("na") + QChar(0x85) + u's', false},
        {QString::fromUtf8("b\xc3\xbcro"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptableHostName(c.name), c.accepted) << c.name.left(20).toStdString();
}

TEST(DiskViewHostNames, LeadingSlashesStrippedOnlyWhenPresent)
{
    EXPECT_EQ(HostNameOfServerPath("//x"), "x");
    EXPECT_EQ(HostNameOfServerPath("x"), "x") << "no first two characters dropped blindly";
    EXPECT_EQ(HostNameOfServerPath("xy"), "xy");
    EXPECT_EQ(HostNameOfServerPath("//"), "");
    EXPECT_EQ(HostNameOfServerPath("///x"), "");
    EXPECT_EQ(HostNameOfServerPath("//nas/share"), "");
}

} // namespace
