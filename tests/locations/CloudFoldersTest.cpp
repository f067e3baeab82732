#include "locations/CloudFolders.h"
#include "platform/Registry.h"
#include "platform/RegistryError.h"
#include "support/SystemRoot.h"
#include "support/TempHome.h"
#include "sysinfo/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kKey = QStringLiteral("Software\\Zentrovo");

// A registry file of its own under a temporary HOME.
class CloudFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<platform::RegistryStore>(home.path() + "/registry.json");
        platform::RegistryStore::setGlobalForTests(store.get());
    }
    void TearDown() override { platform::RegistryStore::setGlobalForTests(nullptr); }

    QString account() const { return QDir(home.path()).dirName(); }
    QString parentOfHome() const { return QFileInfo(home.path()).path(); }

    zt::test::TempHome home;
    std::unique_ptr<platform::RegistryStore> store;
};

std::vector<TCloudRowText> defaultRows()
{
    std::vector<TCloudRowText> rows;
    for (const TCloudDefault& cloud : DefaultClouds())
        rows.push_back({cloud.Name, cloud.Folder});
    return rows;
}

// The defaults are the Linux clients' own folders, written out; a service
// without one has an empty folder.
TEST_F(CloudFolders, DefaultsAreTheLinuxClientsFoldersUnderTheHome)
{
    const QString h = home.path();
    const std::vector<TCloudRowText> rows = ReadCloudRows(kKey);
    ASSERT_EQ(rows.size(), size_t(CloudRowCount));
    const QString expected[CloudRowCount] = {
        h + "/OneDrive", "", h + "/Dropbox", "", h + "/MEGA", h + "/pCloudDrive", "", h + "/kDrive", "", "", "",
        h + "/Koofr",    "",
    };
    for (int32_t row = 0; row < CloudRowCount; ++row)
        EXPECT_EQ(rows[size_t(row)].Folder, expected[row]) << row;
    EXPECT_EQ(rows[1].Name, "Google Drive");
    EXPECT_TRUE(rows[12].Name.isEmpty());
    // The placeholder is still understood where a user wrote it, with its
    // exact spelling only.
    EXPECT_EQ(ExpandUserAccount("/a/<useraccount>/<UserAccount>"), "/a/<useraccount>/" + account());
}

// Rows saved by earlier versions hold their defaults (drive letters, the
// placeholder under the homes' parent): those show today's; what the user
// wrote stays.
TEST_F(CloudFolders, FormerDefaultsStoredInTheRowsGiveWayToTodays)
{
    const QString accounts = parentOfHome() + "/<UserAccount>/";
    std::vector<TCloudRowText> stored = defaultRows();
    stored[0].Folder = accounts + "OneDrive";
    stored[1].Folder = "G:";
    stored[4].Folder = accounts + "Documents/MEGA";
    stored[5].Folder = "P:";
    stored[7].Folder = accounts + "Mine";
    stored[9].Folder = "J:";
    SaveCloudRows(kKey, stored);
    const std::vector<TCloudRowText> rows = ReadCloudRows(kKey);
    EXPECT_EQ(rows[0].Folder, home.path() + "/OneDrive");
    EXPECT_EQ(rows[1].Folder, "");
    EXPECT_EQ(rows[4].Folder, home.path() + "/MEGA");
    EXPECT_EQ(rows[5].Folder, home.path() + "/pCloudDrive");
    EXPECT_EQ(rows[7].Folder, accounts + "Mine");
    EXPECT_EQ(rows[9].Folder, "J:");
}

