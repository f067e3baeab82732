#include "platform/FileNames.h"
#include "platform/GvfsMtpDevices.h"
#include "support/FileTree.h"
#include "support/GvfsTrackerStandIn.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"

#include <QDBusError>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using zt::test::GvfsMountStandIn;
using zt::test::GvfsTrackerStandIn;

// "folder -> name" of every device the gvfs backend lists.
QStringList Devices()
{
    QStringList devices;
    for (const platform::PortableDeviceInfo& info : platform::makeGvfsMtpBackend()->Devices())
        devices.append(info.Id + QStringLiteral(" -> ") + info.FriendlyName);
    return devices;
}

void MakeMounts(const QStringList& folders)
{
    for (const QString& folder : folders)
        zt::test::makeFolder(platform::gvfsMountsFolder() + u'/' + folder);
}

QByteArray MountFolder(const QString& folder)
{
    return platform::nameToBytes(platform::gvfsMountsFolder() + u'/' + folder);
}

const QStringList kHostNamed = {QStringLiteral("mtp:host=Galaxy_1 -> Galaxy_1"),
                                QStringLiteral("mtp:host=Pixel%207_A1B2 -> Pixel 7_A1B2")};

class GvfsMtpNamesTest : public zt::test::PrivateBusTest {
protected:
    zt::test::TempHome home;
};

TEST_F(GvfsMtpNamesTest, DevicesTakeTheNamesTheFileManagerShows)
{
    GvfsTrackerStandIn tracker(Connect(QStringLiteral("gvfs-tracker")));
    ASSERT_TRUE(tracker.Registered());
    tracker.Tracker.SetMounts({
        // Found by its folder.
        {QStringLiteral("Pixel 7"), MountFolder(QStringLiteral("mtp:host=Pixel%207_A1B2")), "mtp", "Pixel 7_A1B2"},
        // A tracker without FUSE gives no folder: found by its host.
        {QStringLiteral("Galaxy S21"), QByteArray(), "mtp", "SAMSUNG_Android_R58"},
        // One name for two phones: each keeps its host.
        {QStringLiteral("Moto"), MountFolder(QStringLiteral("mtp:host=Moto_1")), "mtp", "Moto_1"},
        {QStringLiteral("Moto"), MountFolder(QStringLiteral("mtp:host=Moto_2")), "mtp", "Moto_2"},
        // Not an MTP mount, though its host matches one.
        {QStringLiteral("Share"), MountFolder(QStringLiteral("smb-share:server=nas,share=photos")), "smb-share",
         "Untracked"},
    });

    // Without an MTP folder the tracker is not asked.
    MakeMounts({QStringLiteral("smb-share:server=nas,share=photos")});
    EXPECT_TRUE(Devices().isEmpty());
    EXPECT_TRUE(tracker.Tracker.Calls().isEmpty());

    MakeMounts({QStringLiteral("mtp:host=Pixel%207_A1B2"), QStringLiteral("mtp:host=SAMSUNG_Android_R58"),
                QStringLiteral("mtp:host=Moto_1"), QStringLiteral("mtp:host=Moto_2"),
                QStringLiteral("mtp:host=Untracked")});
    EXPECT_EQ(Devices(), (QStringList{
                             QStringLiteral("mtp:host=Moto_1 -> Moto_1"),
                             QStringLiteral("mtp:host=Moto_2 -> Moto_2"),
                             QStringLiteral("mtp:host=Pixel%207_A1B2 -> Pixel 7"),
                             QStringLiteral("mtp:host=SAMSUNG_Android_R58 -> Galaxy S21"),
                             QStringLiteral("mtp:host=Untracked -> Untracked"),
                         }));
    // Only the mounts the file manager shows.
    EXPECT_EQ(tracker.Tracker.Calls(), QList<bool>{true});
}

TEST_F(GvfsMtpNamesTest, WithoutATrackerTheHostNames)
{
    MakeMounts({QStringLiteral("mtp:host=Pixel%207_A1B2"), QStringLiteral("mtp:host=Galaxy_1")});
    EXPECT_EQ(Devices(), kHostNamed);
}

// No bus at all: every test executable starts off the machine's buses.
TEST(GvfsMtpNamesNoBusTest, WithoutABusTheHostNames)
{
    zt::test::TempHome home;
    MakeMounts({QStringLiteral("mtp:host=Pixel%207_A1B2"), QStringLiteral("mtp:host=Galaxy_1")});
    EXPECT_EQ(Devices(), kHostNamed);
}

} // namespace
