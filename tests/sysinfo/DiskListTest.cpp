/*
 * Checks the disk list, which groups volumes, network servers and portable devices into devices,
 * each with its roots and thread limits per pool. The fixture fills a list through
 * GetLogicalDriveRoots and AddLocalVolumeToDiskList, as the location tree does. Tests then add
 * shares and portable devices, look paths up and resolve thread count markers. Default limits,
 * path keys and list errors are checked on their own. Indices used below follow the fixture's
 * order: 0 NVMe, 2 /data, 3 /srv/archive, 4 /tmp, 5 /mnt/nas, 6 the stick.
 */
#include "sysinfo/SysinfoDiskList.h"

#include "foundation/ExceptionEx.h"
#include "sysinfo/SysinfoDisk.h"
#include "sysinfo/SysinfoDrives.h"
#include "sysinfo/SysinfoProcessorCounts.h"

#include "QStringPrinter.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

using zt::test::SystemRoot;

// Markers stored in a limit field, which GetDiskThreadCount resolves to the running machine's
// logical processor or physical core count.
constexpr int32_t LP = kThreadsLogicalProcessors;
constexpr int32_t PC = kThreadsPhysicalCores;

// The four thread limits of a device, in pool order files, images, videos, audio, compared as one
// value.
struct Limits {
    int32_t files, images, videos, audio;
    bool operator==(const Limits&) const = default;
};

Limits limitsOf(const TDevice& device)
{
    return {device.ThreadsFiles, device.ThreadsImages, device.ThreadsVideos, device.ThreadsAudio};
}

// Lets gtest print a Limits in a failed comparison as four comma-separated numbers.
void PrintTo(const Limits& l, std::ostream* out)
{
    *out << l.files << ',' << l.images << ',' << l.videos << ',' << l.audio;
}

// The snapshot machine's drives, listed as the location tree lists them.
class SnapshotDiskList : public ::testing::Test {
protected:
    // Each root becomes a SysInfo and either joins the device of its disk or starts a new one.
    void SetUp() override
    {
        for (const QString& root : GetLogicalDriveRoots())
            AddLocalVolumeToDiskList(list, SysInfo(root));
    }

    SystemRoot root{zt::test::testDataPath(QStringLiteral("sysroot-debian12"))};
    TDiskList list;
};

TEST_F(SnapshotDiskList, OneDevicePerDiskWithItsLimits)
{
    // Nine roots give eight devices: /home joins the NVMe device of /, while the two RAM disks,
    // both without a disk number, stay apart.
    const struct {
        QStringList roots;
        int32_t type;
        int32_t bus;
        int32_t diskNumber;
        Limits limits;
        bool removableOrRemote;
    } expected[] = {
        {{"/", "/home"}, DeviceTypeSolidState, BusTypeNvme, DiskNumberOfDevice(259, 0), {LP, LP, LP, LP}, false},
        {{"/run"}, DeviceTypeRamDisk, 0, -1, {LP, LP, LP, LP}, false},
        {{"/data"}, DeviceTypeSolidState, BusTypeSata, DiskNumberOfDevice(8, 0), {LP, LP, LP, LP}, false},
        {{"/srv/archive"}, DeviceTypeHardDisk, BusTypeSata, DiskNumberOfDevice(8, 16), {1, 8, 6, PC}, false},
        {{"/tmp"}, DeviceTypeRamDisk, 0, -1, {LP, LP, LP, LP}, false},
        {{"/mnt/nas"}, DeviceTypeNetworkDrive, 0, -1, {6, 8, 6, PC}, true},
        {{"/media/u/STICK"}, DeviceTypeRemovable, BusTypeUsb, DiskNumberOfDevice(8, 32), {PC, PC, PC, PC}, true},
        {{"/dev/sr0"}, DeviceTypeCdRom, BusTypeSata, -1, {1, 1, 1, 1}, true},
    };
    // Asserted so that the index loop below cannot read past the list.
    ASSERT_EQ(DiskListCount(list), int32_t(std::size(expected)));
    for (int32_t i = 0; i < DiskListCount(list); ++i) {
        SCOPED_TRACE(i);
        const TDevice& device = DiskListGet(list, i);
        EXPECT_EQ(device.Kind, DeviceKindLocalDisk);
        EXPECT_EQ(device.Roots, expected[i].roots);
        EXPECT_EQ(device.DeviceType, expected[i].type);
        EXPECT_EQ(device.BusType, expected[i].bus);
        EXPECT_EQ(device.DiskNumber, expected[i].diskNumber);
        EXPECT_EQ(limitsOf(device), expected[i].limits);
        EXPECT_EQ(IsRemovableOrRemoteDisk(device), expected[i].removableOrRemote);
    }
    // The roots text joins / and /home with nothing between them, giving //home.
    EXPECT_EQ(DiskItemRootsText(DiskListGet(list, 0)), QStringLiteral("//home"));
}

