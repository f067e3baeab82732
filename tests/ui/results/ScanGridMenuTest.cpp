// The grid's popup menu and keys on a real grid, offscreen: the tree, its
// captions in two languages, every item reaching its command, check marks
// only set by the commands, and the keys through the grid's key handler.

#include "ui/results/ScanGridScriptedSite.h"
#include "ui/results/ScanGridTestSupport.h"

#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsOrder.h"
#include "model/ScanItemGroupState.h"
#include "settings/Lang.h"
#include "settings/LangTestSupport.h"
#include "support/TempHome.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridActions.h"
#include "ui/results/ScanGridContentPass.h"
#include "ui/results/ScanGridFileCommands.h"
#include "ui/results/ScanGridGather.h"
#include "ui/results/ScanGridItemCommands.h"
#include "ui/results/ScanGridMenuItems.h"
#include "ui/results/ScanGridOrder.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using scangridtest::GridFixture;
using scangridtest::ScriptedSite;

// The scan, the main window and the dialogs, recorded.
class RecordingMenuSite : public TGridMenuSite {
public:
    // The criteria handed out by Criteria(). The tests change Mode and the two on-demand flags
    // between triggers to choose which branch a command takes.
    TScanCriteria Scan;
    // What IsEnded() reports. One test sets it false to show that a group order chosen while the
    // scan runs still sorts but checks no menu item.
    bool Ended = true;
    // What IsMediaPlaying() reports. StopMediaPlayer clears it, so the first Esc in the key test
    // only stops the player and the second Esc reaches the unselect.
    bool Playing = false;
    // The duplicates order code the grid stores through SetDuplicatesOrder. The tests read
    // -ioFileSize as by size descending, ioFileSize as ascending, and 0 after miDupReverse.
    int32_t Order = 0;
    // Each call as text with its arguments, such as "viewer 2 1" or "zoom -1". Tests clear it
    // before a trigger, then compare its last entry or the whole list.
    QStringList Calls;
    // The answer ChooseFolder returns, so a copy to a folder goes on to start its job.
    QString Folder = QStringLiteral("/dest");

    const TScanCriteria& Criteria() const override { return Scan; }
    bool SearchFilesMode() const override { return false; }
    bool IsEnded() const override { return Ended; }
    bool IsForcedPair(const TScanItem&, const TScanItem&) const override { return false; }
    int32_t DuplicatesOrder() const override { return Order; }
    void SetDuplicatesOrder(int32_t code) override { Order = code; }
    void RefreshCounters() override { Calls << QStringLiteral("counters"); }
    // Records the signed step, so the key test can tell pad plus (1) from pad minus (-1) and "="
    // (0).
    void ChangeZoom(int32_t delta) override { Calls << QStringLiteral("zoom %1").arg(delta); }
    void ToggleFullScreen() override { Calls << QStringLiteral("full screen"); }
    void SelectionChanged() override {}
    TExportOptions ExportOptions() const override { return {}; }
    bool IsCmdLineScan() const override { return true; }
    bool IsMediaPlaying() const override { return Playing; }
    void StopMediaPlayer() override
    {
        Playing = false;
        Calls << QStringLiteral("stop player");
    }
    bool DeleteToRecycleBin() const override { return true; }
    bool AutoHideEmptyGroups() const override { return false; }
    QString DesktopFolder() const override { return QStringLiteral("/desk"); }
    QString OpenSelectedLimit() const override { return QStringLiteral("0"); }
    // Records column, then row. After the click on cell (2,1), the miViewer row of the table
    // expects "viewer 2 1".
    void ShowViewer(TCell cell) override { Calls << QStringLiteral("viewer %1 %2").arg(cell.Col).arg(cell.Row); }
    QString ChooseFolder(bool move) override
    {
        // The bool prints as 0 or 1, so a copy to a folder shows as "folder dialog 0".
        Calls << QStringLiteral("folder dialog %1").arg(move);
        return Folder;
    }
    bool DistributeToFolders(bool copy, QStringList&, QString&) override
    {
        // Records the copy flag. It returns false so no distribution follows: the table pairs the
        // copy item with "distribute 1" and the move item with "distribute 0".
        Calls << QStringLiteral("distribute %1").arg(copy);
        return false;
    }
    void RenameItem(TScanItem&) override { Calls << QStringLiteral("rename item"); }
    void RenameSelected() override { Calls << QStringLiteral("rename selected"); }
    QString AskLocatePath() override
    {
        Calls << QStringLiteral("locate dialog");
        // The empty path leaves the locate command with nothing to look for after its dialog.
        return QString();
    }
    void ShowSelectionAssistant(const TScanItem* clicked) override
    {
        // Records whether a clicked file came with the request. The table expects 1 because the
        // grid was clicked on a file cell first.
        Calls << QStringLiteral("assistant %1").arg(clicked != nullptr);
    }
    QString AskExportPath(TExportFormat format) override
    {
        // Records the format as its integer; the table pairs CSV with 0 and XML with 2. The empty
        // answer means nothing is exported.
        Calls << QStringLiteral("export dialog %1").arg(int(format));
        return QString();
    }
    // Only records the request, so triggering items needs no menu on screen and the row-zero test
    // can check for "popup" as the last call.
    void OpenPopup(QMenu*, const QPoint&) override { Calls << QStringLiteral("popup"); }
};

