#include "sysinfo/SysinfoMotherboard.h"

#include "QStringPrinter.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

using zt::test::SystemRoot;
using zt::test::SystemTree;

TEST(Motherboard, SnapshotLineIsAppended)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    QString text = QStringLiteral("MB:");
    GetMotherboardText(text);
    EXPECT_EQ(text, QStringLiteral("MB:(UEFI);MB=[ASUSTeK COMPUTER INC.;Z170-A;Rev 1.xx;]BIOS=[03/15/2018;3802]"))
        << "the placeholder serial leaves its field empty";
}

TEST(Motherboard, SerialsAndMissingTables)
{
    struct Case {
        const char* serial; // nullptr: no file
        const char* line;
    };
    const Case cases[] = {
        {nullptr, "(BIOS);MB=[;;;]BIOS=[;]"},
        {"Default string\n", "(BIOS);MB=[;;;]BIOS=[;]"},
        {"DEFAULT STRING\n", "(BIOS);MB=[;;;DEFAULT STRING]BIOS=[;]"},
        {"  MB-1234 \n", "(BIOS);MB=[;;;MB-1234]BIOS=[;]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SystemTree tree;
        if (c.serial)
            tree.write(QStringLiteral("/sys/class/dmi/id/board_serial"), c.serial);
        SystemRoot root(tree.path());
        QString text;
        GetMotherboardText(text);
        EXPECT_EQ(text, QLatin1String(c.line));
    }
}

// The serial is for the administrator only on most systems: a value that
// cannot be read gives an empty field like a missing one. (A folder in the
// file's place fails to read even for the super-user.)
TEST(Motherboard, UnreadableSerialGivesAnEmptyField)
{
    SystemTree tree;
    tree.folder(QStringLiteral("/sys/class/dmi/id/board_serial"));
    tree.write(QStringLiteral("/sys/class/dmi/id/board_name"), "X570\n");
    SystemRoot root(tree.path());
    QString serial = QStringLiteral("old");
    GetBoardSerialNumber(serial);
    EXPECT_EQ(serial, QString());
    QString text;
    GetMotherboardText(text);
    EXPECT_EQ(text, QStringLiteral("(BIOS);MB=[;X570;;]BIOS=[;]"));
}

} // namespace
