#include "settings/Lang.h"
#include "support/FileTree.h"
#include "support/SystemRoot.h"
#include "support/TempHome.h"
#include "sysinfo/QStringPrinter.h"
#include "ui/look/TreeEx.h"
#include "ui/main/MainLocationView.h"
#include "ui/main/MainWaitCursor.h"

#include <QTemporaryDir>

#include <functional>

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
    ViewFixture f;
    TDiskView& view = f.view;
    ASSERT_EQ(f.tree.Root, view.TopRoot());
    EXPECT_EQ(kindsOf(view.TopRoot()), std::vector<int32_t>({tdSearchFiles, tdCompareFiles, tdQuickAccess,
                                                              tdExternalDevices, tdThisPc, tdNetwork}));
    EXPECT_EQ(view.NetworkRoot()->GetName(), "//");
    EXPECT_TRUE(view.NetworkRoot()->LoadOnEveryExpansion);
    EXPECT_EQ(kindsOf(view.QuickAccessRoot()), std::vector<int32_t>({17, 12, 13, 14, 15, 16}));
    EXPECT_EQ(view.QuickAccessRoot()->GetChild(0)->GetPath(), home.path() + "/Desktop");
    EXPECT_TRUE(view.DevicesRoot()->Children.empty());

    view.UpdateRootTeDirsCaptions();
    const std::pair<const TTreeExNode*, int32_t> captions[] = {
        {view.TopRoot(), 11030},        {view.SearchFilesRoot(), 11006}, {view.CompareFilesRoot(), 11008},
        {view.QuickAccessRoot(), 11004}, {view.DevicesRoot(), 11005},     {view.ThisPcRoot(), 11001},
        {view.NetworkRoot(), 11002},    {view.QuickAccessRoot()->GetChild(5), 11035},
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

} // namespace
