/*
 * Checks how the main window gets its words. It first tests the pattern rules: "{n}" and "{n:{m}}"
 * references are expanded into language texts, captions are padded, archive extension lists become
 * labels, and CR LF is cleaned up. It then tests SetMainTexts on a built TfMain. The window tests
 * build the form on the MainWindowTest fixture after installing a language with SetLang, call
 * SetMainTexts, and read the results back with find, tabText or snapshot. The language, the theme
 * tab trims and SkipHiddenDir are global, so the tests change them and TearDown puts them back.
 */
#include "settings/Lang.h"
#include "settings/LangTestSupport.h"
#include "settings/Settings.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "ui/look/ThemeValues.h"
#include "ui/main/Main.h"
#include "ui/main/lifecycle/MainCreateHooks.h"
#include "ui/main/folders/MainFolderSource.h"
#include "ui/main/form/MainTexts.h"
#include "ui/main/form/MainTextsRules.h"
#include "ui/main/folders/MainTreeEvents.h"
#include "ui/main/MainShownTexts.h"
#include "ui/main/MainWindowFixture.h"
#include "foundation/widgets/LabeledEdit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include <map>
#include <memory>

namespace {

// The location view as the texts see it: only the root captions count.
struct FakeLocations : TLocationTreeEvents, TFolderSource {
    // Counts calls to UpdateRootTeDirsCaptions, the only override here with an effect; the window
    // test expects one call per SetMainTexts.
    int32_t CaptionUpdates = 0;
    // SearchFilesList and CompareFilesList both return this one list, so the two references alias
    // each other.
    QStringList Files;
    void RefreshTree() override {}
    void ClearFileList() override {}
    void LoadNodeContent(TTreeExNode*, bool, bool) override {}
    void ReleaseWatchers(TTreeExNode*, int32_t) override {}
    void ReleaseNodeWatchers(TTreeExNode*) override {}
    void OnExclusiveNodeChecked(TTreeExNode*, bool) override {}
    QStringList& SearchFilesList() override { return Files; }
    QStringList& CompareFilesList() override { return Files; }
    void ShowSearchFilesList() override {}
    void ShowCompareFilesList() override {}
    void ClearRootTeDirs() override {}
    void SetListDisplayOptions(int32_t, bool) override {}
    void CreateRootTeDirs() override {}
    void UpdateRootTeDirsCaptions() override { ++CaptionUpdates; }
    int32_t ExecuteAddServerName(QString&) override { return 0; }
    TTreeExNode* AddServerNode(const QString&) override { return nullptr; }
    void NetworkDiscovery() override {}
    bool IsDiscoveryRunning() const override { return false; }
};

// Builds a language object over the given folder. The language-switch test shows that GetCount
// then reports the .lng files already written there.
std::shared_ptr<TLang> english(const QString& folder)
{
    auto lang = std::make_shared<TLang>(folder, QStringLiteral("<Zentrovo>"));
    lang->SetSource(3);
    return lang;
}

// ExpandTextPattern replaces each complete "{n}" with text n, and "{n:{m}}" with text n taking
// text m as its argument. For example, "{10844:{10846}}" gives Clear "File data" cache. Anything
// that is not a whole text reference, such as "{x}", "({}", an unclosed "{10001" or a nested
// reference missing its last brace, is kept as written.
TEST(MainTextsRules, PatternsComposeTextsWithTheirArguments)
{
    zt::test::TempHome home;
    SetLang(english(home.path()));
    // Each pair is a pattern and the English it must expand to; plain text and the empty pattern
    // pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"{10001}", "Results"},
        {"{10596}{213} {10180}", "Video: Also compare duration"},
        {"{10844:{10846}}", "Clear \"File data\" cache"},
        {"{10985:\"{10504}\"}", "Search mode for \"Search for similar media\" mode"},
        {"{10658} (°)", "Angle (°)"},
        {"Ctrl+Del", "Ctrl+Del"},
        {"", ""},
        // Not a text number: kept as written.
        {"{x}", "{x}"},
        {"({}", "({}"},
        {"{10001", "{10001"},
        {"{10844:{10846}", "{10844:{10846}"},
    };
    for (const auto& [pattern, text] : cases)
        EXPECT_EQ(ExpandTextPattern(pattern), QString::fromUtf8(text)) << pattern;
    // LanguageVersionText is read from the same installed language object.
    EXPECT_EQ(LanguageVersionText(), QStringLiteral("v13.003 Rev.0  2026/05/07  (English)"));
    // This test has no fixture, so it must clear the global language itself or later tests would
    // inherit it.
    SetLang(nullptr);
}