// The desktop services, recorded by name. Every bool call reports success and FileExists answers
// true for any path, so the file commands take their success paths.
class RecordingDesktop : public TGridDesktop {
public:
    QStringList Calls;
    bool OpenFile(const QString&, bool) override { return record("open"); }
    bool ShowInFileManager(const QString&) override { return record("location"); }
    bool ShowProperties(const QString&) override { return record("properties"); }
    void SetClipboardText(const QString&) override { record("clipboard"); }
    void AddToBlacklist(const QString&) override { record("blacklist"); }
    QString AddNeverSimilarPairs(const std::vector<const TScanItem*>&, const std::vector<const TScanItem*>&) override
    {
        record("never similar");
        return QString();
    }
    void RefreshCounters() override {}
    bool IsPlaying(const QString&) const override { return false; }
    void StopPlayer() override {}
    bool Play(const QString&, const QString&) override { return record("play"); }
    bool DecodeToWav(TScanItem&, const QString&) override { return record("decode"); }
    QString PlayerCacheFolder() const override { return QStringLiteral("/tmp"); }
    bool FileExists(const QString&) const override { return true; }

private:
    // Appends the name and returns true, so the bool overrides can return its result directly.
    bool record(const char* call)
    {
        Calls << QString::fromLatin1(call);
        return true;
    }
};

// A real grid with its menu, actions, file and item commands, gather and content pass, wired as
// the application would wire them. The tests then reach commands through menu items and key
// clicks.
class ScanGridMenuTest : public GridFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first: it supplies host, images and the Group helper that the
        // grid and the tests rely on.
        GridFixture::SetUp();
        // The language is set before the grid and the menu exist, so the caption test finds
        // English text without refreshing the menu.
        SetLang(english(home.path()));
        // Similar-content media mode with images and audio on decides which menu items a popup
        // shows and which branch rename and Space take.
        site.Scan.Mode = smMediaSimilarContent;
        site.Scan.Images = true;
        site.Scan.Audios = true;
        // 2 is the cell size step the grid starts at; the model test treats SetCellsSize(2) as the
        // current step.
        grid = std::make_unique<TScanDrawGrid>(nullptr, host, 2);
        grid->resize(900, 500);
        // The grid is the menu's Qt parent and deletes it, so the fixture keeps only raw pointers
        // to popup and menu.
        popup = new QMenu(grid.get());
        menu = new TScanGridMenu(popup);
        files = std::make_unique<TGridFileCommands>(grid->Model(), commandSite);
        itemCommands = std::make_unique<TGridItemCommands>(grid->Model(), commandSite, desktop);
        gather = std::make_unique<TScanGridGather>(grid->Model(), commandSite);
        // The check keeps the callback off actions before it is assigned and after TearDown clears
        // it.
        pass = std::make_unique<TScanGridContentPass>(grid->Model(), [this](bool end) {
            if (actions)
                actions->ContentPassEnded(end);
        });
        // SetInput takes ownership of the actions. The raw pointer kept here is valid only until
        // grid.reset() in TearDown.
        auto owned = std::make_unique<TScanGridActions>(*grid, *menu, site, *files, itemCommands.get(), *gather, *pass);
        actions = owned.get();
        grid->SetInput(std::move(owned));
        grid->show();
        // Waiting for exposure gives the viewport its real geometry before the tests click cells
        // and press keys.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    void TearDown() override
    {
        // The content pass is built on the grid's model, so it goes first. actions is then cleared
        // because the grid owns and deletes that object. The language is unset only after the grid
        // is gone.
        pass.reset();
        actions = nullptr;
        grid.reset();
        SetLang(nullptr);
        GridFixture::TearDown();
    }

    static std::shared_ptr<TLang> english(const QString& folder)
    {
        // Used both for the fixture and as the base that loads the second language file in the
        // caption test.
        auto lang = std::make_shared<TLang>(folder, QStringLiteral("<Zentrovo>"));
        lang->SetSource(4);
        return lang;
    }

    // Two groups of images, three and two files.
    void TwoGroups()
    {
        // As added, a holds 30, 10, 20 and b holds 5, 50; the first file is the master until a
        // sort or a reverse reorders them.
        a = Group(images, {30, 10, 20});
        b = Group(images, {5, 50});
        TGroupsUpdate batch;
        batch.Init(1);
        batch.AddNewGroup(a);
        batch.AddNewGroup(b);
        grid->TakeBatch(batch);
    }

    // Looks an item up by its object name. The tests assume every name they use exists, since the
    // result is dereferenced at once.
    QAction* Item(const char* name) const { return menu->Item(QString::fromLatin1(name)); }
    // Qt shows a literal ampersand as "&&" in action text; undoing that lets captions be compared
    // with plain strings.
    QString Caption(const char* name) const { return Item(name)->text().replace(QStringLiteral("&&"), QStringLiteral("&")); }
    // Sent to the grid widget itself, so each key goes through the grid's own key handler.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(grid.get(), Qt::Key(key), modifiers); }

    // The tree as text: one line an item, indented by depth.
    QString Dump(const QMenu* from, int depth = 0) const
    {
        QString text;
        for (const QAction* action : from->actions()) {
            QString line = QString(depth * 2, u' ') + action->objectName();
            line += QStringLiteral(" pic=%1").arg(action->property("ImageIndex").toInt());
            if (action->property("Tag").toInt() != 0)
                line += QStringLiteral(" tag=%1").arg(action->property("Tag").toInt());
            if (action->property("RadioGroup").toInt() != 0)
                line += QStringLiteral(" radio=%1").arg(action->property("RadioGroup").toInt());
            if (action->isChecked())
                line += QStringLiteral(" checked");
            if (!action->isSeparator())
                line += QStringLiteral(" \"%1\"").arg(action->text());
            text += line + u'\n';
            if (action->menu() != nullptr)
                text += Dump(action->menu(), depth + 1);
        }
        return text;
    }

    zt::test::TempHome home;
    RecordingMenuSite site;
    ScriptedSite commandSite;
    RecordingDesktop desktop;
    std::unique_ptr<TScanDrawGrid> grid;
    QMenu* popup = nullptr;
    TScanGridMenu* menu = nullptr;
    std::unique_ptr<TGridFileCommands> files;
    std::unique_ptr<TGridItemCommands> itemCommands;
    std::unique_ptr<TScanGridGather> gather;
    std::unique_ptr<TScanGridContentPass> pass;
    TScanGridActions* actions = nullptr;
    TGroupItems* a = nullptr;
    TGroupItems* b = nullptr;
};

