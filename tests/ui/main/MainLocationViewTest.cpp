#include "settings/Lang.h"
#include "support/FileTree.h"
#include "support/SystemRoot.h"
#include "support/TempHome.h"
#include "sysinfo/QStringPrinter.h"
#include "ui/look/TreeEx.h"
#include "ui/main/folders/MainLocationView.h"
#include "ui/main/lifecycle/MainWaitCursor.h"

#include <QTemporaryDir>

#include <QDir>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using zt::test::makeFile;
using zt::test::makeFolder;

// The view over a bare tree model, the grid's rows kept for inspection.
struct ViewFixture {
    TTreeEx tree;
    std::vector<TFileRow> rows;
    int shows = 0;
    std::function<void()> onShow; // runs while the rows are being shown
    TDiskView view{tree,
                   [this](const std::vector<TFileRow>& shown) {
                       rows = shown;
                       ++shows;
                       if (onShow)
                           onShow();
                   },
                   0, true};
};

std::vector<int32_t> kindsOf(const TTreeExNode* node)
{
    std::vector<int32_t> kinds;
    for (const TTreeExNode* child : node->Children)
        kinds.push_back(child->Kind);
    return kinds;
}

TEST(MainLocationView, RootsInOrderWithTheirCaptions)
{
    zt::test::TempHome home;
    // Only the user folders that exist are listed, after the home folder.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Desktop"));
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Downloads"));
    ViewFixture f;
    TDiskView& view = f.view;
    ASSERT_EQ(f.tree.Root, view.TopRoot());
    EXPECT_EQ(kindsOf(view.TopRoot()), std::vector<int32_t>({tdSearchFiles, tdCompareFiles, tdQuickAccess,
                                                              tdExternalDevices, tdThisPc, tdNetwork}));
    EXPECT_EQ(view.NetworkRoot()->GetName(), "//");
    EXPECT_TRUE(view.NetworkRoot()->LoadOnEveryExpansion);
    EXPECT_EQ(kindsOf(view.QuickAccessRoot()), std::vector<int32_t>({8, 17, 16}));
    EXPECT_EQ(view.QuickAccessRoot()->GetChild(0)->GetPath(), home.path());
    EXPECT_EQ(view.QuickAccessRoot()->GetChild(1)->GetPath(), home.path() + "/Desktop");
    EXPECT_TRUE(view.DevicesRoot()->Children.empty());

    view.UpdateRootTeDirsCaptions();
    const std::pair<const TTreeExNode*, int32_t> captions[] = {
        {view.TopRoot(), 11030},        {view.SearchFilesRoot(), 11006}, {view.CompareFilesRoot(), 11008},
        {view.QuickAccessRoot(), 11004}, {view.DevicesRoot(), 11005},     {view.ThisPcRoot(), 11001},
        {view.NetworkRoot(), 11002},    {view.QuickAccessRoot()->GetChild(0), 60900},
        {view.QuickAccessRoot()->GetChild(2), 11035},
    };
    for (const auto& [node, id] : captions)
        EXPECT_EQ(node->GetCaption(), GetLangText(id)) << id;
}

// Both lists keep their entries through a rebuild; names differing only in
// case are two files; a vanished one shows empty cells.
TEST(MainLocationView, FileListsSurviveARebuild)
{
    QTemporaryDir dir;
    makeFile(dir.path() + "/a.jpg", "1234");
    ViewFixture f;
    f.view.SearchFilesList() << dir.path() + "/a.jpg" << dir.path() + "/A.jpg" << dir.path() + "/a.jpg";
    f.view.CompareFilesList() << dir.path() + "/a.jpg";

    f.tree.Clear();
    f.view.ClearRootTeDirs();
    EXPECT_EQ(f.view.TopRoot(), nullptr);
    f.view.CreateRootTeDirs();

    f.view.ShowSearchFilesList();
    EXPECT_EQ(f.shows, 0) << "the list's root is not selected";
    f.tree.SelectNode(f.view.SearchFilesRoot());
    f.view.ShowSearchFilesList();
    ASSERT_EQ(f.rows.size(), 2u);
    EXPECT_EQ(f.rows[0].Name, dir.path() + "/A.jpg");
    EXPECT_TRUE(f.rows[0].SizeText.isEmpty());
    EXPECT_TRUE(f.rows[0].DateText.isEmpty());
    EXPECT_EQ(f.rows[1].SizeText, "4 B");
    EXPECT_EQ(f.view.CompareFilesList().size(), 1);
}

