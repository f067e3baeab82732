/*
 * Tests the main window's settings pages through their controls, menus and named handlers. The
 * areas covered are language switching, theme and defaults, the log, crash and window switches,
 * the escape character, unselect all, path wildcard folders, link opening, help boxes and the
 * files grid menu. The AnsweredWindowTest fixture supplies the form, a temporary home, the dialog
 * answers queued in `answers`, the texts shown in `shown`, and a recorded desktop whose calls land
 * in `desktop->Calls`. Handlers are looked up by name in MainHandlers, so a test can run one
 * without going through a control's signal.
 */
#include "foundation/Crashfiles.h"
#include "foundation/MemLeak.h"
#include "foundation/widgets/LabeledEdit.h"
#include "model/ScanItemGroupState.h"
#include "settings/Lang.h"
#include "settings/LangTestSupport.h"
#include "settings/Settings.h"
#include "ui/look/Tip.h"
#include "ui/look/TipLinks.h"
#include "ui/look/TreeExTestOwner.h"
#include "ui/main/MainAnsweredWindowFixture.h"
#include "ui/main/config/MainFilesMenu.h"
#include "ui/main/folders/MainFolderPanel.h"
#include "ui/main/folders/MainFolderSource.h"
#include "ui/main/form/MainHandlerTable.h"
#include "ui/main/form/MainTexts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>

