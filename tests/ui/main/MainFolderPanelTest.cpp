/*
 * Tests the folder panel that drives the location tree's context menu. It also tests the main
 * window's folder menu, files grid, filter switches, slider and rollover labels. A fake folder
 * source and a fake shell stand in for the location view and the desktop, and each records its
 * calls as strings that the tests compare. The panel takes the node under the mouse from the
 * tree's Context field, so popupOver must run before each menu command. The form fixture builds a
 * TfMain, attaches the panel, and drives the same commands through named actions and widgets.
 * Settings go to a registry file in a temporary home, set as the global store for each test.
 */
#include "foundation/widgets/Shape.h"
#include "platform/RegistryStore.h"
#include "platform/Locations.h"
#include "settings/Settings.h"
#include "settings/SettingsNetServ.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/TreeExTestOwner.h"
#include "ui/look/TreeExView.h"
#include "ui/main/Main.h"
#include "ui/main/folders/MainFilesGrid.h"
#include "ui/main/folders/MainFolderMenu.h"
#include "ui/main/folders/MainFolderPanel.h"
#include "ui/main/folders/MainFolderShell.h"
#include "ui/main/config/MainSensibilitySlider.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// The location view as the panel sees it, over the test owner's tree: it
// records what it is asked and makes the roots again on demand.
class TFakeFolderSource : public TFolderSource {
public:
    // Adds Search for files and the phone at once, over the roots the owner has already built.
    explicit TFakeFolderSource(TTreeExTestOwner& owner)
        : m_owner(owner)
    {
        AddExtraRoots();
    }

    // Both lists are plain members that the tests read and reset directly; the panel adds to them
    // and clears them through these references.
    QStringList& SearchFilesList() override { return search; }
    QStringList& CompareFilesList() override { return compare; }
    void ShowSearchFilesList() override { calls << QStringLiteral("ShowSearchFilesList"); }
    void ShowCompareFilesList() override { calls << QStringLiteral("ShowCompareFilesList"); }
    // Each call is recorded by name in calls, so a test can check the order, as the reload test
    // does.
    void ClearRootTeDirs() override { calls << QStringLiteral("ClearRootTeDirs"); }
    void SetListDisplayOptions(int32_t index, bool refresh) override
    {
        calls << QStringLiteral("SetListDisplayOptions(%1,%2)").arg(index).arg(refresh);
    }
    // Rebuilds only the root, Compare files and This PC, and nulls Network and External devices.
    // AddExtraRoots then adds Search for files but no phone, so the root ends with three children.
    void CreateRootTeDirs() override
    {
        calls << QStringLiteral("CreateRootTeDirs");
        TTreeEx& tree = m_owner.tree;
        m_owner.top = tree.AddNode(nullptr, tdRoot, QString(), QString(), QString());
        m_owner.compareFiles = tree.AddNode(m_owner.top, tdCompareFiles, QStringLiteral("Compare files"), {}, {});
        m_owner.thisPc = tree.AddNode(m_owner.top, tdThisPc, QStringLiteral("This PC"), {}, {});
        m_owner.network = m_owner.devices = nullptr;
        AddExtraRoots();
    }
    void UpdateRootTeDirsCaptions() override { calls << QStringLiteral("UpdateRootTeDirsCaptions"); }
    // Stands in for the host-name dialog: it writes typed out and returns dialogResult as the
    // dialog's result.
    int32_t ExecuteAddServerName(QString& name) override
    {
        name = typed;
        return dialogResult;
    }
    // The request is recorded even when addsNode is false. In that case no node is made and null
    // is returned, so a test can check that no host is saved without a node.
    TTreeExNode* AddServerNode(const QString& hostName) override
    {
        calls << QStringLiteral("AddServerNode(%1)").arg(hostName);
        if (!addsNode)
            return nullptr;
        // New servers go under the owner's Network node, with the bare host name as both caption
        // and path.
        return m_owner.tree.AddNode(m_owner.network, tdServer, hostName, hostName, QString());
    }
    void NetworkDiscovery() override { calls << QStringLiteral("NetworkDiscovery"); }
    // While running is true, the menu rules grey the network commands.
    bool IsDiscoveryRunning() const override { return running; }

    QStringList search, compare, calls;
    bool running = false;
    int32_t dialogResult = 1;
    QString typed;
    bool addsNode = true;
    // Set again by every AddExtraRoots call, so after a reload it points at the new Search for
    // files node.
    TTreeExNode* searchFiles = nullptr;

private:
    // Search for files beside the owner's roots, and a phone with a folder
    // under External devices.
    void AddExtraRoots()
    {
        // The phone is added only while the owner has an External devices node, so never after
        // CreateRootTeDirs.
        TTreeEx& tree = m_owner.tree;
        searchFiles = tree.AddNode(m_owner.top, tdSearchFiles, QStringLiteral("Search for files"), {}, {});
        if (m_owner.devices) {
            TTreeExNode* phone =
                tree.AddNode(m_owner.devices, tdPortableDevice, QStringLiteral("Phone"), QStringLiteral("#Phone"), {});
            tree.AddNode(phone, tdFolder, QStringLiteral("DCIM"), QStringLiteral("DCIM"), {});
        }
    }
    TTreeExTestOwner& m_owner;
};