TEST_F(SnapshotDiskList, AVolumeJoinsTheDeviceOfItsDisk)
{
    const int32_t count = DiskListCount(list);
    // A second mount of the /data disk becomes a root of device 2, not a new device, and a root
    // already listed adds nothing.
    AddLocalVolumeToDiskList(list, SysInfo(QStringLiteral("/mnt/data-again"))); // a second mount of /data
    AddLocalVolumeToDiskList(list, SysInfo(QStringLiteral("/home")));           // listed again
    EXPECT_EQ(DiskListCount(list), count);
    EXPECT_EQ(DiskListGet(list, 2).Roots, QStringList({"/data", "/mnt/data-again"}));
    EXPECT_EQ(DiskListGet(list, 0).Roots, QStringList({"/", "/home"}));
}

TEST_F(SnapshotDiskList, APathGoesToTheLongestMountPointHoldingIt)
{
    AddShareToDiskList(list, QStringLiteral("//NAS"));
    AddShareToDiskList(list, QStringLiteral("//nas")); // the same server
    AddShareToDiskList(list, QStringLiteral("//NASBACKUP"));
    AddPortableDeviceToDiskList(list, QStringLiteral("#Phone"), 0);
    AddPortableDeviceToDiskList(list, QStringLiteral("#Phone 2"), 1);
    // Eight local devices, then one server for //NAS and //nas at 8, //NASBACKUP at 9, and the
    // phones at 10 and 11.
    ASSERT_EQ(DiskListCount(list), 12);

    const struct {
        const char* path;
        int32_t device;
    } cases[] = {
        {"/home/u/a.jpg", 0},      {"/home", 0},          {"/homeless/x", 0},    {"/data/x", 2},
        {"/database", 0},          {"/srv/archive/y", 3}, {"/srv/archive2", 0},  {"/tmp/x", 4},
        {"/mnt/nas/2020/p.jpg", 5}, {"/media/u/STICK/DCIM", 6}, {"/media/u/STICKER", 0},
        {"//NAS/Photos/2020", 8},  {"//nas/Photos", 8},   {"//Nas", 8},          {"//NASBACKUP/x", 9},
        {"//NASBACK/x", -1},       {"//", -1},            {"#Phone/DCIM/a.jpg", 10}, {"#Phone 2/DCIM", 11},
        {"#Phone", 10},            {"#phone/DCIM", -1},   {"relative/x", -1},    {"", -1},
    };
    // Matching takes whole path parts: /homeless, /database and /media/u/STICKER fall to /.
    // //NASBACK matches no server and has no fallback. Server names ignore case while portable
    // names keep it, and #Phone does not take #Phone 2. Relative and empty paths find nothing.
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(IndexOfDiskOfPath(list, path), c.device) << c.path;
        // FindDiskOfPath gives the same device as a pointer into the list, or null where the index
        // is -1.
        EXPECT_EQ(FindDiskOfPath(list, path), c.device < 0 ? nullptr : &DiskListGet(list, c.device)) << c.path;
    }
    EXPECT_FALSE(DeviceHoldsPath(DiskListGet(list, 0), QStringLiteral("//NAS/x"))) << "a server path is no local path";
}

TEST_F(SnapshotDiskList, ServersAndPortableDevices)
{
    AddShareToDiskList(list, QStringLiteral("//NAS"));
    // The server is appended last.
    const TDevice& server = DiskListGet(list, DiskListCount(list) - 1);
    EXPECT_EQ(server.Kind, DeviceKindNetworkServer);
    EXPECT_EQ(server.DiskNumber, 0);
    // A server's limits differ from those of a mounted network drive, which are 6, 8, 6 and the
    // core count.
    EXPECT_EQ(limitsOf(server), (Limits{2, 8, 6, LP}));
    EXPECT_TRUE(IsRemovableOrRemoteDisk(server));

    // A device listed again (the location tree is rebuilt) stays one device
    // and takes its new place among the portable devices.
    AddPortableDeviceToDiskList(list, QStringLiteral("#Phone"), 0);
    AddPortableDeviceToDiskList(list, QStringLiteral("#Camera"), 1);
    AddPortableDeviceToDiskList(list, QStringLiteral("#Phone"), 2);
    // Adding #Phone again with number 2 keeps a single entry for it, now with the new number, and
    // the camera ends up last.
    const int32_t count = DiskListCount(list);
    const TDevice& phone = DiskListGet(list, count - 2);
    EXPECT_EQ(phone.Roots, QStringList{QStringLiteral("#Phone")});
    EXPECT_EQ(phone.DiskNumber, 2);
    // Portable device limits differ from every disk kind, and such a device does not count as
    // removable or remote.
    EXPECT_EQ(limitsOf(phone), (Limits{8, 4, 8, 12}));
    EXPECT_FALSE(IsRemovableOrRemoteDisk(phone));
    EXPECT_EQ(DiskListGet(list, count - 1).Roots, QStringList{QStringLiteral("#Camera")});
}