namespace {

// The helpers find controls by object name. run looks a handler up by its name and calls it with a
// null sender.
class SettingsPages : public AnsweredWindowTest {
protected:
    void TearDown() override
    {
        AnsweredWindowTest::TearDown();
        // The language is cleared after the base teardown has removed the form, so the next test
        // starts with none set.
        SetLang(nullptr);
    }
    void run(const char* handler) { MainHandlers().at(QLatin1String(handler))(*form, nullptr); }
    QAbstractButton* box(const char* name) { return find<QAbstractButton>(name); }
    QTabWidget* pages(const char* name) { return find<QTabWidget>(name); }
    bool tabShown(const char* control, const char* page)
    {
        QTabWidget* tabs = pages(control);
        // A page's visibility is read through its index in the tab widget, which is found from the
        // page widget.
        return tabs->isTabVisible(tabs->indexOf(find<QWidget>(page)));
    }
};

TEST_F(SettingsPages, ALanguageSwitchRenewsEveryTextAndADamagedFileChangesNothing)
{
    // Two language files each carry text 10876, the ribbon box caption. The German file is entry 0
    // in the list and the French file entry 1, as the combo indexes below show.
    langtest::Entries german = langtest::languageEntries("Deutsch", "7");
    german.emplace(10876, "Band zeigen");
    langtest::Entries french = langtest::languageEntries("Français", "12");
    french.emplace(10876, "Afficher le ruban");
    const QString germanFile = home.path() + QStringLiteral("/LangDEx32.lng");
    langtest::writeLanguage(germanFile, german);
    langtest::writeLanguage(home.path() + QStringLiteral("/LangFRx32.lng"), french);
    auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
    ASSERT_EQ(lang->GetCount(), 2);
    lang->SetSource(4);
    // Loading the French file returns 1, its place in the list. The language combo then stands at
    // index 1.
    ASSERT_EQ(lang->LoadDllByName(QStringLiteral("LangFRx32.lng")), 1);
    SetLang(lang);
    makeForm();
    SetMainTexts(*form);
    auto* languages = find<QComboBox>("cbLang");
    auto* ribbon = box("cbRibbonVisible");
    ASSERT_EQ(languages->currentIndex(), 1);
    EXPECT_EQ(ribbon->text(), QStringLiteral("Afficher le ruban"));

    // The loaded language again: nothing is read or set.
    Settings.LangDll.set(QStringLiteral("unchanged"));
    ribbon->setText(QStringLiteral("marker"));
    run("cbLangChange");
    EXPECT_EQ(ribbon->text(), QStringLiteral("marker"));
    EXPECT_EQ(Settings.LangDll.get(), QStringLiteral("unchanged"));

    // Choosing German reloads the language, renews the texts and saves the file name without its
    // 'x32.lng' ending: 'LangDEx32.lng' gives 'LangDE'.
    languages->setCurrentIndex(0);
    EXPECT_EQ(lang->GetCurrentIndex(), 0);
    EXPECT_EQ(ribbon->text(), QStringLiteral("Band zeigen"));
    EXPECT_EQ(Settings.LangDll.get(), QStringLiteral("LangDE"));
    EXPECT_EQ(languages->currentIndex(), 0);
    EXPECT_TRUE(shown.isEmpty());

    // The French file spoilt since the list was read.
    langtest::writeBytes(home.path() + QStringLiteral("/LangFRx32.lng"), QByteArray("not a language"));
    languages->setCurrentIndex(1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Error in loading dll language.")});
    EXPECT_EQ(languages->currentIndex(), 0);
    EXPECT_EQ(lang->GetCurrentIndex(), 0);
    EXPECT_EQ(Settings.LangDll.get(), QStringLiteral("LangDE"));
    EXPECT_EQ(ribbon->text(), QStringLiteral("Band zeigen"));
}

TEST_F(SettingsPages, ThemeAndDefaultsApplyAtOnceAndTheDefaultsAskFirst)
{
    // The hook counts SetMainTexts calls. The count is reset after the form is built so that
    // construction does not count.
    int32_t textsSet = 0;
    MainCreateHooks().SetMainTexts = [&textsSet](TfMain&) { ++textsSet; };
    makeForm();
    textsSet = 0;
    auto* themes = find<QComboBox>("cbThemes");
    {
        // The items are added with signals blocked, so filling the combo does not count as a theme
        // change.
        const QSignalBlocker quiet(themes);
        themes->addItems({QStringLiteral("ZTV Blue"), QStringLiteral("Dark")});
        themes->setCurrentIndex(0);
    }
    // A theme change saves the theme name and renews the texts exactly once.
    themes->setCurrentIndex(1);
    EXPECT_EQ(Settings.Theme.get(), QStringLiteral("Dark"));
    EXPECT_EQ(textsSet, 1);

    box("cbShowHint")->setChecked(false);
    // Answering No to the defaults question leaves the theme, the hint box and the text count as
    // they were.
    answers = {mrNo};
    QTest::mouseClick(find<QPushButton>("bParamsDefault"), Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{GetMessageText(12216)});
    EXPECT_EQ(Settings.Theme.get(), QStringLiteral("Dark"));
    EXPECT_FALSE(box("cbShowHint")->isChecked());
    EXPECT_EQ(textsSet, 1);

    // Answering Yes brings the defaults back: the first theme, hints on, and one more renewal of
    // the texts.
    answers = {mrYes};
    QTest::mouseClick(find<QPushButton>("bParamsDefault"), Qt::LeftButton);
    EXPECT_EQ(Settings.Theme.get(), QStringLiteral("ZTV Blue"));
    EXPECT_EQ(themes->currentText(), QStringLiteral("ZTV Blue"));
    EXPECT_TRUE(box("cbShowHint")->isChecked());
    EXPECT_EQ(textsSet, 2);
}

TEST_F(SettingsPages, SwitchesActOnTheLogTheCrashBookkeepingAndTheWindow)
{
    makeForm();
    TLogs* logs = gLogs.load();
    TCrashFiles* crash = form->CrashFiles();
    ASSERT_TRUE(logs && crash);
    // The log is at level 3 when cbLogLevel3 or debug mode is on, and at 2 otherwise. Debug mode
    // also turns crash mode on, while crash mode alone leaves the log at 2.
    const struct {
        const char* box;
        bool on;
        int32_t logLevel;
        bool crashMode, debugMode;
    } cases[] = {
        {"cbLogLevel3", true, 3, false, false}, {"cbLogLevel3", false, 2, false, false},
        {"cbDebugMode", true, 3, true, true},   {"cbDebugMode", false, 2, false, false},
        {"cbCrashMode", true, 2, true, false},  {"cbCrashMode", false, 2, false, false},
    };
    for (const auto& c : cases) {
        // Setting the opposite state first makes the handler run even if the box already held the
        // wanted value.
        box(c.box)->setChecked(!c.on);
        box(c.box)->setChecked(c.on);
        EXPECT_EQ(logs->LevelIndex(), c.logLevel) << c.box << c.on;
        EXPECT_EQ(crash->CrashMode(), c.crashMode) << c.box << c.on;
        EXPECT_EQ(form->bDebugMode, c.debugMode) << c.box << c.on;
    }

    // Each pass sets all three boxes and then checks the ShowHint property, the ribbon panel and
    // the global auto-hide flag for empty groups.
    for (bool on : {false, true}) {
        for (const char* name : {"cbShowHint", "cbRibbonVisible", "cbAutoHideEmptyGroups"}) {
            box(name)->setChecked(!on);
            box(name)->setChecked(on);
        }
        EXPECT_EQ(form->property("ShowHint").toBool(), on);
        EXPECT_EQ(find<QWidget>("pRibbon")->isHidden(), !on);
        EXPECT_EQ(gAutoHideEmptyGroups.load(), on);
    }
    // The menu command hides the ribbon and clears its box too, keeping the two in step.
    find<QAction>("miHideRibbon")->trigger();
    EXPECT_FALSE(box("cbRibbonVisible")->isChecked());
    EXPECT_TRUE(find<QWidget>("pRibbon")->isHidden());

    // Turning the expert box on shows the expert tab and makes it current, and turning it off
    // hides the tab.
    box("cbShowParamsExpert")->setChecked(false);
    box("cbShowParamsExpert")->setChecked(true);
    EXPECT_TRUE(tabShown("pcParams", "tsParamsExpert"));
    EXPECT_EQ(pages("pcParams")->currentWidget(), find<QWidget>("tsParamsExpert"));
    box("cbShowParamsExpert")->setChecked(false);
    EXPECT_FALSE(tabShown("pcParams", "tsParamsExpert"));

    // The debug tab: the leak report, then the tab goes.
    find<QPlainTextEdit>("mDebugDivers")->setPlainText(QStringLiteral("old"));
    // The leak button fills the memo with a new dump that replaces the old text.
    QTest::mouseClick(find<QPushButton>("bDebugMemLeak"), Qt::LeftButton);
    EXPECT_EQ(find<QPlainTextEdit>("mDebugDivers")->toPlainText(), TMemLeak().Dump(false));
    // The debug tab is shown first so that its hide button has something to hide.
    pages("pcMain")->setTabVisible(pages("pcMain")->indexOf(find<QWidget>("tsDebug")), true);
    QTest::mouseClick(find<QPushButton>("bHide_tsDebug"), Qt::LeftButton);
    EXPECT_FALSE(tabShown("pcMain", "tsDebug"));
}

TEST_F(SettingsPages, TheEscapeIsNeverEmptyNorTheSeparator)
{
    makeForm();
    auto* escape = find<TLabeledEdit>("leJockerEscape");
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"", "\\"}, {"/", "\\"}, {"\\", "\\"}, {"#", "#"}};
    // Leaving the edit with it empty or holding '/', the separator, puts '\' back. Any other
    // character, such as '#', is kept.
    for (const auto& c : cases) {
        escape->setText(QLatin1String(c.typed));
        run("leJockerEscapeExit");
        EXPECT_EQ(escape->text(), QLatin1String(c.kept)) << c.typed;
    }
}