TEST_F(ScanGridMenuTest, TheTreeMatchesItsGoldenDump)
{
    // The golden file lies under the folder named by the environment variable; the test fails at
    // once if it cannot be opened.
    QFile golden(qEnvironmentVariable("ZENTROVO_TEST_DATA") + QStringLiteral("/results/grid_popup_tree.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(Dump(popup).toStdString(), QString::fromUtf8(golden.readAll()).toStdString());
}

TEST_F(ScanGridMenuTest, CaptionsFollowTheLanguageAndKeepTheirSuffixes)
{
    // Item names paired with their expected English captions, each with its ellipsis, quotes or
    // bracketed key suffix.
    const struct {
        const char* Item;
        const char* English;
    } captions[] = {
        {"miRenameItem", "Rename this duplicate\u2026"},
        {"miLocateItem", "Locate a duplicate\u2026  [Ctrl+F]"},
        {"miCancelForceAsNotSimilar", "Cancel \"Force as never similar\""},
        {"miSelectColor3", "Color 3 [Ctrl+3]"},
        {"miSelectColor11", "Color 11"},
        {"miHlColor9", "Color 9 [9]"},
        {"miDupByMetaDate", "By date (Metadata)"},
        {"miGrpByMetaDate", "By date (Metadata)"},
        {"miGrpByYear", "By year"},
        {"miGroupColumn", "Reduce the panel"},
        {"miExportJSON", "JSON\u2026"},
        {"miGrpAscending", "Ascending order  [Ctrl+Shift+ +]"},
        {"miHlCancel", "Cancel [/]"},
        {"miSelectAllHighlighted", "All [Ctrl+*]"},
    };
    for (const auto& c : captions)
        EXPECT_EQ(Caption(c.Item), QString::fromUtf8(c.English)) << c.Item;
    // PreparePopup re-reads the collapsed state, so the same item now offers to enlarge the panel.
    grid->Model().CollapseGroupColumn(true);
    actions->PreparePopup({0, 1});
    EXPECT_EQ(Caption("miGroupColumn"), QStringLiteral("Enlarge the panel"));

    // A second language with its own text for every number the menu shows.
    langtest::Entries other = langtest::languageEntries("Other", "7");
    // Every menu text id gets the text "X" plus its number in the second language, so each
    // translated caption shows which id it came from.
    for (const TMenuEntry& entry : GridMenuEntries()) {
        if (entry.TextId != 0)
            other.emplace(uint16_t(entry.TextId), "X" + QByteArray::number(entry.TextId));
    }
    // Ids that captions compose from several texts, not listed as menu entries, are translated the
    // same way.
    for (int32_t id : {11149, 15950, 11522, 11350, 11352})
        other[uint16_t(id)] = "X" + QByteArray::number(id);
    // Two patterns with a %0% placeholder. The translated table shows it filled with another
    // caption ("Y \"X11522\"") or with a colour number ("Z 3 [Ctrl+3]").
    other[11523] = "Y %0%";
    other[11544] = "Z %0%";
    langtest::writeLanguage(home.path() + QStringLiteral("/LangOTx32.lng"), other);
    auto lang = english(home.path());
    // LoadDllByName returns 0 when the file loads, so the assertion stops the test before any
    // caption is compared against a language that failed.
    ASSERT_EQ(lang->LoadDllByName(QStringLiteral("LangOTx32.lng")), 0);
    SetLang(lang);
    // Uncollapsing before the refresh gives the group column item the text of id 11350, as the
    // table expects.
    grid->Model().CollapseGroupColumn(false);
    // Captions change only through this refresh; setting the language alone leaves the menu as it
    // was.
    menu->UpdateMenuCaptions(false);
    const struct {
        const char* Item;
        const char* Other;
    } translated[] = {
        {"miRenameItem", "X11205\u2026"},
        {"miLocateItem", "X11219\u2026  [Ctrl+F]"},
        {"miCancelForceAsNotSimilar", "Y \"X11522\""},
        {"miSelectColor3", "Z 3 [Ctrl+3]"},
        {"miHlColor9", "Z 9 [9]"},
        {"miDupByMetaDate", "X11149 (X15950)"},
        {"miGrpByMetaDate", "X11149 (X15950)"},
        {"miGrpByAlbum", "X11146"},
        {"miGroupColumn", "X11350"},
        {"miDupBySize", "X11130  [Ctrl+S]"},
        {"miExportCSV", "CSV\u2026"},
    };
    for (const auto& c : translated)
        EXPECT_EQ(Caption(c.Item), QString::fromUtf8(c.Other)) << c.Item;
    // Every captioned item changed with the language.
    for (const TMenuEntry& entry : GridMenuEntries()) {
        // Separators carry no caption. The colour items take the "Z" pattern, which is why the
        // check accepts either letter.
        if (entry.TextId != 0 && entry.Kind != TMenuEntryKind::Separator) {
            EXPECT_TRUE(Caption(entry.Name).startsWith(u'X') || Caption(entry.Name).startsWith(u'Z')) << entry.Name;
        }
    }
}

// The renaming tags show metadata and media information: what the search
// left for later is read before the dialog opens, and the dialog waits for it.
TEST_F(ScanGridMenuTest, RenamingTheSelectionFirstReadsWhatTheSearchLeftForLater)
{
    // Per case: the scan mode, the two on-demand flags, and how many metadata and image-info reads
    // the rename must start first.
    struct Case {
        const char* what;
        uint32_t mode;
        bool metadataOnDemand;
        bool infoOnDemand;
        qsizetype metadataReads;
        qsizetype infoReads;
    };
    // Each case brings a group of its own; a file read once is not read
    // again, so the cases go from the most read to the least.
    const Case cases[] = {
        {"sort media: the metadata and the information", smMediaNotSimilarContent, true, true, 3, 3},
        {"similar media: the metadata", smMediaSimilarContent, true, false, 3, 0},
        {"identical files: nothing to read", smIdentical, false, false, 0, 0},
    };
    // Set once for every case, before any group is made.
    device.Kind = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto group = std::make_unique<TGroupItems>(&images, nullptr, nullptr, kGroupFound);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            // The folder takes the number of groups so far, so each case's files differ from every
            // earlier case's and none counts as already read.
            items.push_back(Make(QStringLiteral("/pics/%1").arg(groups.size()), QString::fromLatin1(name), 100));
            group->AddItem(items.back().get());
        }
        groups.push_back(std::move(group));
        TGroupsUpdate batch;
        batch.Init(1);
        batch.AddNewGroup(groups.back().get());
        grid->TakeBatch(batch);
        site.Scan.Mode = c.mode;
        site.Scan.bMetadataOnDemand = c.metadataOnDemand;
        site.Scan.bInfoOnDemand = c.infoOnDemand;
        services.Calls.clear();
        site.Calls.clear();
        // Hold keeps the reading job from finishing, so the next check sees whether the dialog
        // opened before the reads were done.
        commandSite.Hold = true;

        Item("miRenameSelected")->trigger();
        const bool reads = c.metadataReads + c.infoReads > 0;
        // The rename dialog opens at the trigger only when the case reads nothing; otherwise it
        // waits for the job.
        EXPECT_EQ(site.Calls.contains(QStringLiteral("rename selected")), !reads);
        // Finishing the held job lets a waiting dialog open. Either way exactly one rename call
        // follows.
        commandSite.Finish();
        commandSite.Hold = false;
        EXPECT_EQ(site.Calls, QStringList{QStringLiteral("rename selected")});
        // Counts the service calls whose text begins with the given name, so reads are counted
        // however their arguments print.
        const auto count = [this](const char* call) {
            qsizetype n = 0;
            for (const QString& line : services.Calls)
                n += line.startsWith(QLatin1String(call)) ? 1 : 0;
            return n;
        };
        EXPECT_EQ(count("ReadFileMetadata"), c.metadataReads);
        EXPECT_EQ(count("RetrieveImageInfo"), c.infoReads);
        // The grid must not stay busy once the reads and the dialog are done.
        EXPECT_FALSE(grid->Model().IsBusy());
        // Clears the selection so it does not carry over into the next case's group.
        grid->Model().UnselectAll();
    }
}