// PaddedCaption puts `before` spaces in front and `after` spaces behind, and a negative count adds
// none: (2, 3) gives "  Tab   " and (-4, 1) gives "Tab ". ArchiveExtensionsLabel upper-cases a
// '|'-separated list and turns each separator, the trailing one included, into a space. ShownText
// turns each CR LF into LF.
TEST(MainTextsRules, PaddingArchiveListsAndLineBreaks)
{
    const struct {
        int32_t before, after;
        const char* caption;
    } pads[] = {{0, 0, "Tab"}, {2, 3, "  Tab   "}, {-4, 1, "Tab "}, {1, -1, " Tab"}};
    for (const auto& pad : pads)
        EXPECT_EQ(PaddedCaption(QStringLiteral("Tab"), pad.before, pad.after), QLatin1String(pad.caption))
            << pad.before << "/" << pad.after;
    EXPECT_EQ(ArchiveExtensionsLabel(QStringLiteral(".7z|.tar|.cbz|")), QStringLiteral(".7Z .TAR .CBZ "));
    EXPECT_EQ(ShownText(QStringLiteral("a\r\nb\r\n")), QStringLiteral("a\nb\n"));
}

// Saves both theme tab trims when the test object is built, because the tab test overwrites them
// through the global ThemeValues().
class MainTextsTest : public MainWindowTest {
protected:
    TThemePair savedMainTrims = ThemeValues().TabMainTrims;
    TThemePair savedParamsTrims = ThemeValues().TabParamsTrims;

    // Destroys the form, clears the language, restores the saved trims and resets SkipHiddenDir,
    // which the hidden-folders test changes, before the base TearDown runs.
    void TearDown() override
    {
        form.reset();
        SetLang(nullptr);
        ThemeValues().TabMainTrims = savedMainTrims;
        ThemeValues().TabParamsTrims = savedParamsTrims;
        Settings.SkipHiddenDir = 0;
        MainWindowTest::TearDown();
    }
    // Finds the page by name, then searches every tab widget of the form for one that holds it and
    // returns that tab's caption. It returns "?" when no tab widget holds the page, so a wrong
    // name shows up as a mismatch.
    QString tabText(const char* page) const
    {
        auto* widget = find<QWidget>(page);
        for (auto* pages : form->findChildren<QTabWidget*>())
            if (pages->indexOf(widget) >= 0)
                return pages->tabText(pages->indexOf(widget));
        return QStringLiteral("?");
    }
    // Every text the window shows, by control.
    QStringList snapshot() const
    {
        // Starts with the window title. Each child then adds "name=text", where the text depends
        // on its kind: combo and tab entries are joined with '|', and an action gives
        // text|tooltip. Two snapshots are equal only if every control's words and tips match in
        // findChildren order.
        QStringList texts{form->windowTitle()};
        for (const QObject* object : form->findChildren<QObject*>()) {
            QString text;
            if (auto* label = qobject_cast<const QLabel*>(object))
                text = label->text();
            else if (auto* button = qobject_cast<const QAbstractButton*>(object))
                text = button->text();
            else if (auto* box = qobject_cast<const QGroupBox*>(object))
                text = box->title();
            else if (auto* action = qobject_cast<const QAction*>(object))
                text = action->text() + u'|' + action->toolTip();
            else if (auto* combo = qobject_cast<const QComboBox*>(object))
                for (int i = 0; i < combo->count(); ++i)
                    text += combo->itemText(i) + u'|';
            else if (auto* pages = qobject_cast<const QTabWidget*>(object))
                for (int i = 0; i < pages->count(); ++i)
                    text += pages->tabText(i) + u'|';
            // Runs after the kind-specific branch for every widget, so a label contributes both
            // its text and its tooltip.
            if (auto* widget = qobject_cast<const QWidget*>(object))
                text += u'|' + widget->toolTip();
            texts << object->objectName() + u'=' + text;
        }
        return texts;
    }
};