TEST_F(SettingsPages, UnselectAllActsOnTheCriteriaAndFiltersPagesOnly)
{
    makeForm();
    QAction* unselect = find<QAction>("miCriteriaFiltersUnselectAll");
    // Counts the checked boxes on a page.
    const auto checkedOn = [this](const char* page) {
        int32_t count = 0;
        for (const QCheckBox* check : find<QWidget>(page)->findChildren<QCheckBox*>())
            count += check->isChecked();
        return count;
    };
    const auto checkAll = [this](const char* page) {
        for (QCheckBox* check : find<QWidget>(page)->findChildren<QCheckBox*>())
            check->setChecked(true);
    };
    // With the mode page current, opening the menu hides the unselect command.
    pages("pcConfig")->setCurrentWidget(find<QWidget>("tsMode"));
    emit find<QMenu>("pmSelectParams")->aboutToShow();
    EXPECT_FALSE(unselect->isVisible());

    const struct {
        const char* config;
        const char* pageControl;
        const char* page;
        const char* other;
    } cases[] = {
        {"tsCriteria", "pcCriteria", "tsCritFileX", "tsCritProperties"},
        {"tsFilters", "pcFilters", "tsFiltImage", "tsFiltProperties"},
    };
    // For both the criteria and the filters pages, the command is shown and every box on the
    // current page and on another page is checked. After unselect, only the current page is
    // cleared.
    for (const auto& c : cases) {
        pages("pcConfig")->setCurrentWidget(find<QWidget>(c.config));
        pages(c.pageControl)->setCurrentWidget(find<QWidget>(c.page));
        emit find<QMenu>("pmSelectParams")->aboutToShow();
        EXPECT_TRUE(unselect->isVisible()) << c.config;
        checkAll(c.page);
        checkAll(c.other);
        const int32_t others = checkedOn(c.other);
        ASSERT_GT(checkedOn(c.page), 0) << c.page;
        unselect->trigger();
        // The file-content page's comparison option is no criterion of its
        // list: it keeps its state.
        EXPECT_EQ(checkedOn(c.page), c.page == QLatin1String("tsCritFileX") ? 1 : 0) << c.page;
        // cbCritAllFilesCRC stays checked through both rounds.
        EXPECT_TRUE(find<QCheckBox>("cbCritAllFilesCRC")->isChecked());
        // The other page keeps as many checked boxes as it had.
        EXPECT_EQ(checkedOn(c.other), others) << c.other;
    }
}