TEST_F(ScanGridMenuTest, ARowZeroPopupWhileAJobRunsDisablesRefresh)
{
    TwoGroups();
    // A popup prepared on a file cell while no job runs leaves refresh enabled.
    actions->PreparePopup({2, 1});
    EXPECT_TRUE(Item("miRefreshDisplay")->isEnabled());
    grid->Model().SetJobRunning(true);
    // Row 0 is the header row. A popup there while a job runs disables refresh, hides the file
    // items like miOpen and keeps full screen available.
    actions->PopupAt({3, 0}, QPoint());
    EXPECT_FALSE(Item("miRefreshDisplay")->isEnabled());
    EXPECT_FALSE(Item("miOpen")->isVisible());
    EXPECT_TRUE(Item("miFullScreen")->isVisible());
    EXPECT_EQ(site.Calls.back(), QStringLiteral("popup"));
    grid->Model().SetJobRunning(false);

    // The keyboard's request points at no cell: the file items show.
    site.Calls.clear();
    // A keyboard context request carries no mouse position for a cell, so MouseDownCell stays the
    // empty cell and the file items are shown but disabled.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(5, 5));
    QCoreApplication::sendEvent(grid->viewport(), &byKey);
    EXPECT_EQ(site.Calls, QStringList{QStringLiteral("popup")});
    EXPECT_EQ(grid->MouseDownCell(), TCell());
    EXPECT_TRUE(Item("miOpen")->isVisible());
    EXPECT_FALSE(Item("miOpen")->isEnabled());
}

