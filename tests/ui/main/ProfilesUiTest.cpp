/*
 * Checks how the main window keeps its settings as named profiles in the registry, and how those
 * profiles are created, applied, updated and deleted, along with a few smaller pieces of the same
 * window. ProfilesUi gives each test its own registry file in a temporary home. It installs that
 * file as the global store before the default settings are set, and routes every message dialog
 * through a hook that records the text and answers from a queue. ControlsPanel builds a widget
 * tree that shows which controls TControlsRegistry stores by object name and which it skips.
 * MainProfiles builds a real TfMain on that fixture, with TinyTree standing in for the folder
 * tree, and destroys the window and any profiles dialog before the base fixture releases the store
 * and hooks.
 */
#include "db/DBLiteDesc.h"
#include "db/DBLiteDescTestSupport.h"
#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/Shape.h"
#include "foundation/widgets/ToggleSwitch.h"
#include "platform/Locations.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "settings/Lang.h"
#include "settings/Profiles.h"
#include "settings/ProgramKey.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/Main.h"
#include "ui/main/profiles/MainProfiles.h"
#include "ui/main/profiles/MainControlsSettings.h"
#include "ui/main/config/MainDefaultConfiguration.h"
#include "ui/main/config/MainParamsRules.h"
#include "ui/main/config/MainSensibilitySlider.h"
#include "ui/main/form/MainTexts.h"
#include "ui/main/profiles/ProfilesWindow.h"
#include "ui/main/profiles/SregistryControls.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

QString valueText(const QString& key, const QString& name)
{
    Registry registry(Registry::Access::Read);
    if (!registry.openKey(key, false) || !registry.valueExists(name))
        return QStringLiteral("<none>");
    // readInt32 throws RegistryError for a value that is not an integer, and the catch reads it as
    // a string instead; the quotes are what tell the two kinds apart in the expected tables.
    try {
        return QString::number(registry.readInt32(name));
    } catch (const RegistryError&) {
        return QLatin1Char('"') + registry.readString(name) + QLatin1Char('"');
    }
}

// A registry of its own in a temporary home, and every dialog answered by
// the test: each text shown is kept, the answer is the next of Answers
// (Ok when none is left).
class ProfilesUi : public ::testing::Test {
protected:
    // Members are built in declaration order, so the temporary home exists before configDir() is
    // read for the store's file name below.
    zt::test::TempHome home;
    std::unique_ptr<platform::RegistryStore> store =
        std::make_unique<platform::RegistryStore>(platform::configDir() + QStringLiteral("/registry.json"));
    // Captures log output for the whole test; MainProfiles counts lines in it to see whether a
    // scan started.
    zt::test::LogCapture log{1};
    // Every message dialog's text, in the order shown; tests compare either its size or its full
    // contents.
    QStringList shown;
    // Results the dialog hook hands out, front first; each test queues the answers its dialogs
    // need before the action that shows them.
    QList<int32_t> answers;