// A volume of This PC lists its sub-folders as nodes and its files as rows;
// a missing one lists nothing and leaves the rows alone.
TEST(MainLocationView, VolumesListTheirFolders)
{
    QTemporaryDir volume;
    makeFolder(volume.path() + "/beta");
    makeFolder(volume.path() + "/Alpha");
    makeFile(volume.path() + "/b.txt");
    makeFile(volume.path() + "/B.txt");
    zt::test::SystemTree system;
    system.write("/proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                         "2 1 8:2 / " + QFile::encodeName(volume.path()) + " rw - ext4 /dev/sda2 rw\n"
                                         "3 1 8:3 / /no/such/place rw - ext4 /dev/sda3 rw\n");
    zt::test::SystemRoot root(system.path());
    ViewFixture f;
    TTreeExNode* thisPc = f.view.ThisPcRoot();
    ASSERT_EQ(thisPc->ChildCount(), 3);
    TTreeExNode* disk = thisPc->GetChild(1);
    EXPECT_EQ(disk->GetPath(), volume.path());

    f.view.LoadNodeContent(disk, true, false);
    ASSERT_EQ(disk->ChildCount(), 2);
    EXPECT_EQ(disk->GetChild(0)->GetPath(), volume.path() + "/Alpha");
    EXPECT_EQ(disk->GetChild(1)->GetCaption(), "beta");
    EXPECT_EQ(f.shows, 0);

    f.view.LoadNodeContent(disk, false, true);
    ASSERT_EQ(f.rows.size(), 2u);
    EXPECT_EQ(f.rows[0].Name, "B.txt");

    f.view.LoadNodeContent(thisPc->GetChild(2), true, true);
    EXPECT_EQ(f.shows, 1);
    EXPECT_EQ(WaitCursor().Depth(), 0);
    EXPECT_EQ(thisPc->GetChild(2)->ChildCount(), 0);

    // Every listing, the failed one too, takes its hourglass down again,
    // also when a listing starts while another is being shown.
    EXPECT_EQ(WaitCursor().Depth(), 0);
    bool nested = false;
    f.onShow = [&] {
        EXPECT_EQ(WaitCursor().Depth(), nested ? 2 : 1);
        if (!nested) {
            nested = true;
            f.view.LoadNodeContent(disk, false, true);
        }
    };
    f.view.LoadNodeContent(disk, false, true);
    f.onShow = nullptr;
    EXPECT_TRUE(nested);
    EXPECT_EQ(WaitCursor().Depth(), 0);

    // Roots fill no rows.
    const int shows = f.shows;
    f.view.LoadNodeContent(thisPc, false, true);
    f.view.LoadNodeContent(f.view.NetworkRoot(), false, true);
    EXPECT_EQ(f.shows, shows);
}

// The tree's events reach the view: checking Compare files disables every
// other box and unchecking it enables them again; selecting a list's root
// shows the list.
TEST(MainLocationView, TreeEvents)
{
    ViewFixture f;
    TTreeExNode* compare = f.view.CompareFilesRoot();
    TTreeExNode* thisPc = f.view.ThisPcRoot();
    TreeExDirsEvent(f.view, compare, teChecked);
    EXPECT_TRUE(compare->Row.CheckBoxActive);
    EXPECT_FALSE(thisPc->Row.CheckBoxActive);
    EXPECT_FALSE(f.view.SearchFilesRoot()->Row.CheckBoxActive);
    TreeExDirsEvent(f.view, compare, teUnchecked);
    EXPECT_TRUE(thisPc->Row.CheckBoxActive);
    EXPECT_TRUE(f.view.SearchFilesRoot()->Row.CheckBoxActive);

    TreeExDirsEvent(f.view, thisPc, teChecked);
    EXPECT_TRUE(compare->Row.CheckBoxActive) << "only Compare files is exclusive";

    f.view.CompareFilesList() << "/nowhere/x";
    TreeExDirsEvent(f.view, compare, teSelected);
    ASSERT_EQ(f.rows.size(), 1u);
    TreeExDirsEvent(f.view, compare, teUnselected);
    EXPECT_TRUE(f.rows.empty());
}

TEST(MainLocationView, ServerNodesOnlyForPlainHostNames)
{
    ViewFixture f;
    TTreeExNode* server = f.view.AddServerNode("//nas");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetPath(), "//nas");
    EXPECT_EQ(f.view.AddServerNode("nas"), server) << "one node per server";
    EXPECT_EQ(f.view.AddServerNode("a/b"), nullptr);
    EXPECT_EQ(f.view.AddServerNode(QString(300, u'x')), nullptr);
    EXPECT_EQ(f.view.AddServerNode(QStringLiteral("x\ty")), nullptr);
    EXPECT_EQ(f.view.NetworkRoot()->ChildCount(), 1);
}

// A volume of the test's own mount table, expanded and selected: its folder
// and file watches keep the node and the rows in step with the disk.
struct WatchedVolume : ViewFixture {
    QTemporaryDir volume;
    zt::test::SystemTree system;
    std::optional<zt::test::SystemRoot> root;
    TTreeExNode* disk = nullptr;