TEST_F(SettingsPages, PathWildcardFoldersAreAddedOnceWhateverTheirCase)
{
    makeForm();
    auto* paths = find<QPlainTextEdit>("mPathWildcards");
    // The existing line differs from '/DATA/photos' only in case, and '/Data/New' differs from
    // '/data/new' only in case. Only '/data/new' is appended: the spelling already there or chosen
    // first is the one kept.
    paths->setPlainText(QStringLiteral("/data/Photos"));
    desktop->ChosenFolders = {QStringLiteral("/DATA/photos"), QStringLiteral("/data/new"), QStringLiteral("/Data/New")};
    find<QAction>("miPathWildcardsAddFolders")->trigger();
    EXPECT_EQ(paths->toPlainText(), QStringLiteral("/data/Photos\n/data/new"));
    // An empty choice adds nothing, but the folder chooser is still asked, so both triggers show
    // up in the calls.
    desktop->ChosenFolders = {};
    find<QAction>("miPathWildcardsAddFolders")->trigger();
    EXPECT_EQ(paths->toPlainText(), QStringLiteral("/data/Photos\n/data/new"));
    EXPECT_EQ(desktop->Calls, (QStringList{"ChooseFolders ", "ChooseFolders "}));
}

TEST_F(SettingsPages, OnlyWebAndMailLinksOpen)
{
    makeForm();
    QList<QUrl> opened;
    // The global opener is swapped for a recorder and put back after the links have been fired.
    const auto keep = TipLinkOpener();
    TipLinkOpener() = [&opened](const QUrl& url) { opened << url; };
    // Both labels get the same five links. Only the https, http and mailto ones reach the opener,
    // in their order and once for each label.
    for (const char* label : {"llWebSite", "llBlabla"})
        for (const char* link : {"https://example.org/a", "http://example.org", "mailto:team@example.org",
                                 "file:///etc/passwd", "javascript:alert(1)"})
            emit find<QLabel>(label)->linkActivated(QLatin1String(link));
    TipLinkOpener() = keep;
    const QList<QUrl> web = {QUrl(QStringLiteral("https://example.org/a")), QUrl(QStringLiteral("http://example.org")),
                             QUrl(QStringLiteral("mailto:team@example.org"))};
    EXPECT_EQ(opened, web + web);
}

TEST_F(SettingsPages, HelpBoxesSayWhatTheirOptionsDo)
{
    auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
    lang->SetSource(3);
    SetLang(lang);
    makeForm();
    QStringList texts;
    // Each help box records its text and closes at once, so the handlers return without user
    // input.
    SetTipExecHook([&texts](TfTip& tip) {
        texts << tip.Text()->toPlainText();
        tip.close();
    });
    run("bAllFilesCRCClick");
    run("bCriteriaDisplayGroupsWith1ItemClick");
    SetTipExecHook(nullptr);
    ASSERT_EQ(texts.size(), 2);
    // The CRC help shows its checked and unchecked choices with box signs in front of their texts.
    EXPECT_TRUE(texts[0].contains(QStringLiteral("☑ ") + GetMessageText(10185))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("☐ ") + GetMessageText(10186)));
    for (int32_t id : {10988, 10001, 10522})
        EXPECT_TRUE(texts[1].contains(GetMessageText(id))) << id;
    // No raw '%0%' placeholder and no '[b]' tag is left in the shown text.
    EXPECT_FALSE(texts[1].contains(QStringLiteral("%0%")));
    EXPECT_FALSE(texts[1].contains(QStringLiteral("[b]")));
}