TEST_F(ScanGridMenuTest, EveryItemReachesItsCommand)
{
    TwoGroups();
    // The clicked cell: the second file of the first group.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 1).center());
    ASSERT_EQ(grid->MouseDownCell(), (TCell{2, 1}));
    TScanItem* clicked = a->Items()[1];
    const struct {
        const char* Item;
        const char* Site; // the site's last call, or ""
        const char* Desktop; // the desktop's last call, or ""
    } table[] = {
        {"miOpen", "", "open"},
        {"miExplorer", "", "location"},
        {"miShowProperties", "", "properties"},
        {"miViewer", "viewer 2 1", ""},
        {"miRenameItem", "rename item", ""},
        {"miLocateItem", "locate dialog", ""},
        {"miFullScreen", "full screen", ""},
        {"miRenameSelected", "rename selected", ""},
        {"miCopyToSeparateFolders", "distribute 1", ""},
        {"miMoveToSeparateFolders", "distribute 0", ""},
        {"miSelectAssistant", "assistant 1", ""},
        {"miExportCSV", "export dialog 0", ""},
        {"miExportXML", "export dialog 2", ""},
        {"miCopyPath", "", "clipboard"},
        {"miBlacklist", "", "blacklist"},
    };
    // Selecting the clicked file gives the selection commands one file to act on.
    grid->Model().SelectItem(clicked);
    for (const auto& row : table) {
        site.Calls.clear();
        desktop.Calls.clear();
        Item(row.Item)->trigger();
        SCOPED_TRACE(row.Item);
        // An empty string in the table means that side's calls are not checked for this item.
        if (*row.Site != 0) {
            ASSERT_FALSE(site.Calls.isEmpty());
            EXPECT_EQ(site.Calls.back(), QString::fromLatin1(row.Site));
        }
        if (*row.Desktop != 0) {
            ASSERT_FALSE(desktop.Calls.isEmpty());
            EXPECT_EQ(desktop.Calls.back(), QString::fromLatin1(row.Desktop));
        }
    }

    // Orders: the files by size, descending as the menu starts; both
    // marks follow the command, not the click.
    Item("miDupBySize")->trigger();
    EXPECT_EQ(site.Order, -ioFileSize);
    EXPECT_EQ(a->Items()[0]->Size, 30u);
    EXPECT_TRUE(Item("miDupBySize")->isChecked());
    EXPECT_TRUE(Item("miDupDescending")->isChecked());
    // Ascending flips the sign and puts 10 first; the descending mark clears while the by-size
    // mark stays.
    Item("miDupAscending")->trigger();
    EXPECT_EQ(site.Order, ioFileSize);
    EXPECT_EQ(a->Items()[0]->Size, 10u);
    EXPECT_FALSE(Item("miDupDescending")->isChecked());
    // Reverse resets the order code to 0, clears the by-size mark and puts 30 back first. b ends
    // as 50, 5 the same way.
    Item("miDupReverse")->trigger();
    EXPECT_EQ(site.Order, 0);
    EXPECT_FALSE(Item("miDupBySize")->isChecked());
    EXPECT_EQ(a->Items()[0]->Size, 30u);
    // Volumes less the masters: 30 for the first group, 5 for the second.
    Item("miGrpByVolume")->trigger();
    EXPECT_EQ(grid->Model().GroupsOrder(), -goVolume);
    EXPECT_EQ(grid->Model().Groups().front(), a);
    EXPECT_TRUE(Item("miGrpByVolume")->isChecked());
    // A group order while the scan runs sorts but leaves no mark.
    site.Ended = false;
    // By master size puts b (master 50) before a (master 30), but with the scan running the volume
    // mark stays checked.
    Item("miGrpByMasterSize")->trigger();
    EXPECT_EQ(grid->Model().Groups().front(), b);
    EXPECT_TRUE(Item("miGrpByVolume")->isChecked());
    EXPECT_FALSE(Item("miGrpByMasterSize")->isChecked());
    site.Ended = true;

    // Highlights and colours.
    Item("miHlColor4")->trigger();
    EXPECT_EQ(clicked->GroupState->HighlightNo, 4);
    EXPECT_TRUE(Item("miHlSelection")->isChecked());
    // Applying the colour the only selected file already has removes it instead.
    Item("miHlColor4")->trigger(); // the only selected file's own colour
    EXPECT_EQ(clicked->GroupState->HighlightNo, kNoHighlight);
    Item("miHlSameName")->trigger();
    EXPECT_TRUE(Item("miHlSameName")->isChecked());
    Item("miHlCancel")->trigger();
    EXPECT_FALSE(Item("miHlSameName")->isChecked());
    EXPECT_FALSE(Item("miHlCancel")->isChecked());

    // Selection commands.
    Item("miSelectAll")->trigger();
    EXPECT_EQ(grid->Model().SelectedCount(), 5);
    Item("miUnselectAll")->trigger();
    EXPECT_EQ(grid->Model().SelectedCount(), 0);
    // The clicked row now shows the second group.
    Item("miInvertRow")->trigger();
    EXPECT_EQ(grid->Model().SelectedCount(), 2);
    // Hiding the two selected files leaves 3 counted in the results; showing the hidden brings
    // back all 5.
    Item("miHideSelected")->trigger();
    EXPECT_EQ(grid->Model().GetResultsStats().NumItems, 3);
    Item("miShowHidden")->trigger();
    EXPECT_EQ(grid->Model().GetResultsStats().NumItems, 5);

    // The copy to a folder asks for the folder, then starts the job.
    Item("miSelectAll")->trigger();
    site.Calls.clear();
    // The folder dialog must be the first call, before the job shows anything through the command
    // site.
    Item("miCopyToFolder")->trigger();
    EXPECT_EQ(site.Calls.value(0), QStringLiteral("folder dialog 0"));
    EXPECT_FALSE(commandSite.Shown.empty());
    // Show similarity toggles its own mark.
    Item("miShowSimilarity")->trigger();
    EXPECT_TRUE(grid->Model().IsSimilarityShown());
    EXPECT_TRUE(Item("miShowSimilarity")->isChecked());
    Item("miGroupColumn")->trigger();
    EXPECT_TRUE(grid->Model().IsGroupColumnCollapsed());
    EXPECT_EQ(Caption("miGroupColumn"), QStringLiteral("Enlarge the panel"));

    // The file commands ask their questions, each answered No here; with
    // every file selected the delete asks about whole groups first and the
    // links refuse to replace the masters.
    for (int32_t id : {11297, 11295, 11282, 12216})
        commandSite.Answers[id] = 7;
    const struct {
        const char* Item;
        int32_t Question;
    } questions[] = {
        {"miDeleteSelected", 11297}, {"miDeleteSelectedFolders", 11295}, {"miDeleteEmptyFolders", 12216},
        {"miMoveToStorage", 11282},  {"miReplaceByHardLinks", 11490},    {"miReplaceByShortcuts", 11490},
    };
    for (const auto& row : questions) {
        commandSite.Shown.clear();
        Item(row.Item)->trigger();
        ASSERT_FALSE(commandSite.Shown.empty()) << row.Item;
        EXPECT_EQ(commandSite.Shown.front(), row.Question) << row.Item;
    }

    // Go to: the cursor walks the selection.
    grid->Model().UnselectAll();
    grid->Model().SelectItem(a->Items()[0]);
    grid->Model().SelectItem(b->Items()[1]);
    Item("miGoNextDuplicate")->trigger();
    const TScanItem* next = grid->Model().CursorItem();
    EXPECT_NE(next, nullptr);
    Item("miGoNextGroup")->trigger();
    EXPECT_NE(grid->Model().CursorItem(), next);
    // Two files of one group: forced as never similar through the desktop.
    grid->Model().UnselectAll();
    // Two files of the same group are the case that reaches AddNeverSimilarPairs on the desktop.
    grid->Model().SelectItem(a->Items()[0]);
    grid->Model().SelectItem(a->Items()[1]);
    desktop.Calls.clear();
    commandSite.Answers[12216] = 6;
    Item("miForceAsNotSimilar")->trigger();
    EXPECT_EQ(desktop.Calls, QStringList{QStringLiteral("never similar")});
}