    WatchedVolume()
    {
        makeFolder(volume.path() + "/beta");
        makeFolder(volume.path() + "/Alpha/inner");
        makeFile(volume.path() + "/a.txt");
        system.write("/proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                             "2 1 8:2 / " + QFile::encodeName(volume.path()) + " rw - ext4 /dev/sda2 rw\n");
        root.emplace(system.path());
        tree.Init(&owner);
        view.ClearRootTeDirs();
        tree.Clear();
        view.CreateRootTeDirs();
        disk = view.ThisPcRoot()->FindChild(volume.path());
        view.ThisPcRoot()->ToggleExpansion();
        disk->ToggleExpansion();
        tree.SelectNode(disk);
    }
    ~WatchedVolume() { tree.Clear(); }

    QStringList children(const TTreeExNode* node) const
    {
        QStringList names;
        for (const TTreeExNode* child : node->Children)
            names << child->GetName() + (child->Visible ? "" : "(hidden)");
        return names;
    }

    // The tree's events go to the view, as the main window sends them.
    struct Owner : TTreeExOwner {
        explicit Owner(TDiskView& v)
            : view(v)
        {
        }
        TDiskView& view;
        void TreeExEvent(TTreeExNode* node, int32_t event) override { TreeExDirsEvent(view, node, event); }
    } owner{view};
};

TEST(MainLocationView, WatchedFoldersFollowTheDisk)
{
    WatchedVolume f;
    ASSERT_EQ(f.children(f.disk), QStringList({"Alpha", "beta"}));
    ASSERT_NE(f.view.NodeData(f.disk), nullptr);
    EXPECT_NE(f.view.NodeData(f.disk)->FolderWatch, nullptr);
    EXPECT_NE(f.view.NodeData(f.disk)->FileWatch, nullptr);
    const int shows = f.shows;

    makeFolder(f.volume.path() + "/Gamma");
    makeFolder(f.volume.path() + "/.hidden");
    f.view.ReadWatchChanges();
    EXPECT_EQ(f.children(f.disk), QStringList({"Alpha", "beta", "Gamma"})) << "sorted in, hidden ones left out";
    EXPECT_EQ(f.shows, shows) << "folders do not list the files again";

    QDir(f.volume.path()).rename("Alpha", "zeta");
    QDir(f.volume.path()).rmdir("beta");
    f.view.ReadWatchChanges();
    EXPECT_EQ(f.children(f.disk), QStringList({"Gamma", "zeta"}));

    // An open child is compared with the disk too.
    TTreeExNode* gamma = f.disk->FindChild("Gamma");
    gamma->ToggleExpansion();
    makeFolder(f.volume.path() + "/Gamma/one");
    makeFolder(f.volume.path() + "/two");
    f.view.ReadWatchChanges();
    EXPECT_EQ(f.children(gamma), QStringList({"one"}));

    // Files: created, renamed, deleted list the rows again; writing does not.
    makeFile(f.volume.path() + "/b.txt");
    f.view.ReadWatchChanges();
    EXPECT_EQ(f.shows, shows + 1);
    ASSERT_EQ(f.rows.size(), 2u);
    makeFile(f.volume.path() + "/b.txt", "more");
    f.view.ReadWatchChanges();
    EXPECT_EQ(f.shows, shows + 1);
    QFile::rename(f.volume.path() + "/b.txt", f.volume.path() + "/c.txt");
    f.view.ReadWatchChanges();
    EXPECT_EQ(f.rows.back().Name, "c.txt");
}

TEST(MainLocationView, WatchesGoWithTheirNodesAndAreNotStacked)
{
    WatchedVolume f;
    EXPECT_EQ(f.view.WatchCount(), 2);
    // Asked again for the same content, the node keeps one watch of each kind.
    f.view.LoadNodeContent(f.disk, true, false);
    f.view.LoadNodeContent(f.disk, false, true);
    EXPECT_EQ(f.view.WatchCount(), 2);

    TTreeExNode* beta = f.disk->FindChild("beta");
    beta->ToggleExpansion();
    EXPECT_EQ(f.view.WatchCount(), 3);
    f.tree.SelectNode(beta);
    EXPECT_EQ(f.view.WatchCount(), 3) << "the selection took its file watch along";
    EXPECT_EQ(f.view.NodeData(f.disk)->FileWatch, nullptr);
    f.tree.ClearSelection();
    EXPECT_EQ(f.view.WatchCount(), 2);

    // A folder deleted on disk takes its node's watches with it.
    QDir(f.volume.path()).rmdir("beta");
    f.view.ReadWatchChanges();
    EXPECT_EQ(f.disk->FindChild("beta"), nullptr);
    EXPECT_EQ(f.view.WatchCount(), 1);

    // Collapsing drops the children and the folder watch.
    f.disk->ToggleExpansion();
    EXPECT_EQ(f.view.NodeData(f.disk)->FolderWatch, nullptr);
    EXPECT_EQ(f.view.WatchCount(), 0);
}

} // namespace