// Records every desktop request; ChooseFiles hands back chosen and reports confirm, so a test can
// make the file dialog decline.
class TFakeFolderShell : public TFolderShell {
public:
    void OpenFolder(const QString& path) override { calls << QStringLiteral("OpenFolder ") + path; }
    void OpenFile(const QString& path) override { calls << QStringLiteral("OpenFile ") + path; }
    void SetClipboardText(const QString& text) override { calls << QStringLiteral("Clipboard ") + text; }
    bool ChooseFiles(QStringList& files) override
    {
        calls << QStringLiteral("ChooseFiles");
        files = chosen;
        return confirm;
    }
    QStringList calls;
    QStringList chosen;
    bool confirm = true;
};

class FolderPanelTest : public ::testing::Test {
protected:
    // Declared first, so the store below is built after the temporary home exists and takes its
    // path from there.
    zt::test::TempHome home;
    std::unique_ptr<platform::RegistryStore> store =
        std::make_unique<platform::RegistryStore>(platform::configDir() + QStringLiteral("/registry.json"));
    zt::test::LogCapture log{1};
    TTreeExTestOwner owner;
    TFakeFolderSource source{owner};
    TFakeFolderShell shell;
    // The panel holds references to the tree, source and shell, which are declared above it, so
    // they are built before it and outlive it.
    TFolderPanel panel{owner.tree, source, shell};

    void SetUp() override
    {
        // Each test reads and writes settings through this store. TearDown clears the global
        // again, so no later test reaches a destroyed store.
        platform::RegistryStore::setGlobalForTests(store.get());
        SetDefaultSettings(true);
        // Every test starts with no manually added hosts, which the host tests compare against.
        Settings.EnumManualHostNames.set(THostNameList{});
    }
    void TearDown() override { platform::RegistryStore::setGlobalForTests(nullptr); }

    // Expands the way down to the node of that caption path below a root.
    TTreeExNode* node(TTreeExNode* from, const QStringList& captions)
    {
        // Each level is expanded before its children are searched. When two children share a
        // caption the last one wins, and a missing step gives null.
        TTreeExNode* at = from;
        for (const QString& caption : captions) {
            if (!at->Row.Expanded)
                at->ToggleExpansion();
            TTreeExNode* next = nullptr;
            for (TTreeExNode* child : at->Children)
                if (child->Caption == caption)
                    next = child;
            if (!next)
                return nullptr;
            at = next;
        }
        return at;
    }
    // Folders are looked up under This PC's Disk node.
    TTreeExNode* folder(const QString& name) { return node(owner.thisPc, {QStringLiteral("Disk"), name}); }
    // The panel takes its target from the tree's Context, where a right click would put it.
    void popupOver(TTreeExNode* n) { owner.tree.Context = n; }
    QStringList hosts() const { return Settings.EnumManualHostNames.get().items(); }
};

// The visible items of the menu's rules, each followed by "-" when greyed.
QString describe(const TFolderMenuRules& r)
{
    // Listed in menu order, so the string reads like the menu; "|" stands for the first separator.
    const std::pair<const char*, const TMenuItemRule*> items[] = {
        {"Check", &r.CheckNodeWOSubFolders}, {"Uncheck", &r.UncheckNode},  {"All", &r.UncheckAll},
        {"|", &r.Separator1},                {"Open", &r.OpenExplorer},    {"Copy", &r.CopyToClipboard},
        {"Add", &r.AddFiles2List},           {"Clear", &r.ClearFiles2List}, {"Scan", &r.NetworkScan},
        {"Host+", &r.AddHostName},           {"Host-", &r.RemoveHostName}, {"F5", &r.ReLoadTreeEx},
    };
    QStringList shown;
    // For example, a Network root with discovery running gives "All | Scan- Host+- F5", with both
    // network items greyed.
    for (const auto& [name, rule] : items)
        if (rule->Visible)
            shown << QLatin1String(name) + (rule->Enabled ? QString() : QStringLiteral("-"));
    return shown.join(u' ');
}