    void SetUp() override
    {
        // The store is made global before anything reads settings, so the defaults and every
        // registry access of the test go to this file.
        platform::RegistryStore::setGlobalForTests(store.get());
        SetDefaultSettings(true);
        // Clears hooks another test may have left, so TfMain is built with its plain creation
        // steps unless a test sets them itself.
        MainCreateHooks() = {};
        SetMsgDlgExecHook([this](TfMsgDlg& dialog) {
            shown << dialog.Message()->text();
            // An empty queue answers mrOk, so dialogs a test does not care about still close.
            return answers.isEmpty() ? int32_t(mrOk) : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The dialog is closed while the hook, language and store it may use are still in place;
        // the remaining steps undo SetUp in reverse.
        CloseProfilesDialog();
        SetMsgDlgExecHook(nullptr);
        // Drops any language set by useEnglish, so that it does not carry into the next test.
        SetLang(nullptr);
        MainCreateHooks() = {};
        platform::RegistryStore::setGlobalForTests(nullptr);
    }
    // Registry path of a named profile: the key that valueText reads for that profile's stored
    // values.
    static QString key(const QString& name) { return ProfileKey(name); }
    // The program's own English texts.
    void useEnglish()
    {
        auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(lang);
    }
};

// Every kind of control the profiles keep, and those they must leave alone.
struct ControlsPanel {
    // Container handed to TControlsRegistry; every control hangs below it through the pOptions
    // frame, so one AddContainer call covers them all.
    QWidget root;
    QCheckBox* check = nullptr;
    QLineEdit* edit = nullptr;
    TLabeledEdit* labeled = nullptr;
    QSpinBox* upDown = nullptr;
    QComboBox* list = nullptr;
    QComboBox* editable = nullptr;
    TToggleSwitch* toggle = nullptr;
    QDateTimeEdit* date = nullptr;
    QPlainTextEdit* memo = nullptr;
    // Reached only through a scroll area's content widget and a frame, yet stored as eX, which
    // shows that stored controls are found at any depth.
    QLineEdit* nested = nullptr;
    // Set aside by a Tag property on itself (taggedBox) or on its group (inTaggedGroup); the round
    // trip expects neither of them to be stored.
    QCheckBox* taggedBox = nullptr;
    QCheckBox* inTaggedGroup = nullptr;
    // QDateEdit derives from QDateTimeEdit, yet the round trip expects no value for it: controls
    // are matched by exact class, not by inheritance.
    QDateEdit* derived = nullptr;

    template <typename T>
    T* make(QWidget* parent, const char* name)
    {
        auto* control = new T(parent);
        control->setObjectName(QLatin1String(name));
        return control;
    }

    ControlsPanel()
    {
        auto* panel = make<QFrame>(&root, "pOptions");
        check = make<QCheckBox>(panel, "cbA");
        edit = make<QLineEdit>(panel, "eB");
        labeled = make<TLabeledEdit>(panel, "leC");
        upDown = make<QSpinBox>(panel, "udD");
        upDown->setRange(0, 500);
        // Gives the spin box's own inner line edit a name; the round trip expects nothing stored
        // under that name, only the spin box's number under udD.
        upDown->findChild<QLineEdit*>()->setObjectName(QStringLiteral("eD"));
        list = make<QComboBox>(panel, "cbxE");
        list->addItems({"B", "KB", "MB"});
        editable = make<QComboBox>(panel, "cobF");
        editable->setEditable(true);
        toggle = make<TToggleSwitch>(panel, "tsG");
        date = make<QDateTimeEdit>(panel, "dtpH");
        memo = make<QPlainTextEdit>(panel, "mI");
        QWidget* surface = nullptr;
        auto* scroll = make<QScrollArea>(panel, "sbJ");
        // setWidget moves the surface into the scroll area's viewport, so nested sits several
        // levels below pOptions.
        surface = new QWidget;
        scroll->setWidget(surface);
        nested = make<QLineEdit>(make<QFrame>(surface, "pK"), "eX");
        // A frame with no controls, expected to leave no value of its own.
        make<QFrame>(panel, "pEmpty");
        taggedBox = make<QCheckBox>(panel, "cbTagged");
        taggedBox->setProperty("Tag", 3);
        auto* group = make<QGroupBox>(panel, "gbTagged");
        group->setProperty("Tag", 1);
        inTaggedGroup = make<QCheckBox>(group, "cbInTagged");
        derived = make<QDateEdit>(panel, "dDerived");
    }

    // Sets each stored control to a state unlike setB's, so a load that skips any control leaves a
    // visible difference. List index -1 means no selection, and the time carries seconds that the
    // stored text drops.
    void setA()
    {
        check->setChecked(true);
        edit->setText(QStringLiteral("edit"));
        labeled->setText(QStringLiteral("42"));
        upDown->setValue(321);
        list->setCurrentIndex(-1);
        editable->setEditText(QStringLiteral("*.png"));
        toggle->SetOn(true);
        date->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 9, 33)));
        memo->setPlainText(QStringLiteral("first line\nsecond line"));
        nested->setText(QStringLiteral("deep"));
    }
    // The opposite state for every control setA touches; the tagged and derived controls are left
    // as they are.
    void setB()
    {
        check->setChecked(false);
        edit->clear();
        labeled->setText(QStringLiteral("0"));
        upDown->setValue(1);
        list->setCurrentIndex(2);
        editable->setEditText(QStringLiteral("x"));
        toggle->SetOn(false);
        date->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
        memo->clear();
        nested->clear();
    }
};

} // namespace

