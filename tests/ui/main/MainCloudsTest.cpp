#include "platform/RegistryStore.h"
#include "support/TempHome.h"
#include "sysinfo/QStringPrinter.h"
#include "ui/look/ThemeImageList.h"
#include "ui/main/folders/MainClouds.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kKey = QStringLiteral("Software\\Zentrovo");

struct PlaceCase {
    double scale;
    int32_t row;
    QRect icon, name, folder;
};

// Design sizes times the scale, truncated: 10, 28 + row x 35, 110 and 290.
TEST(CloudRowPlace, FollowsTheScale)
{
    const PlaceCase cases[] = {
        {1.0, 0, {10, 30, 21, 18}, {41, 28, 110, 20}, {161, 28, 290, 20}},
        {1.0, 12, {10, 450, 21, 18}, {41, 448, 110, 20}, {161, 448, 290, 20}},
        {1.5, 0, {15, 45, 21, 18}, {51, 42, 165, 20}, {231, 42, 435, 20}},
        {1.5, 3, {15, 201, 21, 18}, {51, 198, 165, 20}, {231, 198, 435, 20}},
    };
    for (const PlaceCase& c : cases) {
        const TCloudRowPlace place = CloudRowPlace(c.row, c.scale, 21, 18, 20);
        EXPECT_EQ(place.Icon, c.icon) << c.scale << " row " << c.row;
        EXPECT_EQ(place.NameEdit, c.name) << c.scale << " row " << c.row;
        EXPECT_EQ(place.FolderEdit, c.folder) << c.scale << " row " << c.row;
    }
    // The pitch is truncated before it is multiplied: 12 x 52, not 12 x 52.5.
    EXPECT_EQ(CloudSpacerPlace(1.0, 20), QRect(1, 468, 1, 13));
    EXPECT_EQ(CloudSpacerPlace(1.5, 20), QRect(1, 686, 1, 19));
}

class DiskCloudRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<platform::RegistryStore>(home.path() + "/registry.json");
        platform::RegistryStore::setGlobalForTests(store.get());
    }
    void TearDown() override { platform::RegistryStore::setGlobalForTests(nullptr); }

    zt::test::TempHome home;
    std::unique_ptr<platform::RegistryStore> store;
    TThemeImageList icons{21, 18};
    QWidget page;
};

TEST_F(DiskCloudRows, CreateOnceShowDefaultsSaveAndClear)
{
    for (double scale : {1.0, 1.5}) {
        TDiskCloud clouds(&page, icons, scale, kKey);
        clouds.CreateCloudRows();
        ASSERT_EQ(clouds.Rows().size(), size_t(CloudRowCount));
        const QLineEdit* first = clouds.Rows()[0].NameEdit;
        clouds.CreateCloudRows();
        ASSERT_EQ(clouds.Rows().size(), size_t(CloudRowCount));
        EXPECT_EQ(clouds.Rows()[0].NameEdit, first);

        const int32_t height = first->height();
        for (int32_t row = 0; row < CloudRowCount; ++row) {
            const TCloudRowPlace place = CloudRowPlace(row, scale, 21, 18, height);
            const TDiskCloud::Row& controls = clouds.Rows()[size_t(row)];
            EXPECT_EQ(controls.Icon->geometry(), place.Icon);
            EXPECT_EQ(controls.NameEdit->geometry(), place.NameEdit);
            EXPECT_EQ(controls.FolderEdit->geometry(), place.FolderEdit);
            EXPECT_FALSE(controls.NameEdit->hasFrame());
        }
        EXPECT_EQ(clouds.Spacer()->geometry(), CloudSpacerPlace(scale, height));
        // The folder as it is on this machine; a service without a Linux
        // client has none.
        EXPECT_EQ(clouds.Rows()[0].FolderEdit->text(), home.path() + "/OneDrive");
        EXPECT_EQ(clouds.Rows()[1].FolderEdit->text(), "");
        EXPECT_EQ(clouds.Rows()[5].FolderEdit->text(), home.path() + "/pCloudDrive");

        std::vector<QPointer<QWidget>> controls{clouds.Spacer()};
        for (const TDiskCloud::Row& row : clouds.Rows())
            controls.insert(controls.end(), {row.Icon, row.NameEdit, row.FolderEdit});
        clouds.ClearCloudRows();
        EXPECT_TRUE(clouds.Rows().empty());
        for (const QPointer<QWidget>& control : controls)
            EXPECT_TRUE(control.isNull());
    }
}

// An edit reaches the store at the save and shows at the next start.
TEST_F(DiskCloudRows, SavedEditsComeBack)
{
    {
        TDiskCloud clouds(&page, icons, 1.0, kKey);
        clouds.CreateCloudRows();
        clouds.Rows()[12].NameEdit->setText("Nextcloud");
        clouds.Rows()[12].FolderEdit->setText("/home/<UserAccount>/Nextcloud");
        clouds.SaveCloudRows();
        clouds.ClearCloudRows();
    }
    TDiskCloud again(&page, icons, 1.0, kKey);
    again.CreateCloudRows();
    EXPECT_EQ(again.Rows()[12].NameEdit->text(), "Nextcloud");
    EXPECT_EQ(again.Rows()[12].FolderEdit->text(), "/home/<UserAccount>/Nextcloud");
    EXPECT_EQ(again.RowTexts()[2].Name, "DropBox");
}

} // namespace