// The dump of the store after a save: every row under its padded key, the
// placeholder kept as the user sees it.
TEST_F(CloudFolders, SaveWritesEveryRowAndReadsBack)
{
    std::vector<TCloudRowText> rows = defaultRows();
    rows[3] = {"Mine", "/data/<UserAccount>/sync"};
    SaveCloudRows(kKey, rows);
    store->save();

    QFile file(home.path() + "/registry.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray dump = file.readAll();
    for (int32_t row = 0; row < CloudRowCount; ++row)
        EXPECT_TRUE(dump.contains(QStringLiteral("\"%1\"").arg(row, 3, 10, QChar('0')).toUtf8())) << row;
    EXPECT_TRUE(dump.contains("\"/data/<UserAccount>/sync\""));
    EXPECT_EQ(GetCloudRegistryKey(kKey, 7), "Software\\Zentrovo\\Cloud\\007");

    Registry registry(Registry::Access::Read);
    ASSERT_TRUE(registry.openKey(kKey + "\\Cloud", false));
    QStringList expected;
    for (int32_t row = 0; row < CloudRowCount; ++row)
        expected.append(QStringLiteral("%1").arg(row, 3, 10, QChar('0')));
    EXPECT_EQ(registry.getKeyNames(), expected);
    ASSERT_TRUE(registry.openKey(kKey + "\\Cloud\\003", false));
    EXPECT_EQ(registry.getValueNames(), QStringList({"Name", "PathFilename"}));
    registry.closeKey();

    // Read back as stored, then one deleted key shows that row's defaults.
    std::vector<TCloudRowText> again = ReadCloudRows(kKey);
    EXPECT_EQ(again[3].Name, "Mine");
    EXPECT_EQ(again[3].Folder, "/data/<UserAccount>/sync");
    Registry eraser(Registry::Access::All);
    ASSERT_TRUE(eraser.deleteKey(GetCloudRegistryKey(kKey, 3)));
    eraser.closeKey();
    again = ReadCloudRows(kKey);
    EXPECT_EQ(again[3].Name, "iCloud Drive");
    EXPECT_EQ(again[3].Folder, DefaultClouds()[3].Folder);
}

// One refused row loses no other row, and its error still comes out.
TEST_F(CloudFolders, RefusedRowLeavesTheOthersWritten)
{
    std::vector<int32_t> written;
    const auto write = [&](int32_t row, const TCloudRowText&) {
        if (row == 4 || row == 9)
            throw RegistryError(QStringLiteral("refused %1").arg(row));
        written.push_back(row);
    };
    try {
        SaveCloudRowsWith(defaultRows(), write);
        FAIL() << "no error reported";
    } catch (const RegistryError& error) {
        EXPECT_STREQ(error.what(), "refused 4");
    }
    EXPECT_EQ(written, std::vector<int32_t>({0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12}));
}

struct NodeCase {
    const char* what;
    TCloudRowText row;
    bool node;
};

TEST_F(CloudFolders, NodesOfTheRows)
{
    const QString h = home.path();
    ASSERT_TRUE(QDir().mkpath(h + "/Real"));
    QFile file(h + "/AFile");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(h + "/Missing", h + "/Dangling"));
    ASSERT_TRUE(QFile::link(h + "/Real", h + "/Linked"));
    const QString mine = parentOfHome() + "/<UserAccount>/Real";
    ASSERT_TRUE(QDir().mkpath(h + "/G:"));
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(h));

    const NodeCase cases[] = {
        {"renamed row 0, placeholder", {"My sync", mine}, true},
        {"empty name", {"", h + "/Real"}, false},
        {"missing folder", {"Gone", h + "/Missing"}, false},
        {"file", {"File", h + "/AFile"}, false},
        {"dangling link", {"Dangling", h + "/Dangling"}, false},
        {"link to a folder", {"Linked", h + "/Linked"}, true},
        {"empty folder", {"Empty", ""}, false},
        // Looked for in the current folder, where both exist.
        {"relative folder", {"Relative", "Real"}, false},
        {"drive letter", {"Drive", "G:"}, false},
        {"after rejected rows", {"Later", h + "/Real"}, true},
    };
    std::vector<TCloudRowText> rows;
    for (const NodeCase& c : cases)
        rows.push_back(c.row);
    const TCloudVolumes noMounts{[](const QString&) { return false; }, nullptr};
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<TCloudFolderEntry> nodes = CloudNodeEntries(rows, true, noMounts);
        std::vector<TCloudFolderEntry> expected;
        for (size_t i = 0; i < std::size(cases); ++i)
            if (cases[i].node)
                expected.push_back({DefaultClouds()[i].Kind, cases[i].row.Name, ExpandUserAccount(cases[i].row.Folder)});
        ASSERT_EQ(nodes.size(), expected.size()) << pass;
        for (size_t i = 0; i < nodes.size(); ++i) {
            EXPECT_EQ(nodes[i].Kind, expected[i].Kind);
            EXPECT_EQ(nodes[i].Caption, expected[i].Caption);
            EXPECT_EQ(nodes[i].Path, expected[i].Path);
        }
    }
    QDir::setCurrent(current);
    // The row's place gives the kind, whatever the name: row 0 stays 19.
    EXPECT_EQ(CloudNodeEntries(rows, false, noMounts).front().Kind, 19);
    EXPECT_EQ(CloudNodeEntries(rows, false, noMounts).front().Path, h + "/Real");
}