TEST_F(SnapshotDiskList, ThreadCountsResolveTheirMarkers)
{
    const TDevice& solid = DiskListGet(list, 0);
    const TDevice& rotating = DiskListGet(list, 3);
    // Pools 0 to 3 are files, images, videos and audio; a marker resolves to the machine's count,
    // and a plain number comes back as stored.
    EXPECT_EQ(GetDiskThreadCount(solid, 0), GetLogicalProcessorCount());
    EXPECT_EQ(GetDiskThreadCount(rotating, 0), 1);
    EXPECT_EQ(GetDiskThreadCount(rotating, 1), 8);
    EXPECT_EQ(GetDiskThreadCount(rotating, 2), 6);
    EXPECT_EQ(GetDiskThreadCount(rotating, 3), GetPhysicalCoreCount());
    // A pool number outside 0 to 3 gives 0.
    for (const int8_t notAPool : {int8_t(4), int8_t(-1)})
        EXPECT_EQ(GetDiskThreadCount(solid, notAPool), 0);
}

TEST(DiskList, LimitsOfTheDevicesTheSnapshotLacks)
{
    // Hard disks off SATA get 1, 6, 6, 4 rather than 1, 8, 6 and the core count. Removable media
    // on SD or MMC use the core count, and removable media on any other bus get one thread.
    const struct {
        int32_t kind;
        int32_t type;
        int32_t bus;
        Limits limits;
    } cases[] = {
        {DeviceKindLocalDisk, DeviceTypeHardDisk, BusTypeUsb, {1, 6, 6, 4}},
        {DeviceKindLocalDisk, DeviceTypeHardDisk, 0, {1, 6, 6, 4}},
        {DeviceKindLocalDisk, DeviceTypeRemovable, BusTypeSd, {PC, PC, PC, PC}},
        {DeviceKindLocalDisk, DeviceTypeRemovable, BusTypeMmc, {PC, PC, PC, PC}},
        {DeviceKindLocalDisk, DeviceTypeRemovable, BusTypeSata, {1, 1, 1, 1}},
        {DeviceKindLocalDisk, DeviceTypeOther, 0, {2, 6, 6, 6}},
        {7, DeviceTypeOther, 0, {9, 9, 9, 9}}, // an unknown kind keeps its limits
    };
    for (const auto& c : cases) {
        TDevice device;
        device.Kind = c.kind;
        device.DeviceType = c.type;
        device.BusType = c.bus;
        // Every field starts at 9, so a kind whose limits are left unset shows 9s.
        device.ThreadsFiles = device.ThreadsImages = device.ThreadsVideos = device.ThreadsAudio = 9;
        SetDefaultThreadCounts(device);
        EXPECT_EQ(limitsOf(device), c.limits) << c.kind << '/' << c.type << '/' << c.bus;
    }
}

TEST(DiskList, ListLifeAndErrors)
{
    TDiskList* created = nullptr;
    // DiskListCreate allocates into the given pointer; DiskListFree releases it and sets it back
    // to null.
    DiskListCreate(created);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(DiskListCount(*created), 0);
    AddShareToDiskList(*created, QStringLiteral("//NAS"));
    // An index past the end and -1 both throw ExceptionEx.
    EXPECT_THROW(DiskListGet(*created, 1), ExceptionEx);
    EXPECT_THROW(DiskListGet(*created, -1), ExceptionEx);
    // Server roots compare without case, so //nas repeats //NAS and throws.
    EXPECT_THROW(AddDeviceRoot(DiskListGet(*created, 0), QStringLiteral("//nas")), ExceptionEx)
        << "server roots have no case";
    DiskListFree(created);
    EXPECT_EQ(created, nullptr);

    TDevice disk;
    AddDeviceRoot(disk, QStringLiteral("/media/USB"));
    // Local roots keep case, so these are two roots, and each add keeps the list sorted, which
    // puts / first.
    AddDeviceRoot(disk, QStringLiteral("/media/usb")) /* two folders on Linux */;
    AddDeviceRoot(disk, QStringLiteral("/"));
    EXPECT_EQ(disk.Roots, QStringList({"/", "/media/USB", "/media/usb"}));
    // Adding a root that is already held throws.
    EXPECT_THROW(AddDeviceRoot(disk, QStringLiteral("/")), ExceptionEx);
}

TEST(DiskList, PathKeys)
{
    const struct {
        int32_t kind;
        const char* path;
        const char* key;
    } cases[] = {
        {0, "/home/u", "/home/u"}, {0, "//NAS/x", ""},       {0, "#Phone/x", ""},     {0, "rel", ""},
        {1, "//NAS/Photos/2020", "//NAS"}, {1, "//NAS", "//NAS"}, {1, "/home", ""},  {1, "//", ""},
        {2, "#Phone 2/DCIM", "#Phone 2"},  {2, "#Phone", "#Phone"}, {2, "/home", ""}, {3, "/home", ""},
    };
    // Kind 0 keys an absolute local path by itself, kind 1 a server path by its //server part, and
    // kind 2 a portable path by the part before its first slash. A path of another form, or kind
    // 3, gives an empty key.
    for (const auto& c : cases)
        EXPECT_EQ(DevicePathKey(c.kind, QString::fromUtf8(c.path)), QString::fromUtf8(c.key))
            << c.kind << ' ' << c.path;
}

} // namespace