// The files grid's menu over a folder tree of its own.
class FilesMenu : public SettingsPages {
protected:
    // This source and shell do nothing, so the menu's commands reach only the recorded desktop.
    class NoSource : public TFolderSource {
    public:
        QStringList& SearchFilesList() override { return files; }
        QStringList& CompareFilesList() override { return files; }
        void ShowSearchFilesList() override {}
        void ShowCompareFilesList() override {}
        void ClearRootTeDirs() override {}
        void SetListDisplayOptions(int32_t, bool) override {}
        void CreateRootTeDirs() override {}
        void UpdateRootTeDirsCaptions() override {}
        int32_t ExecuteAddServerName(QString&) override { return 0; }
        TTreeExNode* AddServerNode(const QString&) override { return nullptr; }
        void NetworkDiscovery() override {}
        bool IsDiscoveryRunning() const override { return false; }
        QStringList files;
    };
    class NoShell : public TFolderShell {
    public:
        void OpenFolder(const QString&) override {}
        void OpenFile(const QString&) override {}
        void SetClipboardText(const QString&) override {}
        bool ChooseFiles(QStringList&) override { return false; }
    };
    TTreeExTestOwner owner;
    NoSource source;
    NoShell shell;
    TFolderPanel panel{owner.tree, source, shell};

    void SetUp() override
    {
        SettingsPages::SetUp();
        makeForm();
        form->AttachFolderPanel(&panel, nullptr);
        auto* files = find<QTableWidget>("sgFiles");
        // Row 1, column 0 holds the file name and is made the current cell. The column count is
        // raised to at least 1 so that the item can be set.
        files->setRowCount(2);
        files->setColumnCount(std::max(files->columnCount(), 1));
        files->setItem(1, 0, new QTableWidgetItem(QStringLiteral("a.txt")));
        files->setCurrentCell(1, 0);
    }
    void TearDown() override
    {
        // The panel belongs to the fixture, so the form drops its pointer to it before teardown.
        form->FolderPanel = nullptr;
        SettingsPages::TearDown();
    }
    void all()
    {
        // Fires the open, show and properties commands in that order.
        for (const char* item : {"miFilesOpen", "miFilesExplorer", "miFilesProperties"})
            find<QAction>(item)->trigger();
    }
};

TEST_F(FilesMenu, CommandsActOnTheFileOfTheCurrentRowThroughTheDesktop)
{
    all();
    // With no node selected, no path is formed and the desktop is not called.
    EXPECT_TRUE(desktop->Calls.isEmpty()) << "no selected node";
    EXPECT_EQ(GetSelectedFilePath(*form), QString());

    // With the compare files node selected, the cell's full path is used as it stands.
    owner.tree.Selected = owner.compareFiles;
    find<QTableWidget>("sgFiles")->item(1, 0)->setText(QStringLiteral("/photos/b.jpg"));
    all();
    EXPECT_EQ(desktop->Calls,
              (QStringList{"Open /photos/b.jpg", "Show /photos/b.jpg", "Properties /photos/b.jpg"}));

    desktop->Calls.clear();
    // Under a drive node, a bare name is joined to that node's mount path.
    find<QTableWidget>("sgFiles")->item(1, 0)->setText(QStringLiteral("a.txt"));
    owner.thisPc->ToggleExpansion();
    ASSERT_FALSE(owner.thisPc->Children.empty());
    owner.tree.Selected = owner.thisPc->Children.front();
    const QString file = owner.Mount() + QStringLiteral("/a.txt");
    EXPECT_EQ(GetSelectedFilePath(*form), file);
    gLogs.load()->SetLogLevel(2);
    // A failed open is logged under MainFilesMenu once the log is at level 2.
    desktop->Succeeds = false;
    find<QAction>("miFilesOpen")->trigger();
    EXPECT_EQ(desktop->Calls, QStringList{"Open " + file});
    EXPECT_EQ(log.records(QStringLiteral("MainFilesMenu")), QStringList{"miFilesOpenClick: ShellExecute failed!"});
}

} // namespace