// Saves setA's state under a key and checks the text of each stored value, then loads it over
// setB's state and expects setA's state back, except for the seconds of the time.
TEST_F(ProfilesUi, OptionControlsRoundTripByNameAndExactClass)
{
    // A locale with its own digits must not reach the stored date.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    ControlsPanel panel;
    TControlsRegistry controls(1);
    controls.AddContainer(&panel.root);
    panel.setA();
    const QString keyPath = ProgramSubKey(QStringLiteral("Profiles\\Test"));
    controls.SaveToKey(keyPath);
    // The default locale is restored right after saving, so only SaveToKey runs under the foreign
    // locale and the comparisons below use the usual one.
    QLocale::setDefault(before);

    // Expected text of each value as valueText gives it: numbers for the check box, spin box,
    // combo index and toggle; quoted text for the edits; the time with minutes but no seconds
    // (07:09:33 kept as 07:09); and the memo's line break stored as CR LF.
    const struct {
        const char* name;
        const char* stored;
    } rows[] = {
        {"cbA", "1"},         {"eB", "\"edit\""},      {"leC", "\"42\""},
        {"udD", "321"},       {"cbxE", "-1"},          {"cobF", "\"*.png\""},
        {"tsG", "1"},         {"dtpH", "\"2024-03-05 07:09\""},
        {"mI", "\"first line\r\nsecond line\""},       {"eX", "\"deep\""},
        {"eD", "<none>"},     {"pEmpty", "<none>"},    {"cbTagged", "<none>"},
        {"cbInTagged", "<none>"}, {"gbTagged", "<none>"}, {"dDerived", "<none>"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(valueText(keyPath, QLatin1String(row.name)), QLatin1String(row.stored)) << row.name;

    panel.setB();
    // taggedBox was never stored, so the load must leave this later change in place.
    panel.taggedBox->setChecked(true);
    controls.LoadFromKey(keyPath);
    EXPECT_TRUE(panel.check->isChecked());
    EXPECT_EQ(panel.edit->text(), QStringLiteral("edit"));
    EXPECT_EQ(panel.labeled->text(), QStringLiteral("42"));
    EXPECT_EQ(panel.upDown->value(), 321);
    EXPECT_EQ(panel.list->currentIndex(), -1);
    EXPECT_EQ(panel.editable->currentText(), QStringLiteral("*.png"));
    EXPECT_TRUE(panel.toggle->IsOn());
    // The stored text had no seconds, so the loaded time comes back with zero seconds.
    EXPECT_EQ(panel.date->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(7, 9)));
    // The CR LF written to the registry becomes a plain line feed again on load.
    EXPECT_EQ(panel.memo->toPlainText(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(panel.nested->text(), QStringLiteral("deep"));
    EXPECT_TRUE(panel.taggedBox->isChecked()) << "left out controls keep their state";
}

// A load from a key that does not exist throws without creating the key, and a load that meets one
// missing value throws part way through, after the controls before it are already set.
TEST_F(ProfilesUi, LoadingControlsFailsOnAMissingKeyOrNumberWithoutMakingAnything)
{
    ControlsPanel panel;
    TControlsRegistry controls(1);
    controls.AddContainer(&panel.root);
    const QString missing = ProgramSubKey(QStringLiteral("Profiles\\Missing"));
    EXPECT_THROW(controls.LoadFromKey(missing), RegistryError);
    // Read access confirms the failed load left no empty key behind.
    EXPECT_FALSE(Registry(Registry::Access::Read).keyExists(missing));

    panel.setA();
    const QString keyPath = ProgramSubKey(QStringLiteral("Profiles\\Partial"));
    controls.SaveToKey(keyPath);
    {
        // Opened for writing only to remove udD, so the next load finds every value except that
        // one.
        Registry registry(Registry::Access::All);
        ASSERT_TRUE(registry.openKey(keyPath, true));
        registry.deleteValue(QStringLiteral("udD"));
    }
    panel.setB();
    EXPECT_THROW(controls.LoadFromKey(keyPath), RegistryError);
    // The controls before the missing value are set, those after it not.
    EXPECT_EQ(panel.labeled->text(), QStringLiteral("42"));
    // leC was created before udD and cbxE after it, and the load walks the controls in that order:
    // cbxE still holds setB's index 2.
    EXPECT_EQ(panel.list->currentIndex(), 2);
}

namespace {

// The main window over the test's registry, with a folder tree of its own.
class TinyTree : public TProfileFolders {
public:
    // Folders this tree holds; CheckPaths checks only these and drops the rest.
    QStringList Held{"/data/photos", "/data/music"};
    // Folders currently checked, in the order they were checked; tests set it directly to choose
    // what a saved profile records.
    QList<TProfileFolder> Checked;
    QList<TProfileFolder> GetCheckedPaths() const override { return Checked; }
    void UncheckAll() override { Checked.clear(); }
    int32_t CheckPaths(const QList<TProfileFolder>& folders) override
    {
        for (const TProfileFolder& folder : folders)
            if (Held.contains(folder.Path))
                Checked.append(folder);
        // Returns the size of Checked after appending, which also counts folders that were already
        // checked before the call.
        return int32_t(Checked.size());
    }
};

class MainProfiles : public ProfilesUi {
protected:
    // Built only by makeForm, after SetUp has installed the registry store and the hooks the
    // window reads while it is being created.
    std::unique_ptr<TfMain> form;
    TinyTree tree;

    void makeForm(const TMainStartOptions& options = {})
    {
        form = std::make_unique<TfMain>(options);
        // Points the profiles at TinyTree, so saving and applying profiles use its folder list
        // rather than a real tree.
        form->Profiles().ProfileFolders = &tree;
    }
    void TearDown() override
    {
        CloseProfilesDialog();
        // The window is destroyed before the base TearDown releases the store, and before tree,
        // which it points to, is destroyed with the fixture.
        form.reset();
        ProfilesUi::TearDown();
    }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        // A missing control fails the test with its name and returns null.
        T* found = form->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QStringList menuCaptions() const
    {
        QStringList captions;
        // Each load-menu item's caption, with " *" added to the checked one, for example "Profile
        // 0   [Ctrl+0] *".
        for (const QAction* item : find<QMenu>("miProfilesLoadMenu")->actions())
            captions << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
        return captions;
    }
    // A profile stored from the form as it is now: mode, slider, an option
    // control of the criteria and the checked folders.
    void storeProfile(const QString& name, int32_t mode, int32_t level, bool angle)
    {
        form->SetScanMode(mode);
        form->SensibilitySlider->SetSensibilityLevel(level);
        find<QCheckBox>("cbCritImageAngle")->setChecked(angle);
        form->Profiles().SaveProfile(name);
        // Also stores the profile's flag to load folders, so that applying it later brings back
        // the folders checked now.
        WriteProfileLoadDirs(name, true);
    }
};

} // namespace

// With an empty registry, building the window alone stores Profile 0, makes it the default, checks
// it in the menu and shows no dialog.
TEST_F(MainProfiles, FirstStartStoresProfileZeroAndChecksIt)
{
    makeForm();
    EXPECT_EQ(GetProfileNames(), QStringList{"Profile 0"});
    EXPECT_EQ(GetDefaultProfileName(false), QStringLiteral("Profile 0"));
    EXPECT_EQ(menuCaptions(), QStringList{"Profile 0   [Ctrl+0] *"});
    EXPECT_FALSE(form->Profiles().bProfileNotFound);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(MainProfiles, AppliedByCaptionOrNameTheProfileComesBackAndIsChecked)
{
    makeForm();
    tree.Checked = {{"/data/photos", true}};
    storeProfile(QStringLiteral("Photos"), 1, 5, true);
    tree.Checked = {{"/data/music", false}};
    storeProfile(QStringLiteral("Music"), 2, 1, false);
    // Rebuilds the menu so the profiles just stored appear; items are sorted by name and numbered
    // by position, so Music gets Ctrl+0 and Profile 0 moves to Ctrl+2.
    form->Profiles().FillProfilesMenu();
    EXPECT_EQ(menuCaptions(),
              (QStringList{"Music   [Ctrl+0]", "Photos   [Ctrl+1]", "Profile 0   [Ctrl+2]"}));

    // A full menu caption is accepted as well as a bare name, and 0 means the profile was applied.
    EXPECT_EQ(form->Profiles().ApplyProfile(QStringLiteral("Photos   [Ctrl+1]")), 0);
    EXPECT_EQ(form->GetScanMode(), 1);
    EXPECT_EQ(form->SensibilitySlider->Level(), 5);
    EXPECT_TRUE(find<QCheckBox>("cbCritImageAngle")->isChecked());
    EXPECT_EQ(tree.Checked, (QList<TProfileFolder>{{"/data/photos", true}}));
    EXPECT_EQ(form->Profiles().GetCheckedProfileName(), QStringLiteral("Photos"));

    // The bare name matches regardless of case.
    EXPECT_EQ(form->Profiles().ApplyProfile(QStringLiteral("music")), 0);
    EXPECT_EQ(form->GetScanMode(), 2);
    EXPECT_FALSE(find<QCheckBox>("cbCritImageAngle")->isChecked());
    EXPECT_EQ(tree.Checked, (QList<TProfileFolder>{{"/data/music", false}}));
    EXPECT_EQ(menuCaptions(), (QStringList{"Music   [Ctrl+0] *", "Photos   [Ctrl+1]", "Profile 0   [Ctrl+2]"}));

    // A profile that is not stored changes nothing and checks nothing.
    EXPECT_EQ(form->Profiles().ApplyProfile(QStringLiteral("Nope")), 1);
    // The failed apply, which returned 1, left the earlier mark on Music.
    EXPECT_EQ(form->Profiles().GetCheckedProfileName(), QStringLiteral("Music"));

    // Ctrl and a digit on the configuration page, and the menu item.
    form->resize(1100, 700);
    form->show();
    // Key events reach the window only once it is exposed on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // A release of Ctrl+1 alone is enough to apply item 1, Photos.
    QTest::keyRelease(form->windowHandle(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(form->Profiles().GetCheckedProfileName(), QStringLiteral("Photos"));
    // Item 0 is Music in the sorted menu.
    form->Profiles().GetProfileItem(0)->trigger();
    EXPECT_EQ(form->Profiles().GetCheckedProfileName(), QStringLiteral("Music"));
    form->Profiles().GetProfileItem(0)->trigger();
    EXPECT_EQ(form->Profiles().GetCheckedProfileName(), QStringLiteral("Music")) << "the current item keeps its mark";
}

// UpdateCurrentProfile asks first: No keeps the stored scan mode, and Yes stores the window's
// current one. With no profile checked it still asks but stores nothing.
TEST_F(MainProfiles, UpdatingTheCurrentProfileAsksAndNoSavesNothing)
{
    makeForm();
    form->SetScanMode(0);
    form->Profiles().SaveProfile(QStringLiteral("Profile 0"));
    form->SetScanMode(2);
    answers = {mrNo};
    // Answered No, so ScanMode keeps the 0 saved above.
    form->Profiles().UpdateCurrentProfile(true);
    EXPECT_EQ(valueText(key("Profile 0"), "ScanMode"), QStringLiteral("0"));
    answers = {mrYes};
    // The menu handler takes the same path as UpdateCurrentProfile, answered Yes this time.
    form->miProfileCurrentUpdateClick(nullptr);
    EXPECT_EQ(valueText(key("Profile 0"), "ScanMode"), QStringLiteral("2"));
    // One question for each update attempt.
    EXPECT_EQ(shown.size(), 2);

    // With nothing checked the question is asked and nothing is stored.
    form->Profiles().FillProfilesMenu();
    form->SetScanMode(1);
    answers = {mrYes};
    form->Profiles().UpdateCurrentProfile(true);
    EXPECT_EQ(valueText(key("Profile 0"), "ScanMode"), QStringLiteral("2"));
    // No new profile was made in place of the checked one.
    EXPECT_EQ(GetProfileNames(), QStringList{"Profile 0"});
}

// A profile named at start that is not stored sets bProfileNotFound and shows one dialog, while
// storing nothing beyond Profile 0 and checking nothing.
TEST_F(MainProfiles, ACommandLineProfileThatIsNotStoredIsReportedAndLeavesNoTrace)
{
    TMainStartOptions options;
    options.Profile = QStringLiteral("Mistyped");
    makeForm(options);
    EXPECT_TRUE(form->Profiles().bProfileNotFound);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(GetProfileNames(), QStringList{"Profile 0"});
    // An empty name means no menu item is checked.
    EXPECT_EQ(form->Profiles().GetCheckedProfileName(), QString());
}

// Each case builds a window with a start profile and an AutoStart flag and counts the scan-start
// log lines it adds; only a stored profile with AutoStart starts a scan.
TEST_F(MainProfiles, TheCommandLineStartsAStoredProfilesScanOnlyWhenAskedTo)
{
    const struct {
        const char* profile;
        bool autoStart;
        bool starts;
    } cases[] = {{"Profile 0", true, true}, {"Profile 0", false, false}, {"", true, false}, {"Mistyped", true, false}};
    // The cache is open, so the start does not wait for it.
    zt::test::CacheFolders folders;
    DBLiteTableSet tables(folders.db(), 7);
    // StartOpenDb begins opening, and waitForOpening waits until the table set reports kOpenReady,
    // so every window below sees an open cache.
    tables.StartOpenDb(0, false);
    ASSERT_EQ(zt::test::waitForOpening(tables), DBLiteTableSet::kOpenReady);
    // The table set lives in this function; it is published globally here and withdrawn at the
    // end, before it is destroyed.
    gDBLiteTableSet.store(&tables);
    gLogs.load()->SetLogLevel(3);
    // The window's settings and configuration as the program sets them, for
    // identical files (the similar-media search is not installed here).
    MainCreateHooks().RegistryLoadStep2 = [](TfMain& form) { RegistryLoadStep2(form); };
    MainCreateHooks().DefaultConfiguration = [](TfMain& form) {
        DefaultConfiguration(form);
        form.SetScanMode(0);
    };
    for (const auto& c : cases) {
        TMainStartOptions options;
        options.Profile = QLatin1String(c.profile);
        options.AutoStart = c.autoStart;
        // The capture keeps lines from earlier cases, so each case counts only what its own window
        // adds.
        const qsizetype before = log.count(QStringLiteral("Starting new scan"));
        makeForm(options);
        EXPECT_EQ(log.count(QStringLiteral("Starting new scan")) - before, c.starts ? 1 : 0)
            << c.profile << c.autoStart << shown.join(u'|').toStdString();
        // Each case destroys its window before the next one is built.
        form.reset();
    }
    // Withdrawn before tables goes out of scope, so no later code reaches a destroyed table set.
    gDBLiteTableSet.store(nullptr);
}

// Changes a few parameter controls and applies the defaults. Then it checks every check box and
// combo box entry of ParamsDefaults against its control, and a few other controls by name.
TEST_F(MainProfiles, ParamsDefaultsPutEveryListedControlBack)
{
    makeForm();
    find<QComboBox>("cbItemDateType")->setCurrentIndex(0);
    find<QComboBox>("cbArchivesSizeMax")->setCurrentIndex(0);
    find<QCheckBox>("cbShowHint")->setChecked(false);
    find<QCheckBox>("cbScanArchives")->setChecked(true);
    find<TLabeledEdit>("leJockerEscape")->setText(QStringLiteral("/"));
    form->ApplyParamsDefaults();
    // Only check box and combo box entries are compared in this loop; entries for other kinds of
    // control are checked by name after it.
    for (const TControlValue& value : ParamsDefaults(QStringLiteral("/unused"))) {
        QWidget* control = find(value.Name);
        if (const auto* box = qobject_cast<QCheckBox*>(control)) {
            EXPECT_EQ(int32_t(box->isChecked()), std::get<int32_t>(value.Value)) << value.Name.toStdString();
        } else if (const auto* list = qobject_cast<QComboBox*>(control)) {
            EXPECT_EQ(list->currentIndex(), std::get<int32_t>(value.Value)) << value.Name.toStdString();
        }
    }
    EXPECT_EQ(find<QComboBox>("cbMaxThreads")->currentIndex(), 0);
    // Index 0 was set above, so 2 shows the default was written back.
    EXPECT_EQ(find<QComboBox>("cbItemDateType")->currentIndex(), 2);
    EXPECT_EQ(find<TLabeledEdit>("leJockerEscape")->text(), QStringLiteral("\\"));
    EXPECT_EQ(find<TLabeledEdit>("leAutoPurgeCacheFileSize")->text(), QStringLiteral("100"));
    // The trash path is built at run time, so only its ending is compared.
    EXPECT_TRUE(find<QLineEdit>("eTrash")->text().endsWith(QStringLiteral("/Storage")));
}

// DebugBitLines(a, b, op) parses two hexadecimal numbers of up to 16 digits and returns one line
// per operand and one for the result. Each line holds 16 hex digits, a tab, 64 binary digits, a
// tab and the count of set bits.
TEST_F(MainProfiles, BitCalculatorBusyPanelAndCacheAge)
{
    const std::optional<QStringList> lines = DebugBitLines(QStringLiteral("ff"), QStringLiteral("0F"), 1);
    ASSERT_TRUE(lines.has_value());
    // For ff: 56 zeros then 8 ones in binary, and 8 bits set.
    EXPECT_EQ(lines->at(1), QStringLiteral("A:   00000000000000ff\t") + QString(56, u'0') +
                                QStringLiteral("11111111\t8"));
    // The entry at index 3 is a separator of 102 dashes between the operands and the result.
    EXPECT_EQ(lines->at(3), QString(102, u'-'));
    // With op 1 the result is AND: ff AND 0F is 0F, which is 60 zeros and 4 ones, with 4 bits set.
    EXPECT_EQ(lines->at(4), QStringLiteral("AND :000000000000000F\t") + QString(60, u'0') +
                                QStringLiteral("1111\t4"));
    // With op 0 the result is XOR: sixteen F digits XOR 1 clears only the lowest bit, leaving 63
    // bits set and a binary row ending in 0.
    const QString all = DebugBitLines(QStringLiteral("0xFFFFFFFFFFFFFFFF"), QStringLiteral("1"), 0)->at(4);
    EXPECT_TRUE(all.startsWith(QStringLiteral("XOR :FFFFFFFFFFFFFFFE\t"))) << all.toStdString();
    EXPECT_TRUE(all.endsWith(QStringLiteral("0\t63"))) << all.toStdString();
    // A digit that is not hexadecimal, or a 17th digit that would go past 64 bits, gives no lines
    // at all.
    EXPECT_FALSE(DebugBitLines(QStringLiteral("fg"), QStringLiteral("1"), 2).has_value());
    EXPECT_FALSE(DebugBitLines(QString(17, u'1'), QStringLiteral("1"), 2).has_value());

    // The panel sits 30 pixels in from each side, is 150 high and is centred vertically. For 400
    // by 600 that gives width 340 and top (600 - 150) / 2 = 225.
    EXPECT_EQ(BusyPanelRect(QSize(400, 600)), QRect(30, 225, 340, 150));

    makeForm();
    QWidget* left = find("pScanConfigLeft");
    left->resize(480, 640);
    form->pOverlay->show();
    form->pbOverlay->grab();
    // The overlay takes the rectangle BusyPanelRect gives for the size of the left configuration
    // panel.
    EXPECT_EQ(form->pOverlay->geometry(), BusyPanelRect(left->size()));
    find<TLabeledEdit>("leDebugNumberA")->setText(QStringLiteral("ff"));
    find<TLabeledEdit>("leDebugNumberB")->setText(QStringLiteral("0F"));
    // The AND button appends the same lines to the debug memo, ending with the AND result line
    // computed above.
    QTest::mouseClick(find<QPushButton>("bDebugAND"), Qt::LeftButton);
    EXPECT_TRUE(find<QPlainTextEdit>("mDebugDivers")->toPlainText().endsWith(lines->at(4)));

    auto* days = find<TLabeledEdit>("leDeleteCacheTooOldDays");
    days->setText(QStringLiteral("45"));
    EXPECT_EQ(Settings.DeleteCacheTooOldDays.load(), 45);
    // Clearing the field leaves the setting at its last valid value, 45.
    days->setText(QString());
    EXPECT_EQ(Settings.DeleteCacheTooOldDays.load(), 45);
}

// Clicking the box asks a question first. No leaves it checked. Yes also leaves it checked
// whenever the cache cannot be cleared, either because the database is still opening or because
// there is none, and each such case shows one more dialog.
TEST_F(MainProfiles, SpeedBoxGoesBackUnlessTheCacheCouldBeCleared)
{
    makeForm();
    // The box with its words, as the window shows it: the click below lands
    // on its caption, which the text table gives.
    useEnglish();
    SetMainTexts(*form);
    auto* box = find<QCheckBox>("cbSpeedVsAccuracyImgAlt");
    box->setChecked(true);

    answers = {mrNo};
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_TRUE(box->isChecked());
    // Only the question was shown.
    EXPECT_EQ(shown.size(), 1);

    // Yes while the database is still opening: told so, and the box goes back.
    zt::test::TempHome dbHome;
    DBLiteTableSet opening(dbHome.path() + QStringLiteral("/DB"), 7);
    // The table set starts opening and is published at once, without waiting, so the click meets a
    // database that is still opening.
    opening.StartOpenDb(0, true);
    gDBLiteTableSet.store(&opening);
    answers = {mrYes};
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    // Withdrawn right after the click, before the local table set is destroyed.
    gDBLiteTableSet.store(nullptr);
    EXPECT_TRUE(box->isChecked());
    // The question, then the message about the database that is still opening.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.last(), GetMessageText(10146, {QStringLiteral("Zentrovo")}));

    // Yes with no cache database at all.
    answers = {mrYes};
    // Space toggles the box as a click does, so the same question follows.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->isChecked());
    // Question and message again: five texts in all.
    EXPECT_EQ(shown.size(), 5);
}

// Walks the profiles window through create, duplicate and invalid names, a rename by update,
// deletes and OK, checking the stored names, the menu and every dialog text along the way.
TEST_F(MainProfiles, ProfilesWindowCreatesUpdatesDeletesAndLoads)
{
    useEnglish();
    makeForm();
    ASSERT_EQ(form->Profiles().ShowProfilesDialog(), 0);
    EXPECT_EQ(form->Profiles().ShowProfilesDialog(), 1) << "one window at a time";
    TfProfiles* window = ProfilesDialog();
    ASSERT_NE(window, nullptr);
    auto* names = window->findChild<QComboBox*>(QStringLiteral("cbxProfiles"));
    auto* loadDirs = window->findChild<QCheckBox*>(QStringLiteral("cbLoadDirs"));
    auto* isDefault = window->findChild<QCheckBox*>(QStringLiteral("cbDefaultProfile"));
    EXPECT_EQ(names->currentText(), QStringLiteral("Profile 0"));
    // Profile 0 is the default, so this box starts checked.
    EXPECT_TRUE(isDefault->isChecked());
    // With English texts loaded the folders box has a caption and is shown; the next test covers
    // the case without one.
    EXPECT_FALSE(loadDirs->isHidden());
    EXPECT_EQ(loadDirs->text(), QStringLiteral("Also load the selection of folders to analyze"));

    // Create, then Create again under the same name in other letters.
    form->SetScanMode(1);
    names->setEditText(QStringLiteral("Travel"));
    loadDirs->setChecked(true);
    window->bCreateNewProfileClick();
    EXPECT_EQ(GetProfileNames(), (QStringList{"Profile 0", "Travel"}));
    // The folders box checked at creation is stored as LoadDirs 1.
    EXPECT_EQ(valueText(key("Travel"), "LoadDirs"), QStringLiteral("1"));
    names->setEditText(QStringLiteral("TRAVEL"));
    // The name matches Travel regardless of case, so no second profile is made.
    window->bCreateNewProfileClick();
    EXPECT_EQ(GetProfileNames(), (QStringList{"Profile 0", "Travel"}));
    names->setEditText(QStringLiteral("bad\\name"));
    // A backslash is the separator in registry key paths, as in the Profiles\Test keys above, and
    // a name holding one is refused.
    window->bCreateNewProfileClick();
    EXPECT_EQ(GetProfileNames(), (QStringList{"Profile 0", "Travel"}));
    EXPECT_EQ(menuCaptions(), (QStringList{"Profile 0   [Ctrl+0]", "Travel   [Ctrl+1]"}));

    // Update moves the selected profile to the typed name.
    window->SelectProfile(QStringLiteral("Travel"));
    names->setEditText(QStringLiteral("Trips"));
    form->SetScanMode(2);
    answers = {mrNo};
    // Update renames the selected profile to the typed name after a question; answered No, Travel
    // stays.
    window->bUpdateProfileClick();
    EXPECT_EQ(GetProfileNames(), (QStringList{"Profile 0", "Travel"}));
    answers = {mrYes};
    window->bUpdateProfileClick();
    EXPECT_EQ(GetProfileNames(), (QStringList{"Profile 0", "Trips"}));
    // The renamed profile carries the window's current scan mode, 2.
    EXPECT_EQ(valueText(key("Trips"), "ScanMode"), QStringLiteral("2"));

    // Delete: a name that is not stored, then the default one.
    names->setEditText(QStringLiteral("Elsewhere"));
    // A name that is not stored: no answer is queued and nothing is deleted.
    window->bDeleteProfileClick();
    names->setEditText(QStringLiteral("profile 0"));
    answers = {mrYes};
    // Names match regardless of case, and deleting the default makes the remaining profile the
    // default.
    window->bDeleteProfileClick();
    EXPECT_EQ(GetProfileNames(), QStringList{"Trips"});
    EXPECT_EQ(GetDefaultProfileName(false), QStringLiteral("Trips"));
    names->setEditText(QStringLiteral("Trips"));
    // No answer is queued, so the hook answers mrOk; the last profile is kept all the same.
    window->bDeleteProfileClick();
    EXPECT_EQ(GetProfileNames(), QStringList{"Trips"}) << "the last profile stays";

    // Every dialog text from the steps above, in order, as the text table gives them.
    EXPECT_EQ(shown, (QStringList{GetLangText(12022), GetLangText(12016), GetLangText(12028), GetLangText(12032),
                                  GetLangText(12032), GetLangText(12026), GetLangText(12028), GetLangText(12030),
                                  GetLangText(12024), GetLangText(12034)}));

    // OK loads the typed profile, checks it, and closes the window.
    form->SetScanMode(0);
    names->setEditText(QStringLiteral("Trips"));
    window->bOkClick();
    // The window deletes itself later; delivering the deferred deletions here lets the checks
    // below see it gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->GetScanMode(), 2);
    EXPECT_EQ(form->Profiles().GetCheckedProfileName(), QStringLiteral("Trips"));
    EXPECT_EQ(ProfilesDialog(), nullptr);
    // With the old window gone, a new one opens again.
    EXPECT_EQ(form->Profiles().ShowProfilesDialog(), 0);
}

// Without useEnglish the folders box has no caption and stays hidden. Picking a name in the list
// applies that profile at once but does not move the menu's check mark.
TEST_F(MainProfiles, ProfilesWindowHidesTheFoldersBoxWithoutItsTextAndPicksLoadAtOnce)
{
    makeForm();
    form->SetScanMode(2);
    form->Profiles().SaveProfile(QStringLiteral("Sorted"));
    form->SetScanMode(0);
    ASSERT_EQ(form->Profiles().ShowProfilesDialog(), 0);
    TfProfiles* window = ProfilesDialog();
    EXPECT_TRUE(window->findChild<QCheckBox*>(QStringLiteral("cbLoadDirs"))->isHidden());

    auto* names = window->findChild<QComboBox*>(QStringLiteral("cbxProfiles"));
    names->setCurrentIndex(names->findText(QStringLiteral("Sorted")));
    // Called directly after the index change, as a click would be, to apply the picked profile.
    window->cbxProfilesClick();
    EXPECT_EQ(form->GetScanMode(), 2);
    EXPECT_EQ(form->Profiles().GetCheckedProfileName(), QStringLiteral("Profile 0")) << "picking does not move the mark";
}
