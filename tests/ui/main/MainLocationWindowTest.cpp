/*
 * Tests the main window's location tree over a system of the test's own. Each test gets a
 * temporary home, a registry file of its own and a mount table listing the root and one temporary
 * volume. TfMain is then built with hooks that create only the clouds page and the location view.
 * The fixture's helpers read the tree through the TDiskView behind LocationTree and read the file
 * grid named sgFiles. The tests cover the tree's roots and build log, selection and expansion
 * feeding the grid, check boxes greyed by Compare files, rebuilds keeping the lists and the disk
 * list, cloud rows becoming Quick access nodes, and profiles checking folders through the tree.
 */
#include "platform/Locations.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "settings/Lang.h"
#include "settings/ProgramKey.h"
#include "settings/Profiles.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/FileTree.h"
#include "support/LogCapture.h"
#include "support/SystemRoot.h"
#include "support/TempHome.h"
#include "sysinfo/SysinfoDiskList.h"
#include "ui/look/TreeEx.h"
#include "ui/look/TreeExView.h"
#include "ui/main/Main.h"
#include "ui/main/profiles/MainProfiles.h"
#include "ui/main/folders/MainClouds.h"
#include "ui/main/profiles/MainControlsSettings.h"
#include "ui/main/folders/MainLocationView.h"
#include "ui/main/folders/MainLocationWindow.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using zt::test::makeFile;
using zt::test::makeFolder;

// The main window with its location tree over a mount table of the test's
// own: the root file system and one volume, a temporary folder.
class LocationWindowTest : public ::testing::Test {
protected:
    zt::test::TempHome home;
    // The store is installed as the global one in SetUp and removed in TearDown, so registry reads
    // and writes during a test go to this file.
    std::unique_ptr<platform::RegistryStore> store =
        std::make_unique<platform::RegistryStore>(platform::configDir() + QStringLiteral("/registry.json"));
    zt::test::LogCapture log{3};
    QTemporaryDir volume;
    zt::test::SystemTree system;
    // Optional so that SetUp can build it only after the mount table has been written, and
    // TearDown can drop it before the language and store are released.
    std::optional<zt::test::SystemRoot> root;
    std::unique_ptr<TfMain> form;

    void SetUp() override
    {
        // Installed first so that the default settings and the window built below use this test's
        // store.
        platform::RegistryStore::setGlobalForTests(store.get());
        SetDefaultSettings(true);
        makeFolder(volume.path() + "/beta");
        makeFolder(volume.path() + "/Alpha");
        // b.txt and B.txt differ only in case, and both exist as separate files; b.txt holds two
        // bytes, which the grid test reads back as "2 B".
        makeFile(volume.path() + "/b.txt", "12");
        makeFile(volume.path() + "/B.txt");
        // Two mountinfo lines: the root on /dev/sda1 and the volume on /dev/sda2, its path encoded
        // with QFile::encodeName so it matches the file system's byte form.
        system.write("/proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                             "2 1 8:2 / " + QFile::encodeName(volume.path()) +
                                                 " rw - ext4 /dev/sda2 rw\n");
        root.emplace(system.path());
        // The program's own English texts.
        auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(lang);
        // Cleared first so that hooks set by other tests play no part in building the window.
        MainCreateHooks() = {};
        MainCreateHooks().Clouds = [](TfMain& f) { return MakeMainClouds(f); };
        MainCreateHooks().LocationView = [](TfMain& f) { return MakeMainLocationView(f); };
        // Built last, once the registry, settings, mounts, language and hooks are in place.
        form = std::make_unique<TfMain>(TMainStartOptions{});
    }
    void TearDown() override
    {
        // The window goes first, before the hooks, system root, language and store it was built
        // with, undoing SetUp in reverse.
        form.reset();
        MainCreateHooks() = {};
        root.reset();
        SetLang(nullptr);
        platform::RegistryStore::setGlobalForTests(nullptr);
    }

