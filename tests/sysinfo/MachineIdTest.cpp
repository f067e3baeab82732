#include "sysinfo/SysinfoMachineId.h"

#include "QStringPrinter.h"
#include "support/SystemRoot.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using zt::test::SystemRoot;

QString snapshot()
{
    return zt::test::testDataPath(QStringLiteral("sysroot-debian12"));
}

struct MachineIds {
    QString mac, ids, mac2, mbsn;
    bool operator==(const MachineIds&) const = default;
};

MachineIds ReadMachineIds()
{
    MachineIds ids;
    ids.mac = MachineIdMacText(GetMachineIdMAC());
    ids.ids = MachineIdIdsText(GetMachineIdIDS());
    GetMachineIdMAC2(ids.mac2);
    GetMachineIdMBSN(ids.mbsn);
    return ids;
}

void PrintTo(const MachineIds& ids, std::ostream* out)
{
    *out << (ids.mac + ' ' + ids.ids + ' ' + ids.mac2 + ' ' + ids.mbsn).toStdString();
}

// The identifiers name a machine across runs and versions: the values of the
// snapshot machine are fixed for good (board Z170-A Rev 1.xx without a
// serial, system disk Samsung SSD 980 PRO, first adapter wlp2s0).
TEST(MachineId, SnapshotMachineHasFixedIdentifiers)
{
    SystemRoot root(snapshot());
    const MachineIds expected{QStringLiteral("559CC1074331"), QStringLiteral("B9C5EE6D0D076942"),
                              QStringLiteral("44E52709FC20"), QStringLiteral("9BA242AAC8B4E82D")};
    EXPECT_EQ(ReadMachineIds(), expected);
    EXPECT_EQ(ReadMachineIds(), expected) << "asked again, the same";
}

// Each identifier follows its own inputs and no other.
TEST(MachineId, EachIdentifierChangesWithItsOwnInputOnly)
{
    MachineIds original;
    {
        SystemRoot root(snapshot());
        original = ReadMachineIds();
    }
    const QString nvme = QStringLiteral("/sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/");
    struct Case {
        QString file;
        QByteArray content;
        QString MachineIds::*changed;
    };
    const Case cases[] = {
        {QStringLiteral("/sys/class/dmi/id/board_name"), "Z170-B\n", &MachineIds::mac},
        {QStringLiteral("/sys/class/dmi/id/board_version"), "Rev 2.xx\n", &MachineIds::mac},
        {nvme + QStringLiteral("serial"), "S5GXNF0R999999Z\n", &MachineIds::ids},
        {nvme + QStringLiteral("firmware_rev"), "6B2QGXA7\n", &MachineIds::ids},
        {QStringLiteral("/sys/class/net/wlp2s0/address"), "a4:c3:f0:12:34:57\n", &MachineIds::mac2},
        {QStringLiteral("/sys/class/dmi/id/board_serial"), "MB-1234567890\n", &MachineIds::mbsn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        zt::test::SystemTree tree;
        std::filesystem::copy(snapshot().toStdString(), tree.path().toStdString(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
        ASSERT_TRUE(QFile::exists(tree.path() + c.file));
        tree.write(c.file, c.content);
        SystemRoot root(tree.path());
        const MachineIds now = ReadMachineIds();
        MachineIds expected = original;
        expected.*c.changed = now.*c.changed;
        EXPECT_NE(now.*c.changed, original.*c.changed);
        EXPECT_EQ(now, expected);
    }
}

// Machines without the values share one identifier each: no adapter gives
// the address of twelve zeros, no serial or the maker's placeholder the same
// serial number, and a board without tables the empty product and version.
TEST(MachineId, MissingValuesGiveSharedIdentifiers)
{
    MachineIds bare;
    {
        zt::test::SystemTree tree;
        tree.link(QStringLiteral("/sys/class/net/lo"), QStringLiteral("../../devices/virtual/net/lo"));
        tree.write(QStringLiteral("/sys/devices/virtual/net/lo/address"), "00:00:00:00:00:00\n");
        SystemRoot root(tree.path());
        bare = ReadMachineIds();
    }
    zt::test::SystemTree tree;
    tree.write(QStringLiteral("/sys/class/dmi/id/board_serial"), "Default string\n");
    SystemRoot root(tree.path());
    EXPECT_EQ(ReadMachineIds(), bare);

    EXPECT_EQ(bare.mac2.size(), 12);
    EXPECT_EQ(bare.mbsn.size(), 16);
    EXPECT_EQ(bare.mac.size(), 12);

    // The placeholder is compared with case: another spelling is a serial.
    tree.write(QStringLiteral("/sys/class/dmi/id/board_serial"), "default string\n");
    QString mbsn;
    GetMachineIdMBSN(mbsn);
    EXPECT_NE(mbsn, bare.mbsn);
}

TEST(MachineId, NumberTexts)
{
    EXPECT_EQ(MachineIdMacText(0), QStringLiteral("000000000000"));
    EXPECT_EQ(MachineIdMacText(0xABCDEF), QStringLiteral("000000ABCDEF"));
    EXPECT_EQ(MachineIdMacText(0xFFFFFFFFFFFF), QStringLiteral("FFFFFFFFFFFF"));
    EXPECT_EQ(MachineIdIdsText(0), QStringLiteral("0000000000000000"));
    EXPECT_EQ(MachineIdIdsText(0x1234), QStringLiteral("0000000000001234"));
    EXPECT_EQ(MachineIdIdsText(-1), QStringLiteral("FFFFFFFFFFFFFFFF"));
    EXPECT_EQ(MachineIdIdsText(INT64_MIN), QStringLiteral("8000000000000000"));
}

} // namespace
