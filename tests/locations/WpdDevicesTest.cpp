/*
 * Checks how the device client builds its list from the declared-devices file and from gvfs
 * mounts, and how device paths are parsed. Each test writes the declaration or the mount folders
 * first and only then creates a client on the fixture's step clock, since the client reads the
 * devices when it is built. Names collects the kept devices in list order, so each expected name
 * list also pins that order.
 */
#include "locations/Wpd.h"

#include "locations/WpdObject.h"
#include "locations/WpdTestSupport.h"
#include "locations/WpdWalks.h"
#include "platform/GvfsMtpDevices.h"

#include <QStringList>

#include <gtest/gtest.h>

using wpdtest::Declare;
using wpdtest::Device;

namespace {

class WpdDevicesTest : public wpdtest::WpdFixture {
protected:
    static QStringList Names(const TWpd& wpd)
    {
        QStringList names;
        for (const auto& device : wpd.DeviceList)
            names.append(device->DeviceName);
        return names;
    }
};

TEST_F(WpdDevicesTest, NothingDeclaredListsNoDeviceAndLogsNothing)
{
    // With no declared file and no mounts the client lists nothing, counts nothing reported and
    // writes no "Wpd" log record.
    const auto wpd = wpdtest::Client(clock);
    EXPECT_EQ(wpd->DeviceCount(), 0);
    EXPECT_EQ(wpd->ReportedCount(), 0u);
    EXPECT_TRUE(logCapture.records(QStringLiteral("Wpd")).isEmpty()) << logText().toStdString();
}

TEST_F(WpdDevicesTest, KeepsUsableDevicesUnderUniqueNames)
{
    const QString second = home.path() + QStringLiteral("/second");
    zt::test::makeFolder(second);
    // Of the eight entries only three are kept: 2 has an empty name and is listed under its
    // description " description"; 3 and 8 repeat a name already kept; 4, 5 and 6 have a hidden
    // root, an unopenable folder or a missing folder.
    Declare({
        Device(QStringLiteral("1"), QStringLiteral("Phone"), phone),
        Device(QStringLiteral("2"), QString(), second),
        Device(QStringLiteral("3"), QStringLiteral("Phone"), second),
        Device(QStringLiteral("4"), QStringLiteral("Hidden"), second, {{QStringLiteral("hiddenRoot"), true}}),
        Device(QStringLiteral("5"), QStringLiteral("Locked"), second, {{QStringLiteral("unopenable"), true}}),
        Device(QStringLiteral("6"), QStringLiteral("Gone"), home.path() + QStringLiteral("/missing")),
        Device(QStringLiteral("7"), QStringLiteral("A/B"), second),
        // "/" becomes "_" before the uniqueness test.
        Device(QStringLiteral("8"), QStringLiteral("A_B"), second),
    });
    const auto wpd = wpdtest::Client(clock);
    EXPECT_EQ(Names(*wpd), (QStringList{QStringLiteral("Phone"), QStringLiteral(" description"), QStringLiteral("A_B")}));
    // ReportedCount counts every declared entry, kept or not: 8.
    EXPECT_EQ(wpd->ReportedCount(), 8u);
    const QString sameName =
        QStringLiteral("There is already a device with the same name. This device will not be taken into account");
    // One rejection line each for devices 3 and 8.
    EXPECT_EQ(Logged(sameName), 2);
    EXPECT_TRUE(logText().contains(QStringLiteral("Dump: [Phone]"))) << logText().toStdString();
    // The first declaration of a name wins: "Phone" keeps id 1 rather than 3, and "A_B" keeps 7
    // rather than 8.
    EXPECT_EQ(wpd->FindDevice(QStringLiteral("Phone"))->DeviceID, QStringLiteral("1"));
    EXPECT_EQ(wpd->FindDevice(QStringLiteral("A_B"))->DeviceID, QStringLiteral("7"));
}

TEST_F(WpdDevicesTest, DeviceNamesAndPaths)
{
    DeclarePhone();
    const auto wpd = wpdtest::Client(clock);
    TWpdDevice* device = wpd->FindDevice(QStringLiteral("Phone"));
    ASSERT_NE(device, nullptr);
    struct Case {
        QString Text;
        bool Finds;
        QString DeviceName;
        QString Stripped;
        QString ShellPath;
    };
    // FindDevice matches the device name with or without a leading "#", but never a subpath,
    // another case or an empty text; GetWpdDeviceName needs the "#" and stops at the first "/";
    // StripWpdPrefix drops only that "#"; the shell path maps the rest onto the phone folder,
    // "#Phone" giving the folder with a trailing "/".
    const Case cases[] = {
        {QStringLiteral("Phone"), true, QString(), QStringLiteral("Phone"), QString()},
        {QStringLiteral("#Phone"), true, QStringLiteral("Phone"), QStringLiteral("Phone"), phone + u'/'},
        {QStringLiteral("#Phone/DCIM"), false, QStringLiteral("Phone"), QStringLiteral("Phone/DCIM"),
         phone + QStringLiteral("/DCIM")},
        {QStringLiteral("#Phone/DCIM/a.jpg"), false, QStringLiteral("Phone"), QStringLiteral("Phone/DCIM/a.jpg"),
         phone + QStringLiteral("/DCIM/a.jpg")},
        {QStringLiteral("phone"), false, QString(), QStringLiteral("phone"), QString()},
        {QStringLiteral("/Photos"), false, QString(), QStringLiteral("/Photos"), QString()},
        {QString(), false, QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        EXPECT_EQ(wpd->FindDevice(c.Text), c.Finds ? device : nullptr);
        EXPECT_EQ(GetWpdDeviceName(c.Text), c.DeviceName);
        EXPECT_EQ(StripWpdPrefix(c.Text), c.Stripped);
        // Shell paths are asked only for texts that start with "#".
        if (c.Text.startsWith(u'#')) {
            EXPECT_EQ(GetWpdShellPath(*device, c.Text), c.ShellPath);
        }
    }
    EXPECT_EQ(wpd->GetDevice(0), device);
    // GetDevice returns null for any index outside 0 to DeviceCount() - 1.
    EXPECT_EQ(wpd->GetDevice(wpd->DeviceCount()), nullptr);
    EXPECT_EQ(wpd->GetDevice(-1), nullptr);
}

TEST_F(WpdDevicesTest, GvfsMountsAreDevicesWithHiddenDotNamesAndKinds)
{
    // The mount folder's name is percent-encoded: the device is listed under the decoded host
    // "Pixel 7_A1B2" and keeps the raw folder name as its id.
    const QString mount = platform::gvfsMountsFolder() + QStringLiteral("/mtp:host=Pixel%207_A1B2");
    zt::test::makeFile(mount + QStringLiteral("/DCIM/Camera/IMG_1.JPG"));
    zt::test::makeFile(mount + QStringLiteral("/.thumbnails/t.jpg"));
    zt::test::makeFile(mount + QStringLiteral("/Music/song.mp3"));
    zt::test::makeFile(mount + QStringLiteral("/notes.txt"));
    zt::test::makeFile(mount + QStringLiteral("/.nomedia"));
    // A non-mtp mount beside it must not become a device.
    zt::test::makeFolder(platform::gvfsMountsFolder() + QStringLiteral("/smb-share:server=nas,share=photos"));

    const auto wpd = wpdtest::Client(clock);
    ASSERT_EQ(Names(*wpd), QStringList{QStringLiteral("Pixel 7_A1B2")});
    TWpdDevice& device = *wpd->GetDevice(0);
    EXPECT_EQ(device.DeviceID, QStringLiteral("mtp:host=Pixel%207_A1B2"));
    EXPECT_EQ(GetWpdShellPath(device, QStringLiteral("#Pixel 7_A1B2/DCIM")), mount + QStringLiteral("/DCIM"));

    TWpdObjects folders;
    TWpdObjects files;
    EnumerateObjectContent(device, QStringLiteral("DEVICE"), QStringLiteral("#Pixel 7_A1B2"), &folders, &files);
    QStringList listed;
    for (const TWpdObjects* list : {&folders, &files})
        for (const auto& object : *list)
            listed.append(QStringLiteral("%1 %2 %3").arg(object->usObjectID).arg(object->eContentType).arg(
                object->bHidden ? QStringLiteral("hidden") : QStringLiteral("shown")));
    folders.clear();
    files.clear();
    // Folders come first, then files, each sorted by name; every name starting with "." is hidden.
    EXPECT_EQ(listed, (QStringList{
                          QStringLiteral(".thumbnails 8 hidden"),
                          QStringLiteral("DCIM 8 shown"),
                          QStringLiteral("Music 8 shown"),
                          QStringLiteral(".nomedia 5 hidden"),
                          QStringLiteral("notes.txt 5 shown"),
                      }));
    TWpdObject image(device, QStringLiteral("DCIM/Camera/IMG_1.JPG"), QStringLiteral("#Pixel 7_A1B2/DCIM/Camera"));
    ASSERT_EQ(image.Open(nullptr), 0);
    EXPECT_EQ(image.eContentType, WPD_CONTENT_IMAGE);
    EXPECT_EQ(image.iObjectSize, 1);
    // An empty parent path still opens the object by its path below the mount, and the ".mp3" name
    // gives the audio kind.
    TWpdObject song(device, QStringLiteral("Music/song.mp3"), QString());
    ASSERT_EQ(song.Open(nullptr), 0);
    EXPECT_EQ(song.eContentType, WPD_CONTENT_AUDIO);
}

} // namespace