    // The location tree is reached as a TDiskView to use its root accessors.
    TDiskView& view() const { return *dynamic_cast<TDiskView*>(form->LocationTree); }
    QTableWidget& files() const { return *form->findChild<QTableWidget*>(QStringLiteral("sgFiles")); }
    QStringList fileColumn() const
    {
        QStringList names;
        // Starts at row 1 because row 0 holds no file: selecting a root leaves the grid with a row
        // count of 1.
        for (int row = 1; row < files().rowCount(); ++row)
            names << files().item(row, 0)->text();
        return names;
    }
    TTreeExNode* volumeNode() const { return view().ThisPcRoot()->FindChild(volume.path()); }
    // Sums how often the path appears across every device's Roots in DiskList; 1 means that no
    // rebuild has added the volume a second time.
    int rootsOf(const QString& path) const
    {
        int count = 0;
        for (const auto& device : *DiskList)
            count += int(device->Roots.count(path));
        return count;
    }
};

TEST_F(LocationWindowTest, TheTreeTakesTheScrollBoxsPlaceWithItsRootsInOrder)
{
    ASSERT_NE(form->LocationTree, nullptr);
    ASSERT_NE(form->FolderPanel, nullptr);
    auto* treeView = form->findChild<TTreeExView*>(QStringLiteral("TreeExDirsView"));
    ASSERT_NE(treeView, nullptr);
    // The tree view only becomes visible once the window is sized and shown; sbDirs is the scroll
    // box that the tree replaces.
    form->resize(1100, 700);
    form->show();
    EXPECT_TRUE(treeView->isVisible());
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("sbDirs"))->isVisible());

    const TTreeExNode* top = view().TopRoot();
    EXPECT_EQ(top->GetCaption(), "Desktop");
    QStringList captions;
    for (const TTreeExNode* child : top->Children)
        captions << child->GetCaption();
    EXPECT_EQ(captions, QStringList({"Search for files", "Compare files", "Quick access", "External devices",
                                     "This PC", "Network"}));
    EXPECT_EQ(view().QuickAccessRoot()->GetChild(0)->GetCaption(), "Home");

    // The build log's first four DiskView records fix the order of the first steps; the LocalDisks
    // step may come anywhere, and the last record closes the outer step.
    EXPECT_EQ(log.records("DiskView").mid(0, 4),
              QStringList({"CreateRootTeDirs: Begin Step CreateRootTeDirs", "CreateRootTeDirs: Begin Step tenLibraries",
                           "Libraries: Begin Step", "Libraries: End Step"}));
    EXPECT_TRUE(log.records("DiskView").contains("LocalDisks: End Step LocalDisks"));
    EXPECT_EQ(log.records("DiskView").last(), "CreateRootTeDirs: End Step CreateRootTeDirs");
}

// Selecting a volume lists its files in the grid; expanding it adds its
// folders; checking Compare files greys every other box until unchecked.
TEST_F(LocationWindowTest, TheTreesEventsFillTheGridAndTheNodes)
{
    TTreeExNode* disk = volumeNode();
    ASSERT_NE(disk, nullptr);
    disk->Tree->SelectNode(disk);
    // Upper case sorts first, so B.txt is row 1 and b.txt is row 2, whose size column reads "2 B"
    // for its two bytes.
    EXPECT_EQ(fileColumn(), QStringList({"B.txt", "b.txt"}));
    EXPECT_EQ(files().item(2, 1)->text(), "2 B");

    disk->ToggleExpansion();
    // The volume's two folders, beta and Alpha, are listed with Alpha first.
    ASSERT_EQ(disk->ChildCount(), 2);
    EXPECT_EQ(disk->GetChild(0)->GetCaption(), "Alpha");

    disk->Tree->SelectNode(view().ThisPcRoot());
    EXPECT_EQ(files().rowCount(), 1) << "a root lists no files";

    TTreeExNode* compare = view().CompareFilesRoot();
    // Checking Compare files deactivates the check boxes on other nodes, the volume and Search for
    // files included; a second toggle restores them.
    compare->ToggleCheck();
    EXPECT_FALSE(disk->Row.CheckBoxActive);
    EXPECT_FALSE(view().SearchFilesRoot()->Row.CheckBoxActive);
    compare->ToggleCheck();
    EXPECT_TRUE(disk->Row.CheckBoxActive);
    EXPECT_TRUE(view().SearchFilesRoot()->Row.CheckBoxActive);
}