TEST_F(ScanGridMenuTest, ABusyGridRefusesAndKeepsEveryMark)
{
    TwoGroups();
    // Sets a group order mark and a highlight mark first, so the dump taken next holds marks that
    // a refused command could change.
    Item("miGrpByMasterSize")->trigger();
    Item("miHlSameSize")->trigger();
    const QString before = Dump(popup);
    const std::vector<TGroupItems*> order = grid->Model().Groups();
    const std::vector<TScanItem*> files = a->Items();

    // WaitPanel makes the grid busy: each of the nine triggers and four keys below must be refused
    // with a warning, hence at least 13 warnings.
    host.WaitPanel = true;
    for (const char* item : {"miDupBySize", "miGrpByCount", "miDupReverse", "miHlSameName", "miHlGroup",
                             "miDupAscending", "miGrpAscending", "miHideGroups", "miCopyToFolder"})
        Item(item)->trigger();
    for (const auto& [key, modifiers] : std::initializer_list<std::pair<int, Qt::KeyboardModifiers>>{
             {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier},
             {Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier},
             {Qt::Key_S, Qt::ControlModifier},
             {Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier}})
        Key(key, modifiers);
    // The whole menu tree, with its checks and captions, must read as it did before the refused
    // commands.
    EXPECT_EQ(Dump(popup), before);
    EXPECT_EQ(grid->Model().Groups(), order);
    EXPECT_EQ(a->Items(), files);
    EXPECT_GE(host.BusyWarnings, 13);
    host.WaitPanel = false;
}