// Each control named in MainTextTable and each combo in MainComboTextTable must exist in the built
// form, so a misspelled name in either table fails here. SetMainTexts is then run twice, and the
// snapshots must match, which rules out appended or doubled words; after that, sample texts are
// checked.
TEST_F(MainTextsTest, EveryTextedControlIsInTheFormAndASecondCallChangesNothing)
{
    SetLang(english(home.path()));
    form = std::make_unique<TfMain>(TMainStartOptions{});
    QStringList missing;
    for (const TMainText& text : MainTextTable())
        if (!form->findChild<QObject*>(QLatin1String(text.Control)))
            missing << QLatin1String(text.Control);
    for (const TMainComboTexts& combo : MainComboTextTable())
        if (!form->findChild<QComboBox*>(QLatin1String(combo.Combo)))
            missing << QLatin1String(combo.Combo);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();

    FakeLocations locations;
    // The fake is a local, so the pointer is cleared again before the checks; otherwise the form,
    // reset in TearDown, would outlive what it points to.
    form->LocationTree = &locations;
    SetMainTexts(*form);
    const QStringList first = snapshot();
    SetMainTexts(*form);
    form->LocationTree = nullptr;
    EXPECT_EQ(snapshot().join(u'\n').toStdString(), first.join(u'\n').toStdString());
    // Two SetMainTexts calls give two caption refreshes of the root folders.
    EXPECT_EQ(locations.CaptionUpdates, 2);

    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Zentrovo  v"))) << form->windowTitle().toStdString();
    // QSysInfo::WordSize is the pointer width in bits, so a 64-bit build must end with "  (64
    // bits)".
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("  (%1 bits)").arg(QSysInfo::WordSize)));
    EXPECT_EQ(find<QAction>("miProfilesManage")->text(), QStringLiteral("Manage profiles…  [Ctrl+P]"));
    EXPECT_EQ(find<QAction>("miClearCacheExcludedFiles")->text(), QStringLiteral("Clear \"Blacklist\" cache"));
    EXPECT_EQ(find<QCheckBox>("cbShowCellHint")->toolTip(),
              QStringLiteral("Display file properties\nwhen hovering over thumbnails"));
    EXPECT_EQ(find<QLabel>("lVersionLang")->text(), QStringLiteral("v13.003 Rev.0  2026/05/07  (English)"));
    // Made by ArchiveExtensionsLabel, so the list is upper-cased and ends with a space.
    EXPECT_EQ(find<QLabel>("lArchivesScanRegularArchives")->text(),
              QStringLiteral(".7Z .TAR .XZ .WIM .ZIP .CB7 .CBT .CBZ "));
    EXPECT_TRUE(find<QLabel>("lArchivesScanUnalterableArchives")->text().endsWith(QStringLiteral(".CBR ")));
    const QStringList durations{"ms", "s", "min"};
    auto* delta = find<QComboBox>("cmbFiltVideoDurationDelta");
    ASSERT_EQ(delta->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(delta->itemText(i), durations[i]);
    auto* critDuration = find<QComboBox>("cmbCritVideoDuration");
    ASSERT_EQ(critDuration->count(), 5);
    EXPECT_EQ(critDuration->itemText(0), QStringLiteral("%"));
    EXPECT_EQ(critDuration->itemText(4), QStringLiteral("d"));
    // Both media-mode highlights end at the same place, past the captions.
    auto* similar = find<QWidget>("lModeMediaSimilarContentRollover");
    auto* notSimilar = find<QWidget>("lModeMediaNotSimilarContentRollover");
    EXPECT_EQ(similar->x() + similar->width(), notSimilar->x() + notSimilar->width());
}

// With main trims {-3, 2}, "Results" gets no spaces before and 2 after, while tsDebug stays
// unpadded. Params trims {1, -5} give one space before and none after, because the extra two
// trailing spaces are skipped when the after count is negative. With {0, 1}, the after count
// becomes 1 + 2 = 3 spaces.
TEST_F(MainTextsTest, TabCaptionsTakeTheLanguagesCountsAndTheThemesTrims)
{
    SetLang(english(home.path()));
    form = std::make_unique<TfMain>(TMainStartOptions{});
    ThemeValues().TabMainTrims = {-3, 2};
    ThemeValues().TabParamsTrims = {1, -5};
    SetMainTexts(*form);
    EXPECT_EQ(tabText("tsScanResult"), QStringLiteral("Results  "));
    EXPECT_EQ(tabText("tsDebug"), QStringLiteral("Debug"));
    // A configuration tab has two more spaces after, unless its count is negative.
    EXPECT_EQ(tabText("tsParamsGeneral"), QStringLiteral(" General"));
    ThemeValues().TabParamsTrims = {0, 1};
    SetMainTexts(*form);
    EXPECT_EQ(tabText("tsParamsGeneral"), QStringLiteral("General   "));
    // The About panel's heading label shows the same words as the About tab, padding included.
    EXPECT_EQ(find<QLabel>("lAboutLeft")->text(), tabText("tsAbout"));
    EXPECT_EQ(find<QLabel>("lHelpLeft")->text(), QStringLiteral("Help"));
}

