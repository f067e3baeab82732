/*
 * Tests the path helpers of scan items: full paths joined from folder and name, archive and entry
 * paths split at the item's archive path length, display paths of portable-device objects, and the
 * hex form of the text hash. Each test builds items with the fixture's Make or Found helpers on
 * the shared fixture device and compares the string one helper returns.
 */
#include "model/ScanItemTestSupport.h"

#include "model/ScanItemKey.h"
#include "model/ScanItemPaths.h"

using namespace scanitemtest;

class ScanItemPathsTest : public ScanItemFixture {};

// Reference values computed with `xxhsum -H2` over the texts' UTF-16LE bytes
// (it prints the high half first).
TEST(ScanItemKeyTest, HashTextToHexGivesTheLowHalfThenTheHighHalf)
{
    // The short form is one half of the hash, and the long form appends the other half, so for the
    // same text the short result is the prefix of the long one.
    EXPECT_EQ(HashTextToHex(u"Zentrovo", false), QStringLiteral("838AF5D159C81A54"));
    EXPECT_EQ(HashTextToHex(u"Zentrovo", true), QStringLiteral("838AF5D159C81A54A4FDE772ED2BCB16"));
    EXPECT_EQ(HashTextToHex(u"", false), QStringLiteral("6001C324468D497F"));
    EXPECT_EQ(HashTextToHex(u"", true), QStringLiteral("6001C324468D497F99AA06D3014798D8"));
}

TEST_F(ScanItemPathsTest, FullPathJoinsFolderAndName)
{
    EXPECT_EQ(GetItemPathFileName(*Make(QStringLiteral("/photos"), QStringLiteral("A.jpg"))),
              QStringLiteral("/photos/A.jpg"));
    // A root folder adds no second separator, so "/" and "x" give "/x".
    EXPECT_EQ(GetItemPathFileName(*Make(QStringLiteral("/"), QStringLiteral("x"))), QStringLiteral("/x"));
    // An empty name leaves the folder unchanged, with no trailing separator.
    EXPECT_EQ(GetItemPathFileName(*Make(QStringLiteral("/a"), QString())), QStringLiteral("/a"));
}

TEST_F(ScanItemPathsTest, ArchiveEntryPaths)
{
    struct Case {
        QString folder;
        QString archive;
        QString entry;
    };
    const Case cases[] = {
        {QStringLiteral("/data/pack.zip"), QStringLiteral("/data/pack.zip"), QStringLiteral("n.jpg")},
        {QStringLiteral("/data/pack.zip/in/deep"), QStringLiteral("/data/pack.zip"), QStringLiteral("in/deep/n.jpg")},
    };
    for (const Case& c : cases) {
        TFoundFile found = Found(c.folder, QStringLiteral("n.jpg"));
        // 14 is the length of "/data/pack.zip", so the archive path is the folder's first 14
        // characters and the entry is the rest after the separator plus the name, e.g.
        // "/data/pack.zip/in/deep" gives "in/deep/n.jpg".
        found.ArchivePathLength = 14;
        const TScanItem item(device, found, false);
        EXPECT_EQ(GetArchivePath(item), c.archive) << c.folder.toStdString();
        EXPECT_EQ(GetArchiveEntryPath(item), c.entry) << c.folder.toStdString();
    }
    // An item made without an archive path length gives empty archive and entry paths.
    const auto plain = Make(QStringLiteral("/data"), QStringLiteral("n.jpg"));
    EXPECT_EQ(GetArchivePath(*plain), QString());
    EXPECT_EQ(GetArchiveEntryPath(*plain), QString());
}

TEST_F(ScanItemPathsTest, DisplayPathOfPortableDeviceObjects)
{
    EXPECT_EQ(GetDisplayPath(*Make(QStringLiteral("/m"), QStringLiteral("n.jpg"))), QStringLiteral("/m/n.jpg"));

    // Builds an item in a '#'-prefixed folder that refers to a portable-device object on the named
    // device.
    auto onDevice = [&](const QString& deviceName) {
        TFoundFile found = Found(QStringLiteral("#Phone/DCIM"), QStringLiteral("n.jpg"));
        found.WpdRef = std::make_unique<TWpdItemRef>();
        found.WpdRef->DeviceName = deviceName;
        return std::make_unique<TScanItem>(device, found, false);
    };
    // The display path is "shell:", the device name, '|' and the full path, but only while the
    // item's device is among the fixture device's listed devices.
    device.WpdDevices = {QStringLiteral("Phone")};
    EXPECT_EQ(GetDisplayPath(*onDevice(QStringLiteral("Phone"))), QStringLiteral("shell:Phone|#Phone/DCIM/n.jpg"));
    // The device is no longer listed.
    EXPECT_EQ(GetDisplayPath(*onDevice(QStringLiteral("Tablet"))), QString());
}