TEST_F(ScanGridMenuTest, KeysRunTheirCommandsOnce)
{
    TwoGroups();
    // Plain C, Ctrl+V, Alt+Space, the main minus and Insert do nothing.
    for (const auto& [key, modifiers] : std::initializer_list<std::pair<int, Qt::KeyboardModifiers>>{
             {Qt::Key_C, Qt::NoModifier},
             {Qt::Key_V, Qt::ControlModifier},
             {Qt::Key_Space, Qt::AltModifier},
             {Qt::Key_Minus, Qt::NoModifier},
             {Qt::Key_Insert, Qt::NoModifier}})
        Key(key, modifiers);
    EXPECT_TRUE(site.Calls.isEmpty());
    EXPECT_EQ(grid->Model().SelectedCount(), 0);

    // The digit 5 with nothing selected marks nothing; top row and pad alike.
    Key(Qt::Key_5);
    EXPECT_EQ(a->HighlightCode, 0);
    grid->Model().SelectItem(a->Items()[2]);
    // The keypad digit works like the top-row one; the keypad slash cancels the highlight.
    Key(Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(a->Items()[2]->GroupState->HighlightNo, 5);
    Key(Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_EQ(a->Items()[2]->GroupState->HighlightNo, kNoHighlight);

    // Zoom: pad plus and minus, "=" with or without Shift.
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    Key(Qt::Key_Minus, Qt::KeypadModifier);
    Key(Qt::Key_Equal);
    Key(Qt::Key_Plus, Qt::ShiftModifier);
    // Pad plus and minus step the zoom by 1 and -1, while "=" with or without Shift asks for zoom
    // 0.
    EXPECT_EQ(site.Calls, (QStringList{"zoom 1", "zoom -1", "zoom 0", "zoom 0"}));

    // Ctrl+S orders by size once, descending.
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(site.Order, -ioFileSize);
    EXPECT_TRUE(Item("miDupBySize")->isChecked());
    // Ctrl+Shift+X reverses the groups and keeps the group order.
    const int32_t groupsOrder = grid->Model().GroupsOrder();
    const TGroupItems* first = grid->Model().Groups().front();
    // Ctrl+Shift+X reverses the group list, so a different group comes first, while the stored
    // group order code stays the same.
    Key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(grid->Model().Groups().front(), first);
    EXPECT_EQ(grid->Model().GroupsOrder(), groupsOrder);

    // Space opens the viewer on the pressed cell outside the identical mode.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
    ASSERT_EQ(grid->Model().SelectedCount(), 1);
    site.Calls.clear();
    Key(Qt::Key_Space);
    EXPECT_EQ(site.Calls, QStringList{QStringLiteral("viewer 1 1")});
    site.Scan.Mode = smIdentical;
    // In identical mode neither Space nor Ctrl+Shift+E calls the site, so the only call remains
    // the earlier viewer.
    Key(Qt::Key_Space);
    Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(site.Calls.size(), 1);

    // Esc stops a playing player before it unselects.
    site.Playing = true;
    // With the player playing, the first Esc only stops it and leaves the single selection in
    // place.
    Key(Qt::Key_Escape);
    EXPECT_EQ(site.Calls.back(), QStringLiteral("stop player"));
    EXPECT_EQ(grid->Model().SelectedCount(), 1);
    Key(Qt::Key_Escape);
    EXPECT_EQ(grid->Model().SelectedCount(), 0);
}

TEST_F(ScanGridMenuTest, OnlyThePageKeysScrollAView)
{
    // Forty groups of two give more rows than the view shows, so the page keys have room to
    // scroll.
    std::vector<TGroupItems*> list;
    for (int i = 0; i < 40; ++i)
        list.push_back(Group(images, {1, 2}));
    TGroupsUpdate batch;
    batch.Init(1);
    for (TGroupItems* group : list)
        batch.AddNewGroup(group);
    grid->TakeBatch(batch);
    grid->Model().SelectItem(list[0]->Items()[0]);
    const int32_t rows = grid->VisibleRows();
    ASSERT_GT(rows, 1);

    // The top row starts at 1, under the header. Down moves the selection to the second group, and
    // with that row already in view the top row stays 1.
    Key(Qt::Key_Down);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_TRUE(list[1]->Items()[0]->GroupState->bSelected);
    // PageDown scrolls by the number of visible rows, and PageUp scrolls back the same amount.
    Key(Qt::Key_PageDown);
    EXPECT_EQ(grid->TopRow(), 1 + rows);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(grid->TopRow(), 1);
    // End goes past the first page; Home comes back to row 1.
    Key(Qt::Key_End);
    EXPECT_GT(grid->TopRow(), 1);
    Key(Qt::Key_Home);
    EXPECT_EQ(grid->TopRow(), 1);
}

// Arrow keys walk the single selection to every edge of a grid larger than
// the view at each cell size; the current cell is then wholly inside the view.
TEST_F(ScanGridMenuTest, ArrowKeysKeepTheCurrentCellInView)
{
    // Thirty groups of twelve files make a grid larger than the view at both sizes tried.
    std::vector<TGroupItems*> list;
    for (int i = 0; i < 30; ++i)
        list.push_back(Group(images, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    TGroupsUpdate batch;
    batch.Init(1);
    for (TGroupItems* group : list)
        batch.AddNewGroup(group);
    grid->TakeBatch(batch);
    const TScanGridModel& model = grid->Model();
    // Step 0 and step 4 give different cell sizes. Each pass starts from the top left with only
    // the first file selected.
    for (int32_t step : {0, 4}) {
        grid->SetCellsSize(step);
        grid->Model().UnselectAll();
        grid->verticalScrollBar()->setValue(0);
        grid->horizontalScrollBar()->setValue(0);
        grid->Model().SelectItem(list[0]->Items()[0]);
        const struct {
            int key;
            int presses;
        } walk[] = {{Qt::Key_Down, 29}, {Qt::Key_Right, 11}, {Qt::Key_Up, 29}, {Qt::Key_Left, 11}};
        for (const auto& leg : walk) {
            for (int i = 0; i < leg.presses; ++i) {
                Key(leg.key);
                ASSERT_EQ(model.SelectedCount(), 1);
                // The single selected file's cell must be non-empty and wholly inside the viewport
                // after every press.
                const TCell cell = model.GetItemCell(model.FirstSelected());
                const QRect rect = grid->CellRect(cell.Col, cell.Row);
                EXPECT_FALSE(rect.isEmpty()) << "step " << step << " cell " << cell.Col << "," << cell.Row;
                EXPECT_TRUE(grid->viewport()->rect().contains(rect))
                    << "step " << step << " cell " << cell.Col << "," << cell.Row;
            }
        }
        // Back on the first file, the view must be scrolled back to the first data row and column.
        EXPECT_EQ(grid->TopRow(), 1) << step;
        EXPECT_EQ(grid->LeftCol(), 1) << step;
        // A move to a cell already in view leaves the view where it is.
        const bool nextShown = grid->viewport()->rect().contains(grid->CellRect(1, 2));
        Key(Qt::Key_Down);
        if (nextShown)
            EXPECT_EQ(grid->TopRow(), 1) << step;
    }
}

} // namespace
