/*
 * Checks the hardware queries, which take WMI class and property names and answer from the
 * firmware tables of the snapshot or of a built tree. Further checks cover the firmware type and
 * the screen scale, which have neutral answers when no screen is present.
 */
#include "sysinfo/Getprocaddress.h"
#include "sysinfo/SysinfoHardware.h"
#include "sysinfo/SysinfoScreen.h"

#include "QStringPrinter.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

using zt::test::SystemRoot;
using zt::test::SystemTree;

TEST(Hardware, BoardAndBiosFromTheFirmwareTables)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    std::map<QString, QString> values;
    QString text = QStringLiteral("before");
    // The text receives the first property's value, and the map gets one Class::Property entry for
    // each value found.
    GetHardwareInformation(text, &values, QStringLiteral("Win32_BaseBoard"),
                           {QStringLiteral("Manufacturer"), QStringLiteral("Product"), QStringLiteral("Version"),
                            QStringLiteral("SerialNumber")});
    EXPECT_EQ(text, QStringLiteral("ASUSTeK COMPUTER INC.")) << "the first property";
    const std::map<QString, QString> expected = {
        {QStringLiteral("Win32_BaseBoard::Manufacturer"), QStringLiteral("ASUSTeK COMPUTER INC.")},
        {QStringLiteral("Win32_BaseBoard::Product"), QStringLiteral("Z170-A")},
        {QStringLiteral("Win32_BaseBoard::Version"), QStringLiteral("Rev 1.xx")},
    };
    // The serial gets no entry, as the message says it holds only the maker's placeholder.
    EXPECT_EQ(values, expected) << "the serial holds only the maker's placeholder";

    // Names match without case, and the map key keeps the caller's spelling.
    GetHardwareInformation(text, &values, QStringLiteral("win32_bios"), {QStringLiteral("name")});
    EXPECT_EQ(text, QStringLiteral("3802")) << "WMI names have no case";
    EXPECT_EQ(values[QStringLiteral("win32_bios::name")], QStringLiteral("3802"));

    // The single-value form returns an empty string for a value that is left out.
    EXPECT_EQ(GetHardwareInformation(QStringLiteral("Win32_BaseBoard"), QStringLiteral("SerialNumber")), QString());
    EXPECT_EQ(GetHardwareInformation(QStringLiteral("Win32_BIOS"), QStringLiteral("Manufacturer")),
              QStringLiteral("American Megatrends Inc."));
}

// A machine without firmware tables (virtual machines, most ARM boards), an
// unknown class or a value only the administrator may read: the report goes
// on with what it has, nothing is thrown and nothing is overwritten.
TEST(Hardware, MissingValuesLeaveTheCallersValues)
{
    SystemTree tree;
    // A value made only of blanks counts as missing.
    tree.write(QStringLiteral("/sys/class/dmi/id/board_name"), "  \n");
    SystemRoot root(tree.path());

    QString text = QStringLiteral("kept");
    std::map<QString, QString> values = {{QStringLiteral("Win32_BaseBoard::Product"), QStringLiteral("old")}};
    EXPECT_NO_THROW(GetHardwareInformation(text, &values, QStringLiteral("Win32_BaseBoard"),
                                           {QStringLiteral("Product"), QStringLiteral("Version")}));
    // An unknown class neither throws nor writes anything.
    EXPECT_NO_THROW(GetHardwareInformation(text, &values, QStringLiteral("Win32_Nothing"), {QStringLiteral("Name")}));
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(values[QStringLiteral("Win32_BaseBoard::Product")], QStringLiteral("old"));
}

TEST(Hardware, FirmwareTypeAndScreenScale)
{
    {
        SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
        EXPECT_EQ(FirmwareTypeOfMachine(), 2) << "UEFI";
    }
    SystemTree tree;
    // With only an empty /sys/firmware folder the type is 1, which the message calls BIOS; the
    // snapshot gives 2, UEFI.
    tree.folder(QStringLiteral("/sys/firmware"));
    SystemRoot root(tree.path());
    EXPECT_EQ(FirmwareTypeOfMachine(), 1) << "BIOS";

    // No screen in a test: the neutral answers.
    EXPECT_EQ(ScaleFactorOfPrimaryDevice(), 0);
    // With no screen, the scale factor is 0 and the DPI scale is 1.0.
    EXPECT_EQ(GetDpiScale(), 1.0);
}

} // namespace