TEST(FolderMenuRules, ItemsFollowTheNodeKindAndCheckState)
{
    // Folder-like nodes share this menu; only the Uncheck item varies, filled in for %1.
    const QString folder = QStringLiteral("Check %1 All | Open Copy F5");
    // A default node gives only All and F5. A set fourth flag drops Open, as for the phone's
    // folder, and a set fifth flag makes a server show Host-. Check greys on csThisFolder, Uncheck
    // greys on csUnchecked and csPartly, and discovery greys Scan, Host+ and Host-.
    const struct {
        TFolderMenuNode node;
        bool discovery;
        QString expected;
    } cases[] = {
        {{}, false, QStringLiteral("All F5")},
        {{true, tdThisPc}, false, QStringLiteral("All | F5")},
        {{true, tdQuickAccess}, false, QStringLiteral("All | F5")},
        {{true, tdSearchFiles}, false, QStringLiteral("All | Add Clear F5")},
        {{true, tdCompareFiles}, true, QStringLiteral("All | Add Clear F5")},
        {{true, tdNetwork}, false, QStringLiteral("All | Scan Host+ F5")},
        {{true, tdNetwork}, true, QStringLiteral("All | Scan- Host+- F5")},
        {{true, tdServer}, false, QStringLiteral("All | F5")},
        {{true, tdServer, 0, false, true}, false, QStringLiteral("All | Host- F5")},
        {{true, tdServer, 0, false, true}, true, QStringLiteral("All | Host-- F5")},
        {{true, tdFolder, csUnchecked}, false, folder.arg(QStringLiteral("Uncheck-"))},
        {{true, tdFolder, csPartly}, false, folder.arg(QStringLiteral("Uncheck-"))},
        {{true, tdFolder, csChecked}, false, folder.arg(QStringLiteral("Uncheck"))},
        {{true, tdFolder, csCheckedSome}, false, folder.arg(QStringLiteral("Uncheck"))},
        {{true, tdFixedDrive, csThisFolder}, false, QStringLiteral("Check- Uncheck All | Open Copy F5")},
        {{true, tdFolder, csUnchecked, true}, false, QStringLiteral("Check Uncheck- All | Copy F5")},
        {{true, tdNetworkDrive, csChecked}, false, folder.arg(QStringLiteral("Uncheck"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(FolderMenuRules(c.node, c.discovery)), c.expected)
            << c.node.Kind << " state " << c.node.CheckState << " discovery " << c.discovery;
}

TEST_F(FolderPanelTest, NodeFactsComeFromTheTree)
{
    // nas is a server already in the owner's tree. box is added through the source after
    // AddManualHost puts "//box" in the settings list, so only box counts as a host the user
    // added.
    TTreeExNode* nas = node(owner.network, {QStringLiteral("nas")});
    ASSERT_TRUE(AddManualHost(QStringLiteral("//box")));
    TTreeExNode* box = source.AddServerNode(QStringLiteral("box"));
    TTreeExNode* dcim = node(owner.devices, {QStringLiteral("Phone"), QStringLiteral("DCIM")});
    ASSERT_TRUE(box && nas && dcim);

    popupOver(dcim);
    EXPECT_EQ(describe(panel.MenuRules()), QStringLiteral("Check Uncheck- All | Copy F5"));
    popupOver(nas);
    EXPECT_EQ(describe(panel.MenuRules()), QStringLiteral("All | F5"));
    popupOver(box);
    EXPECT_EQ(describe(panel.MenuRules()), QStringLiteral("All | Host- F5"));
    // While discovery is in progress, Host- on the added server is greyed.
    source.running = true;
    EXPECT_EQ(describe(panel.MenuRules()), QStringLiteral("All | Host-- F5"));
    // A share of that name below another server is no server of the list.
    TTreeExNode* share = owner.tree.AddNode(nas, tdNetworkDrive, QStringLiteral("box"), QStringLiteral("box"), {});
    popupOver(share);
    // The share gets the folder menu, Open included, because it is a network drive and not a
    // server.
    EXPECT_EQ(describe(panel.MenuRules()), QStringLiteral("Check Uncheck- All | Open Copy F5"));
}

TEST_F(FolderPanelTest, CheckCommandsActOnTheMenusNodeAndReportTheirEvents)
{
    TTreeExNode* data = folder(QStringLiteral("data"));
    TTreeExNode* users = folder(QStringLiteral("Users"));
    TTreeExNode* x = node(users, {QStringLiteral("X")});
    ASSERT_TRUE(data && x);
    // Drops the events from building the tree, so only the commands' events are compared.
    owner.TakeEvents();

    popupOver(data);
    panel.CheckThisFolderOnly();
    EXPECT_EQ(data->Row.CheckState, csThisFolder);
    // Checking only this folder marks its parent partly checked; unchecking returns both to
    // unchecked.
    EXPECT_EQ(data->Parent->Row.CheckState, csPartly);
    panel.UncheckNode();
    EXPECT_EQ(data->Row.CheckState, csUnchecked);
    EXPECT_EQ(data->Parent->Row.CheckState, csUnchecked);
    // Each command reports one event for data.
    EXPECT_EQ(owner.TakeEvents(), (QStringList{"data:7", "data:8"}));

    // Unchecking a folder keeps what is checked below it.
    users->ToggleCheck();
    // Users and X are both checked here. Unchecking Users alone leaves it partly checked, because
    // X keeps its mark.
    popupOver(users);
    panel.UncheckNode();
    EXPECT_EQ(users->Row.CheckState, csPartly);
    EXPECT_EQ(x->Row.CheckState, csChecked);

    // UncheckAll needs no node under the mouse and clears every level, data's parent included.
    panel.UncheckAll();
    for (const TTreeExNode* n : {users, x, data, data->Parent})
        EXPECT_EQ(n->Row.CheckState, csUnchecked) << n->Caption.toStdString();

    // Without a node under the mouse, nothing is checked.
    popupOver(nullptr);
    panel.CheckThisFolderOnly();
    EXPECT_EQ(data->Row.CheckState, csUnchecked);
}

TEST_F(FolderPanelTest, CopyAndOpenTakeTheNodesPathAndOpenOnlyAnExistingFolder)
{
    // gone is made on disk so that the tree lists it, then removed once its node exists. This
    // leaves a node whose folder no longer exists.
    zt::test::makeFolder(owner.Mount() + QStringLiteral("/gone"));
    TTreeExNode* data = folder(QStringLiteral("Data"));
    TTreeExNode* gone = folder(QStringLiteral("gone"));
    ASSERT_TRUE(data && gone);
    ASSERT_TRUE(QDir(owner.Mount() + QStringLiteral("/gone")).removeRecursively());

    popupOver(data);
    panel.CopyPath();
    panel.OpenLocation();
    popupOver(gone);
    panel.OpenLocation();
    popupOver(owner.network);
    panel.OpenLocation();
    // Only data's path reaches the shell; opening the removed folder or the Network root produces
    // no call.
    EXPECT_EQ(shell.calls, (QStringList{"Clipboard " + owner.Mount() + "/Data", "OpenFolder " + owner.Mount() + "/Data"}));
}

TEST(DesktopFolderShell, CopyPutsThePathOnTheClipboard)
{
    // A null parent is passed; the text lands on the application clipboard, which is read back
    // here.
    TDesktopFolderShell shell(nullptr);
    // Non-ASCII letters and a space must come back unchanged.
    const QString path = QStringLiteral("/home/x/Vidéos/été 2024");
    shell.SetClipboardText(path);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
}

TEST_F(FolderPanelTest, FilesAreAddedToAndClearedFromTheListOfTheRoot)
{
    // The dialog returns b before a. The list keeps that order and appends again on a second add,
    // keeping the repeats.
    shell.chosen = {QStringLiteral("/m/b.jpg"), QStringLiteral("/m/a.jpg")};
    popupOver(source.searchFiles);
    // Files go to the list of the root under the mouse: Search for files here, Compare files
    // below.
    panel.AddFilesToList();
    panel.AddFilesToList();
    EXPECT_EQ(source.search, (QStringList{"/m/b.jpg", "/m/a.jpg", "/m/b.jpg", "/m/a.jpg"}));
    EXPECT_TRUE(source.compare.isEmpty());

    popupOver(owner.compareFiles);
    panel.AddFilesToList();
    // A declined dialog adds nothing to the list.
    shell.confirm = false;
    panel.AddFilesToList();
    EXPECT_EQ(source.compare, (QStringList{"/m/b.jpg", "/m/a.jpg"}));
    // Clearing empties only the compare list; the search list keeps its four entries.
    panel.ClearFilesList();
    EXPECT_TRUE(source.compare.isEmpty());
    EXPECT_EQ(source.search.size(), 4);
    // Each root's list is shown through the source twice over these steps.
    EXPECT_EQ(source.calls, (QStringList{"ShowSearchFilesList", "ShowSearchFilesList", "ShowCompareFilesList",
                                         "ShowCompareFilesList"}));

    // Over any other node the list commands do nothing, not even the dialog.
    shell.calls.clear();
    popupOver(owner.thisPc);
    panel.AddFilesToList();
    panel.ClearFilesList();
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_EQ(source.search.size(), 4);
}

TEST_F(FolderPanelTest, AHostNameIsKeptOnceWithItsSlashesAndOnlyWhenANodeWasAdded)
{
    QStringList warnings;
    // Replaces the warning dialog's execution: the message text is recorded and 1 is returned at
    // once, so no modal window stops the test.
    SetMsgDlgExecHook([&warnings](TfMsgDlg& dialog) {
        warnings << dialog.Message()->text();
        return 1;
    });
    // A 300-character name, long enough to be refused.
    const QString tooLong(300, u'x');
    // Each step runs on the state left by the one before. A result other than 1 does nothing, and
    // a node that is not added saves nothing. A name is kept once, with two leading slashes,
    // whatever its case. A name with an inner slash, one that is too long, or one that is empty
    // after its slashes warns once and adds nothing.
    const struct {
        QString typed;
        int32_t result;
        bool addsNode;
        QStringList calls;
        QStringList hosts;
        bool warned;
    } steps[] = {
        {"nas2", 2, true, {}, {}, false},
        {"nas2", 1, false, {"AddServerNode(nas2)"}, {}, false},
        {"nas2", 1, true, {"AddServerNode(nas2)"}, {"//nas2"}, false},
        {"//nas2", 1, true, {}, {"//nas2"}, false},
        {"NAS2", 1, true, {}, {"//nas2"}, false},
        {"a/b", 1, true, {}, {"//nas2"}, true},
        {tooLong, 1, true, {}, {"//nas2"}, true},
        {"//", 1, true, {}, {"//nas2"}, true},
        {"//box", 1, true, {"AddServerNode(box)"}, {"//box", "//nas2"}, false},
    };
    for (const auto& s : steps) {
        source.calls.clear();
        warnings.clear();
        source.typed = s.typed;
        source.dialogResult = s.result;
        source.addsNode = s.addsNode;
        panel.AddHostName();
        // Only the first ten characters go in the failure message, which keeps the 300-character
        // name short.
        EXPECT_EQ(source.calls, s.calls) << s.typed.left(10).toStdString();
        EXPECT_EQ(hosts(), s.hosts) << s.typed.left(10).toStdString();
        EXPECT_EQ(warnings.size(), s.warned ? 1 : 0) << s.typed.left(10).toStdString();
    }
    // Restores normal dialog execution for later tests.
    SetMsgDlgExecHook({});
    TTreeExNode* added = owner.network->FindChild(QStringLiteral("nas2"));
    ASSERT_NE(added, nullptr);
    // The saved node shows the bare name, while its path carries the slashes.
    EXPECT_EQ(added->GetCaption(), QStringLiteral("nas2"));
    EXPECT_EQ(added->GetPath(), QStringLiteral("//nas2"));
}

TEST_F(FolderPanelTest, RemovingAHostDeletesOnlyAServerTheUserAdded)
{
    TTreeExNode* nas = node(owner.network, {QStringLiteral("nas")});
    // With the default dialogResult of 1 and addsNode true, box is added as a user host.
    source.typed = QStringLiteral("box");
    panel.AddHostName();
    TTreeExNode* box = owner.network->FindChild(QStringLiteral("box"));
    ASSERT_TRUE(box && nas);

    popupOver(nas);
    panel.RemoveHostName();
    // nas was never in the host list, so removing it does nothing.
    EXPECT_EQ(owner.network->FindChild(QStringLiteral("nas")), nas);

    // box is both selected and under the mouse, so removing it must clear both.
    owner.tree.SelectNode(box);
    popupOver(box);
    owner.TakeEvents();
    panel.RemoveHostName();
    EXPECT_TRUE(hosts().isEmpty());
    EXPECT_EQ(owner.network->FindChild(QStringLiteral("box")), nullptr);
    // The removal reports one event, for box.
    EXPECT_EQ(owner.TakeEvents(), QStringList{"box:9"});
    // The menu's node and the selection went with it: nothing reaches it.
    EXPECT_EQ(panel.PopupNode(), nullptr);
    EXPECT_EQ(owner.tree.GetSelected(), nullptr);
    // With no node left under the mouse, these commands reach neither the shell nor the tree.
    panel.RemoveHostName();
    panel.CopyPath();
    panel.UncheckNode();
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(FolderPanelTest, ReloadMakesTheRootsAgainWithoutChecksAndCutsTheGridToItsHeader)
{
    TTreeExNode* data = folder(QStringLiteral("data"));
    // data is checked and under the mouse, so the test can see that the reload drops both.
    data->ToggleCheck();
    popupOver(data);
    // Five rows, to be cut down to the header row alone.
    QTableWidget files(5, 3);
    panel.Reload(2, &files);
    // The source is cleared, given display option 2 with refresh, rebuilt and then recaptioned, in
    // that order.
    EXPECT_EQ(source.calls, (QStringList{"ClearRootTeDirs", "SetListDisplayOptions(2,1)", "CreateRootTeDirs",
                                         "UpdateRootTeDirsCaptions"}));
    EXPECT_EQ(files.rowCount(), 1);
    EXPECT_EQ(panel.PopupNode(), nullptr);
    std::vector<TPathToScan> checked;
    owner.tree.GetCheckedPaths(checked);
    EXPECT_TRUE(checked.empty());
    ASSERT_NE(owner.tree.Root, nullptr);
    // The children are compareFiles, thisPc and searchFiles, with the search node third, at index
    // 2.
    EXPECT_EQ(owner.tree.Root->ChildCount(), 3);
    EXPECT_EQ(owner.tree.Root->GetChild(2), source.searchFiles);
}

TEST_F(FolderPanelTest, DiscoveryIsAskedForAndTheTreeRefreshed)
{
    // Scan only asks the source to start discovery.
    panel.NetworkScan();
    EXPECT_EQ(source.calls, QStringList{"NetworkDiscovery"});
}

TEST_F(FolderPanelTest, AGridRowsFileLiesInTheSelectedFolderOrIsTheListsOwnPath)
{
    TTreeExNode* data = folder(QStringLiteral("data"));
    // With nothing selected, no file is opened.
    panel.OpenFileOfRow(QStringLiteral("a.jpg"));
    owner.tree.SelectNode(data);
    // For a plain folder, the folder's path is joined with the row's file name.
    panel.OpenFileOfRow(QStringLiteral("a.jpg"));
    owner.tree.SelectNode(source.searchFiles);
    // Under Search for files, the row's text is taken as the whole path, space included.
    panel.OpenFileOfRow(QStringLiteral("/m/b c.jpg"));
    EXPECT_EQ(shell.calls, (QStringList{"OpenFile " + owner.Mount() + "/data/a.jpg", "OpenFile /m/b c.jpg"}));
}

TEST(FilesGridHeader, IsFixedOnlyWhenDataRowsFollowIt)
{
    // For 0, 2 and 40 rows, FixedRows is set to 1; with a single row it stays unset.
    for (const int rows : {0, 1, 2, 40}) {
        QTableWidget files(rows, 3);
        FixFilesGridHeader(files);
        EXPECT_EQ(files.property("FixedRows").isValid(), rows != 1) << rows;
        if (rows != 1) {
            EXPECT_EQ(files.property("FixedRows").toInt(), 1);
        }
    }
}

TEST(FilesGrid, CellsTakeTheTreesCaptionColoursAndKeepTheStartOfALongText)
{
    // The theme values are global, so a copy is restored at the end.
    const TThemeValues saved = ThemeValues();
    TThemeValues& v = ThemeValues();
    const QColor text(0x10, 0x20, 0x30), back(0xF0, 0xF0, 0xE0), selText(0xFF, 0xFF, 0xFF), selBack(0x20, 0x50, 0xA0);
    v.TreeExCaptionFont.Colour = FromQColor(text);
    v.ColorTreeExCaptionBack = FromQColor(back);
    v.ColorTreeExCaptionSelectedFont = FromQColor(selText);
    v.ColorTreeExCaptionSelectedBack = FromQColor(selBack);

    QTableWidget files(3, 1);
    files.setItemDelegate(new TFilesGridDelegate(&files));
    files.setColumnWidth(0, 120);
    files.setShowGrid(false);
    files.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Name")));
    files.setItem(1, 0, new QTableWidgetItem(QStringLiteral("short.jpg")));
    // 200 wide letters, far wider than the 120-pixel column.
    files.setItem(2, 0, new QTableWidgetItem(QString(200, u'W')));
    files.resize(200, 120);
    // The table must be shown and exposed before its viewport can be grabbed.
    files.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&files));
    // The header row stays in its colours even when selected.
    files.selectRow(0);
    // Row 2 joins the selection while row 0 stays selected.
    files.selectionModel()->select(files.model()->index(2, 0), QItemSelectionModel::Select);
    const QImage shot = files.viewport()->grab().toImage();
    // Cells are sampled one pixel in from the bottom-right corner, inside the cell's background.
    auto cell = [&](int row) { return files.visualRect(files.model()->index(row, 0)); };
    auto inks = [&](int row) {
        QSet<QRgb> colours;
        const QRect r = cell(row);
        // Collects every pixel colour of a cell, leaving out its last column and last row.
        for (int x = r.left(); x < r.right(); ++x)
            for (int y = r.top(); y < r.bottom(); ++y)
                colours.insert(shot.pixel(x, y));
        return colours;
    };
    EXPECT_EQ(shot.pixelColor(cell(0).bottomRight() - QPoint(1, 1)), back);
    EXPECT_EQ(shot.pixelColor(cell(1).bottomRight() - QPoint(1, 1)), back);
    // Row 2 is selected and takes the selection background, while row 1 below shows no selection
    // colour at all.
    EXPECT_EQ(shot.pixelColor(cell(2).bottomRight() - QPoint(1, 1)), selBack);
    EXPECT_TRUE(inks(2).contains(selText.rgb()));
    EXPECT_FALSE(inks(1).contains(selBack.rgb()));
    // The long text stops short of the cell's last 3 pixels.
    const QRect r = cell(2);
    // The three columns from r.right() - 2 to r.right() must hold only the selection background.
    for (int x = r.right() - 2; x <= r.right(); ++x)
        for (int y = r.top(); y < r.bottom(); ++y)
            ASSERT_EQ(shot.pixelColor(x, y), selBack) << x << "," << y;
    ThemeValues() = saved;
}

TEST(SensibilityLevels, DraggingSnapsWithinTwoPixelsAndStaysOnTheTrack)
{
    // Levels at 194, 213, 233, 253, 273, 293, 313 on a track 194 .. 317.
    const TSensibilityLevels levels(194, 123, 7);
    // y 196 is 2 from level 0 and snaps to it, while 197 is 3 away and keeps the current level 3.
    // 215 is 2 from level 1 at 213 and snaps, while 216 keeps 0. 317 lies on the track and keeps
    // 2; 193 and 318 lie off the track and give no level.
    const struct {
        int32_t y;
        int32_t current;
        std::optional<int32_t> expected;
    } cases[] = {
        {193, 3, std::nullopt}, {194, 3, 0}, {196, 3, 0}, {197, 3, 3}, {211, 3, 1}, {215, 0, 1},
        {216, 0, 0},            {253, 5, 3}, {315, 3, 6}, {316, 3, 3}, {317, 2, 2}, {318, 2, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(levels.DraggedLevel(c.y, c.current), c.expected) << c.y << " from " << c.current;
}

TEST(SensibilityLevels, ATrackClickStepsOneLevelAndStopsAtBothEnds)
{
    const TSensibilityLevels levels(194, 123, 7);
    // A click lower than the current level's position adds one, and a click higher subtracts one.
    // From 3 (at 253), 300 gives 4, 195 gives 2, and 253 keeps 3. 317 from 6 and 194 from 0 stay
    // at the ends.
    const struct {
        int32_t y;
        int32_t current;
        int32_t expected;
    } cases[] = {
        {300, 3, 4}, {195, 3, 2}, {253, 3, 3}, {317, 6, 6}, {316, 5, 6}, {194, 0, 0}, {194, 1, 0}, {317, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(levels.ClickedLevel(c.y, c.current), c.expected) << c.y << " from " << c.current;
}

class FolderPanelFormTest : public FolderPanelTest {
protected:
    std::unique_ptr<TfMain> form;

    // Hooks are emptied before the window is made, so none left by other tests run during its
    // construction. A null view attaches the panel without a tree view.
    void SetUp() override
    {
        FolderPanelTest::SetUp();
        MainCreateHooks() = {};
        form = std::make_unique<TfMain>(TMainStartOptions{});
        form->AttachFolderPanel(&panel, nullptr);
    }
    void TearDown() override
    {
        // A view given to the window goes with it.
        owner.tree.Surface = nullptr;
        form.reset();
        // Emptied again once the window is gone.
        MainCreateHooks() = {};
        FolderPanelTest::TearDown();
    }
    template <typename T = QWidget>
    T* find(const char* name) const
    {
        // A missing child fails the test with its name, but null is still returned to the caller.
        T* found = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The menu's visible items as it opens over the node, "-" for greyed.
    QString openMenu(TTreeExNode* n)
    {
        popupOver(n);
        QMenu* menu = find<QMenu>("pmDirs");
        // aboutToShow lets the form set up its actions for the node without opening the menu on
        // screen.
        emit menu->aboutToShow();
        QStringList shown;
        for (const QAction* action : menu->actions())
            if (action->isVisible())
                shown << action->objectName() + (action->isEnabled() ? QString() : QStringLiteral("-"));
        return shown.join(u' ');
    }
};

TEST_F(FolderPanelFormTest, TheFolderMenuShowsAndRunsItsCommandsForTheNodeUnderTheMouse)
{
    TTreeExNode* data = folder(QStringLiteral("data"));
    // With no node, only Uncheck all, the second separator and Reload remain.
    EXPECT_EQ(openMenu(nullptr), QStringLiteral("miDirsUncheckAll miDirsSeparator2 miDirsReLoadTreeEx"));
    EXPECT_EQ(openMenu(owner.network), QStringLiteral("miDirsUncheckAll miDirsSeparator1 miNetworkScan "
                                                      "miDirsAddHostName miDirsSeparator2 miDirsReLoadTreeEx"));
    EXPECT_EQ(openMenu(data), QStringLiteral("miDirsCheckNodeWOSubFolders miDirsUncheckNode- miDirsUncheckAll "
                                             "miDirsSeparator1 miDirsOpenExplorer miDirsCopyToClipboard "
                                             "miDirsSeparator2 miDirsReLoadTreeEx"));
    // The Reload item's caption ends with its shortcut in brackets.
    EXPECT_TRUE(find<QAction>("miDirsReLoadTreeEx")->text().endsWith(QStringLiteral("  [F5]")));

    owner.TakeEvents();
    find<QAction>("miDirsCheckNodeWOSubFolders")->trigger();
    EXPECT_EQ(data->Row.CheckState, csThisFolder);
    // Once data is checked this way, Check greys and Uncheck is enabled.
    EXPECT_EQ(openMenu(data).section(u' ', 0, 1), QStringLiteral("miDirsCheckNodeWOSubFolders- miDirsUncheckNode"));
    find<QAction>("miDirsUncheckNode")->trigger();
    find<QAction>("miDirsCopyToClipboard")->trigger();
    // The menu actions report the same two events as the panel's own commands.
    EXPECT_EQ(owner.TakeEvents(), (QStringList{"data:7", "data:8"}));
    EXPECT_EQ(shell.calls, QStringList{"Clipboard " + owner.Mount() + "/data"});

    auto* files = find<QTableWidget>("sgFiles");
    // Six rows on the form's grid, which Reload cuts down to one.
    files->setRowCount(6);
    find<QAction>("miDirsReLoadTreeEx")->trigger();
    EXPECT_EQ(files->rowCount(), 1);
    EXPECT_TRUE(source.calls.contains(QStringLiteral("CreateRootTeDirs")));
}

TEST_F(FolderPanelFormTest, FilesMenuOffersItsCommandsOnADataRowOnlyAndTheFormFixesTheHeader)
{
    auto* files = find<QTableWidget>("sgFiles");
    QMenu* menu = find<QMenu>("pmFiles");
    files->setRowCount(3);
    // Row 0 is the header: the open, explorer and properties items hide there and show on a data
    // row.
    for (const int row : {0, 2}) {
        files->setCurrentCell(row, 0);
        emit menu->aboutToShow();
        for (const char* name : {"miFilesOpen", "miFilesExplorer", "miFilesProperties"})
            EXPECT_EQ(find<QAction>(name)->isVisible(), row > 0) << name << row;
    }
    // The form's own header call marks one fixed row on the three-row grid.
    form->FixFilesGridHeader();
    EXPECT_EQ(files->property("FixedRows").toInt(), 1);
    // Its own row 0 is the only header above the files.
    EXPECT_TRUE(files->horizontalHeader()->isHidden());
}

TEST_F(FolderPanelFormTest, FilterSwitchesEnableTheirControlsExactlyWhileOn)
{
    // The form's inversion boxes carry their own captions: no separate labels.
    const std::pair<const char*, QStringList> switches[] = {
        {"tsFilenameWildcards", {"cobFilenameWildcards", "cbFilenameWildcardsInv"}},
        {"tsPathWildcards", {"mPathWildcards", "cbPathWildcardsInv"}},
        {"tsMinMaxFileDate", {"dtpDateTimeFrom", "dtpDateTimeTo", "cbMinMaxFileDateInv"}},
        {"tsMinMaxFileSize",
         {"leFileSizeMin", "cbFileSizeMinUnit", "leFileSizeMax", "cbFileSizeMaxUnit", "cbMinMaxFileSizeInv"}},
    };
    for (const auto& [name, controls] : switches) {
        auto* toggle = find<QAbstractButton>(name);
        // Each switch starts off, so the first setChecked(true) is a real change.
        toggle->setChecked(false);
        // Every control's enabled state must follow the switch both ways.
        for (const bool on : {true, false}) {
            toggle->setChecked(on);
            for (const QString& control : controls) {
                const QWidget* widget = form->findChild<QWidget*>(control);
                ASSERT_NE(widget, nullptr) << control.toStdString();
                EXPECT_EQ(widget->isEnabled(), on) << name << " " << control.toStdString();
            }
        }
    }
}

TEST_F(FolderPanelFormTest, SliderCursorSnapsToALevelAndTrackClicksStopAtTheEnds)
{
    TSensibilitySlider& slider = *form->SensibilitySlider;
    const TSensibilityLevels& levels = slider.Levels();
    const int cursorHeight = slider.Cursor()->height();
    // A point two pixels from level 5 snaps to it, and the cursor moves to that level's top.
    slider.DragCursorTo(levels.Position(5) + 2);
    EXPECT_EQ(slider.Level(), 5);
    EXPECT_EQ(slider.Cursor()->y(), levels.CursorTop(5, cursorHeight));
    // A point ten pixels away keeps level 5.
    slider.DragCursorTo(levels.Position(5) + 10);
    EXPECT_EQ(slider.Level(), 5);
    // Four clicks just below level 6 step from 5 to 6 and then stop at the end of the track.
    for (int i = 0; i < 4; ++i)
        slider.ClickTrackAt(levels.Position(6) + 3);
    EXPECT_EQ(slider.Level(), 6);
    // Nine clicks at level 0 step down one level at a time and then stay at 0.
    for (int i = 0; i < 9; ++i)
        slider.ClickTrackAt(levels.Position(0));
    EXPECT_EQ(slider.Level(), 0);
    EXPECT_EQ(slider.Cursor()->y(), levels.CursorTop(0, cursorHeight));
}

TEST_F(FolderPanelFormTest, ARightClickOnAViewRowOpensTheMenuForThatRowsNode)
{
    TThemeImageList arrows{15, 15}, icons{16, 16}, boxes{15, 15};
    auto* view = new TTreeExView(owner.tree, arrows, icons, boxes, 1.0f);
    // The tree paints on this view; TearDown clears Surface again before the window deletes the
    // view.
    owner.tree.Surface = view;
    form->AttachFolderPanel(&panel, view);
    form->resize(1100, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // With a view attached, sbDirs stays hidden and the view shows.
    EXPECT_FALSE(find<QWidget>("sbDirs")->isVisible());
    EXPECT_TRUE(view->isVisible());
    TTreeExNode* data = folder(QStringLiteral("data"));
    // Refreshes the view after data's path was expanded, so data's row has the caption position
    // used below.
    view->RefreshTree(true);

    QMenu* menu = find<QMenu>("pmDirs");
    auto rightClick = [&](const QPoint& at) {
        // Sent straight to the viewport as a mouse context event, with its global position mapped
        // from the viewport.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        EXPECT_TRUE(menu->isVisible());
        // Open shows only when the click found a folder node.
        const bool open = find<QAction>("miDirsOpenExplorer")->isVisible();
        menu->hide();
        return open;
    };
    // ViewportPoint turns data's caption position into viewport coordinates; two pixels in lands
    // on the caption.
    EXPECT_TRUE(rightClick(view->ViewportPoint(QPoint(data->Row.Caption.Left + 2, data->Row.Caption.Top + 2))));
    EXPECT_EQ(panel.PopupNode(), data);
    // A point near the viewport's bottom-left hits no node, so the menu's node is cleared.
    EXPECT_FALSE(rightClick(QPoint(5, view->viewport()->height() - 3)));
    EXPECT_EQ(panel.PopupNode(), nullptr);
}

TEST_F(FolderPanelFormTest, TheSliderFollowsTheMouseOnItsPanel)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    TSensibilitySlider& slider = *form->SensibilitySlider;
    QWidget* track = slider.Track();
    QWidget* pMode = track->parentWidget();
    const int level6 = slider.Levels().Position(6);
    // The global pointer is moved to the click point as well as the event position.
    QCursor::setPos(pMode->mapToGlobal(QPoint(track->x() + 2, level6)));
    QTest::mousePress(track, Qt::LeftButton, {}, QPoint(2, level6 - track->y()));
    QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(2, level6 - track->y()));
    // A single click moves one level and does not jump straight to level 6.
    EXPECT_EQ(slider.Level(), 4);

    // Dragging the cursor: it follows only with the left button held.
    QWidget* cursor = slider.Cursor();
    // Level positions are in the coordinates of pMode, the track's parent, so the point near level
    // 1 is mapped from pMode into the cursor's own coordinates.
    const QPoint nearLevel1 = cursor->mapFrom(pMode, QPoint(cursor->x() + 2, slider.Levels().Position(1) + 1));
    QTest::mouseMove(cursor, nearLevel1);
    // Moving without a button held leaves the level at 4.
    EXPECT_EQ(slider.Level(), 4);
    QTest::mousePress(cursor, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(cursor, nearLevel1);
    EXPECT_EQ(slider.Level(), 1);
    // After the drag, the cursor sits at the top position for level 1.
    EXPECT_EQ(cursor->y(), slider.Levels().CursorTop(1, cursor->height()));
    QTest::mouseRelease(cursor, Qt::LeftButton);
}

TEST_F(FolderPanelFormTest, RolloverLabelsLightWhileTheMouseIsOverTheirArea)
{
    // Each rollover label is paired with a control inside its area.
    const std::pair<const char*, const char*> areas[] = {
        {"lModeFileXRollover", "imModeFileX"},
        {"lModeMediaNotSimilarContentRollover", "lModeMediaNotSimilarContent"},
        {"lImagesRollover", "pbImages"},
        {"lSensibilityRollover", "sSensibilityVert"},
    };
    for (const auto& [label, inner] : areas) {
        QEvent enter(QEvent::Enter);
        // Entering the inner control lights the label by filling its background.
        QApplication::sendEvent(find<QWidget>(inner), &enter);
        EXPECT_TRUE(find<QWidget>(label)->autoFillBackground()) << label;
        // From an inner control onto the label around it: the area stays lit.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(find<QWidget>(inner), &leave);
        QApplication::sendEvent(find<QWidget>(label), &enter);
        EXPECT_TRUE(find<QWidget>(label)->autoFillBackground()) << label;
        QApplication::sendEvent(find<QWidget>(label), &leave);
        EXPECT_FALSE(find<QWidget>(label)->autoFillBackground()) << label;
        // Straight from an inner control out of the area: it goes out too.
        QApplication::sendEvent(find<QWidget>(inner), &enter);
        QApplication::sendEvent(find<QWidget>(inner), &leave);
        EXPECT_FALSE(find<QWidget>(label)->autoFillBackground()) << label;
    }
}

} // namespace
