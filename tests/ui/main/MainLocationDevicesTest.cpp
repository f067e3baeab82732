#include "platform/DeclaredDevices.h"
#include "platform/Locations.h"
#include "support/FileTree.h"
#include "support/TempHome.h"
#include "sysinfo/QStringPrinter.h"
#include "ui/look/TreeEx.h"
#include "ui/main/folders/MainLocationView.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList childrenOf(const TTreeExNode* node)
{
    QStringList children;
    for (const TTreeExNode* child : node->Children)
        children << child->GetPath() + u' ' + child->SecondText;
    return children;
}

// A folder declared as a device shows under External devices; opening its
// nodes lists the device's folders as nodes and its files as rows.
TEST(MainLocationDevices, DeclaredDeviceListsItsFolders)
{
    zt::test::TempHome home;
    const QString phone = home.path() + "/phone";
    zt::test::makeFile(phone + "/DCIM/Camera/a.jpg", "12345");
    zt::test::makeFile(phone + "/DCIM/b.jpg", "1");
    zt::test::makeFolder(phone + "/Music");
    ASSERT_TRUE(QDir().mkpath(platform::configDir()));
    QFile declaration(platform::declaredDevicesFile());
    ASSERT_TRUE(declaration.open(QIODevice::WriteOnly));
    declaration.write("{\"devices\": [{\"id\": \"p1\", \"name\": \"Phone\", \"folder\": \"" + phone.toUtf8() + "\"}]}");
    declaration.close();

    TTreeEx tree;
    std::vector<TFileRow> rows;
    TDiskView view(tree, [&rows](const std::vector<TFileRow>& shown) { rows = shown; }, 0, true);
    ASSERT_EQ(view.DevicesRoot()->ChildCount(), 1);
    TTreeExNode* device = view.DevicesRoot()->GetChild(0);
    EXPECT_EQ(device->Kind, tdPortableDevice);
    EXPECT_EQ(device->GetCaption(), "Phone");
    EXPECT_EQ(device->GetPath(), "#Phone");

    view.LoadNodeContent(device, true, false);
    EXPECT_EQ(childrenOf(device), (QStringList{"#Phone/DCIM DCIM", "#Phone/Music Music"}));
    TTreeExNode* dcim = device->GetChild(0);
    view.LoadNodeContent(dcim, true, true);
    EXPECT_EQ(childrenOf(dcim), QStringList{"#Phone/DCIM/Camera DCIM/Camera"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Name, "b.jpg");
    EXPECT_EQ(rows[0].SizeText, "1 B");
    EXPECT_FALSE(rows[0].DateText.isEmpty());

    view.LoadNodeContent(dcim->GetChild(0), false, true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Name, "a.jpg");
    EXPECT_EQ(tree.FindNodeByPath("#Phone/DCIM/Camera", tree.FindTopNode("#Phone"))->SecondText, "DCIM/Camera");
}

} // namespace