// Writes French and German language files. The picker lists both but selects nothing until one is
// loaded. Items are then chosen in four combos, French is loaded, and SetMainTexts must refill
// those combos in French while keeping each chosen index.
TEST_F(MainTextsTest, ALanguageSwitchKeepsTheChosenItemsAndTheLanguageListShowsNoneUntilLoaded)
{
    langtest::Entries french = langtest::languageEntries("Français", "12");
    french.emplace(10653, "Portrait FR");
    french.emplace(10654, "Paysage");
    french.emplace(10655, "Carré");
    // A CR LF separated list gives one combo item per line, so index 2 is "MM/JJ/AAAA".
    french.emplace(10862, "JJ/MM/AAAA\r\nAAAA/MM/JJ\r\nMM/JJ/AAAA");
    french.emplace(12241, "heure");
    french.emplace(10510, "Fichiers images de toutes sortes");
    langtest::writeLanguage(home.path() + QStringLiteral("/LangFRx32.lng"), french);
    langtest::writeLanguage(home.path() + QStringLiteral("/LangDEx32.lng"), langtest::languageEntries("Deutsch", "7"));
    auto lang = english(home.path());
    // Both files written above are counted.
    ASSERT_EQ(lang->GetCount(), 2);
    SetLang(lang);
    form = std::make_unique<TfMain>(TMainStartOptions{});
    SetMainTexts(*form);
    auto* languages = find<QComboBox>("cbLang");
    EXPECT_EQ(languages->count(), 2);
    // -1 means no entry is selected.
    EXPECT_EQ(languages->currentIndex(), -1);

    const char* const chosen[][2] = {{"cbDateFormat", "2"},
                                     {"cmbFiltImageOrientation", "1"},
                                     {"cmbFiltVideoOrientation", "2"},
                                     {"cmbFiltVideoDuration", "3"}};
    for (const auto& [name, index] : chosen)
        find<QComboBox>(name)->setCurrentIndex(QByteArray(index).toInt());
    ASSERT_GE(lang->LoadDllByName(QStringLiteral("LangFRx32.lng")), 0);
    ASSERT_TRUE(lang->SetSource(4));
    SetMainTexts(*form);
    for (const auto& [name, index] : chosen)
        EXPECT_EQ(find<QComboBox>(name)->currentIndex(), QByteArray(index).toInt()) << name;
    // Once a language is loaded, the picker follows the language's current index.
    EXPECT_EQ(languages->currentIndex(), lang->GetCurrentIndex());
    EXPECT_EQ(find<QComboBox>("cbDateFormat")->currentText(), QStringLiteral("MM/JJ/AAAA"));
    EXPECT_EQ(find<QComboBox>("cmbFiltVideoOrientation")->currentText(), QStringLiteral("Carré"));
    EXPECT_EQ(find<QComboBox>("cmbFiltVideoDuration")->currentText(), QStringLiteral("heure"));
    // A long kind caption stops short of the next kind.
    const QWidget* images = find<QWidget>("lImages");
    // Even with the longer French caption from text 10510, the images label must end left of the
    // videos spin box.
    EXPECT_LT(images->x() + images->width(), find<QWidget>("sbVideos")->x());
}