TEST(CloudVolumeName, Matching)
{
    struct {
        const char* name;
        const char* label;
        bool match;
    } cases[] = {
        {"Cloud Drive", "Cloud Drive", true},
        {"Google Drive", "GOOGLE DRIVE", true},
        {"Google Drive", "USB DISK", false},
        {"Cloud Drive", "USB DISK", false},
        {" drive  Drive", "drive", false},
        {"   ", "anything", false},
        {"pCloud Drive", "pcloud", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CloudVolumeNameMatches(c.name, c.label), c.match) << c.name << " / " << c.label;
}

// The rule over a mount table and udev labels: only mount points are
// asked for a label.
TEST_F(CloudFolders, VolumeNameRuleOverTheSystemsMounts)
{
    const QString h = home.path();
    for (const char* folder : {"/cloud", "/usb", "/plain"})
        ASSERT_TRUE(QDir().mkpath(h + folder));
    zt::test::SystemTree tree;
    tree.write("/proc/self/mountinfo",
               ("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                "40 22 8:17 / " + h.toUtf8() + "/cloud rw - vfat /dev/sdb1 rw\n"
                "41 22 8:33 / " + h.toUtf8() + "/usb rw - vfat /dev/sdc1 rw\n"));
    const auto device = [&tree](const char* name, const char* number, const QByteArray& label) {
        tree.write(QStringLiteral("/sys/devices/block/%1/dev").arg(name), QByteArray(number) + "\n");
        tree.link(QStringLiteral("/sys/dev/block/%1").arg(number), QStringLiteral("../../devices/block/%1").arg(name));
        tree.write(QStringLiteral("/run/udev/data/b%1").arg(number), "E:ID_FS_LABEL_ENC=" + label + "\n");
    };
    device("sdb1", "8:17", "Cloud\\x20Drive");
    device("sdc1", "8:33", "USB\\x20DISK");
    zt::test::SystemRoot root(tree.path());

    int labelsAsked = 0;
    TCloudVolumes volumes = SystemCloudVolumes();
    const auto systemLabel = volumes.Label;
    volumes.Label = [&](const QString& folder) {
        ++labelsAsked;
        return systemLabel(folder);
    };
    const std::vector<TCloudRowText> rows = {
        {"Cloud Drive", h + "/cloud"}, {"Cloud Drive", h + "/usb"}, {"Cloud Drive", h + "/plain"}};
    const auto captions = [&](bool check) {
        QStringList paths;
        for (const TCloudFolderEntry& entry : CloudNodeEntries(rows, check, volumes))
            paths.append(QFileInfo(entry.Path).fileName());
        return paths;
    };
    EXPECT_EQ(captions(true), QStringList({"cloud", "plain"}));
    EXPECT_EQ(labelsAsked, 2);
    EXPECT_EQ(captions(false), QStringList({"cloud", "usb", "plain"}));
    EXPECT_EQ(labelsAsked, 2);
}

} // namespace