// A rebuild keeps both lists (names differing in case are two files, a
// vanished one has empty cells) and enters each volume once in the disk list.
TEST_F(LocationWindowTest, RebuildsKeepTheListsAndTheDiskList)
{
    const QString a = volume.path() + "/a.jpg";
    makeFile(a, "1234");
    // A.jpg is never created, so its row has empty cells, while a.jpg has four bytes.
    view().SearchFilesList() << a << volume.path() + "/A.jpg";
    view().CompareFilesList() << a;
    ASSERT_NE(DiskList, nullptr);
    EXPECT_EQ(rootsOf(volume.path()), 1);
    // Two reloads in a row; the counts below show that each volume and the root still have one
    // entry.
    for (int i = 0; i < 2; ++i)
        form->miDirsReLoadTreeExClick(nullptr);
    EXPECT_EQ(rootsOf(volume.path()), 1);
    EXPECT_EQ(rootsOf("/"), 1);

    view().TopRoot()->Tree->SelectNode(view().SearchFilesRoot());
    // A.jpg sorts before a.jpg; row 1 is the missing file with empty cells, and row 2 shows "4 B"
    // for a.jpg.
    EXPECT_EQ(fileColumn(), QStringList({volume.path() + "/A.jpg", a}));
    EXPECT_TRUE(files().item(1, 1)->text().isEmpty());
    EXPECT_TRUE(files().item(1, 2)->text().isEmpty());
    EXPECT_EQ(files().item(2, 1)->text(), "4 B");
    view().TopRoot()->Tree->SelectNode(view().CompareFilesRoot());
    EXPECT_EQ(fileColumn(), QStringList({a}));
}

// The clouds page's rows give Quick access its cloud nodes after the user
// folders, once per build, and reach the registry when the window saves.
TEST_F(LocationWindowTest, CloudRowsGiveQuickAccessNodesAndAreSaved)
{
    ASSERT_NE(form->DiskCloud, nullptr);
    makeFolder(home.path() + "/OneDrive");
    makeFolder(home.path() + "/Shared");
    // The row at index 12 is filled in; after saving, it is read back from key Cloud\012, and
    // Cloud then holds 13 keys.
    const TDiskCloud::Row& free = form->DiskCloud->Rows()[12];
    free.NameEdit->setText("Shared");
    // The folder is written with the <UserAccount> placeholder in place of the home folder's own
    // name; the node built from it points at home.path()/Shared.
    free.FolderEdit->setText(QFileInfo(home.path()).path() + "/<UserAccount>/Shared");
    for (int i = 0; i < 2; ++i)
        form->miDirsReLoadTreeExClick(nullptr);

    const TTreeExNode* quick = view().QuickAccessRoot();
    QStringList clouds;
    for (const TTreeExNode* child : quick->Children)
        if (child->Kind >= 19 && child->Kind <= 32)
            clouds << QString::number(child->Kind) + u' ' + child->GetCaption() + u' ' + child->GetName();
    EXPECT_EQ(clouds, QStringList({"19 OneDrive " + home.path() + "/OneDrive", "32 Shared " + home.path() + "/Shared"}));
    // The second-to-last child of Quick access is the OneDrive node, placing the clouds after the
    // user folders.
    EXPECT_EQ(quick->GetChild(quick->ChildCount() - 2)->Kind, 19) << "after the user folders";

    SaveControlsSettings(*form);
    Registry registry(Registry::Access::Read);
    // Opened without creating the key, so a missing key fails the assertion; the path is stored as
    // typed, placeholder included.
    ASSERT_TRUE(registry.openKey(ProgramRegistryKey() + "\\Cloud\\012", false));
    EXPECT_EQ(registry.readString("PathFilename"), QFileInfo(home.path()).path() + "/<UserAccount>/Shared");
    ASSERT_TRUE(registry.openKey(ProgramRegistryKey() + "\\Cloud", false));
    EXPECT_EQ(registry.getKeyNames().size(), 13);
}

// The profiles check and read the folders through the tree.
TEST_F(LocationWindowTest, ProfilesReachTheTree)
{
    TProfileFolders* folders = form->Profiles().ProfileFolders;
    ASSERT_NE(folders, nullptr);
    // Returns the number of paths found in the tree: one of the two here, as the second is not in
    // the tree.
    EXPECT_EQ(folders->CheckPaths({{volume.path(), true}, {"/not/in/the/tree", true}}), 1);
    EXPECT_EQ(folders->GetCheckedPaths(), QList<TProfileFolder>({{volume.path(), true}}));
    folders->UncheckAll();
    EXPECT_TRUE(folders->GetCheckedPaths().isEmpty());
}

} // namespace