// In English, the expert sub-pages show names. A French file that holds only some of the expert
// texts is then loaded without English behind it. Each missing number must show as "Text <number>"
// and be logged exactly once, and the confirmation lists must reuse the message dialog's own
// "always ask" text.
TEST_F(MainTextsTest, TheExpertPageSpeaksTheLoadedLanguageAndNamesTheTextsItLacks)
{
    auto lang = english(home.path());
    SetLang(lang);
    form = std::make_unique<TfMain>(TMainStartOptions{});
    SetMainTexts(*form);
    const auto shown = [this](const char* name) -> QString {
        QObject* control = form->findChild<QObject*>(QLatin1String(name));
        if (control == nullptr)
            return QStringLiteral("<none>");
        const bool edit = qobject_cast<TLabeledEdit*>(control) != nullptr;
        return maintest::shownInSlot(control, edit ? TTextSlot::EditLabel : TTextSlot::Caption);
    };
    // Collects every item text of the combo; the loop guard gives an empty list when find returns
    // null.
    const auto items = [this](const char* name) {
        QStringList texts;
        const auto* combo = find<QComboBox>(name);
        for (int i = 0; combo && i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    // In English the sub-pages are named, not numbered.
    EXPECT_EQ(shown("tsParamsExpert0"), QStringLiteral("Threads and archives"));
    EXPECT_EQ(shown("tsParamsExpert1"), QStringLiteral("Excluded files"));
    EXPECT_EQ(shown("cbArchivesLikeFolder"), QStringLiteral("Treat archives as folders"));
    EXPECT_EQ(items("cbConfirmMasterFileReplacement"),
              QStringList({QStringLiteral("Always ask"), QStringLiteral("Always No"), QStringLiteral("Always Yes")}));

    langtest::Entries french = langtest::languageEntries("Français", "12");
    const std::map<uint16_t, QByteArray> words = {
        {62000, "Fils et archives"},
        {62001, "Fichiers exclus"},
        {62012, "Taille de l'archive"},
        {62016, "Traiter les archives comme des dossiers"},
        {62024, "Traiter tous les fichiers exclus"},
        {62025, "Effacer les plantages seulement"},
        {62040, "Suppression des doublons"},
        {62036, "Toujours oui"},
        {15032, "Toujours demander"},
    };
    french.insert(words.begin(), words.end());
    langtest::writeLanguage(home.path() + QStringLiteral("/LangFRx32.lng"), french);
    // The language object is built again after the file exists, in the same order the
    // language-switch test uses.
    lang = english(home.path());
    ASSERT_GE(lang->LoadDllByName(QStringLiteral("LangFRx32.lng")), 0);
    // The language's own texts alone: no English behind them.
    ASSERT_TRUE(lang->SetSource(2));
    SetLang(lang);
    // Capture starts just before SetMainTexts, so only the messages from this call are counted.
    zt::test::LogCapture errors;
    SetMainTexts(*form);

    const std::pair<const char*, const char*> controls[] = {
        {"tsParamsExpert0", "Fils et archives"},
        {"tsParamsExpert1", "Fichiers exclus"},
        {"tsParamsExpert2", "Text 62002"},
        {"gbExcludedFiles", "Fichiers exclus"},
        {"leArchivesSizeMax", "Taille de l'archive"},
        {"cbArchivesLikeFolder", "Traiter les archives comme des dossiers"},
        {"cbArchivesScanArchivesUnalterable", "Text 62014"},
        {"cbProcessExcludedFiles", "Traiter tous les fichiers exclus"},
        {"miExcludedFilesClearCrashOnly", "Effacer les plantages seulement"},
        {"cbCrashMode", "Text 62021"},
        {"lConfirmRemoveDupl", "Suppression des doublons"},
    };
    for (const auto& [name, text] : controls)
        EXPECT_EQ(shown(name), QString::fromUtf8(text)) << name;
    // The lists say what the message dialog's own choice says.
    EXPECT_EQ(items("cbConfirmMasterFileReplacement"),
              QStringList({GetLangText(15032), QStringLiteral("Text 62035"), QStringLiteral("Toujours oui")}));
    EXPECT_EQ(items("cbConfirmRemoveDupl"),
              QStringList({QStringLiteral("Toujours demander"), QStringLiteral("Toujours oui")}));
    // Each missing number must be logged once, not once per control that uses it.
    for (const char* missing : {"62002", "62014", "62021", "62035"})
        EXPECT_EQ(errors.count(QStringLiteral("Message text %1 is missing.").arg(QLatin1String(missing))), 1)
            << missing;
}

// The hidden-folders box is enabled only when SkipHiddenDir is zero; 1 and 5 both disable it. Its
// check is left untouched in every case.
TEST_F(MainTextsTest, HiddenFoldersBoxFollowsTheSettingAndKeepsItsCheck)
{
    SetLang(english(home.path()));
    form = std::make_unique<TfMain>(TMainStartOptions{});
    auto* hidden = find<QCheckBox>("cbScanHiddenFolders");
    hidden->setChecked(true);
    for (const auto& [skip, enabled] : {std::pair{1, false}, {0, true}, {5, false}}) {
        Settings.SkipHiddenDir = skip;
        SetMainTexts(*form);
        EXPECT_EQ(hidden->isEnabled(), enabled) << skip;
        EXPECT_TRUE(hidden->isChecked()) << skip;
    }
}

} // namespace
