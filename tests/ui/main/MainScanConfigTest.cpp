/*
 * Drives the main form's scan configuration through Qt Test and GoogleTest and checks how its
 * controls react. A fixture builds a fresh TfMain over a temporary home and a registry store
 * registered as the global one, and it tears both down in reverse order. Its helpers look controls
 * up by object name, switch the scan mode and refresh the panels, and send key releases to the
 * form's window. The tests cover mode pages and pictures, rows that follow their check boxes, text
 * and numeric filter edits, shortcuts and F11, the start guard and cache check, the separator
 * lines and counts of the control lists, and the criteria read back from the controls.
 */
#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/Shape.h"
#include "foundation/widgets/ToggleSwitch.h"
#include "engine/ScanClock.h"
#include "platform/Locations.h"
#include "platform/RegistryStore.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/MainMaintenanceStandIn.h"
#include "settings/Lang.h"
#include "support/TempHome.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"
#include "ui/main/Main.h"
#include "ui/main/form/Main2ControlLists.h"
#include "ui/main/config/MainCriteriaControls.h"
#include "ui/main/config/MainScanConfigRules.h"
#include "ui/main/config/MainSensibilitySlider.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

namespace {

// Counts the paint events a widget gets.
class TPaintCounter : public QObject {
public:
    // Number of paint events seen since the test last set it to zero.
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets every event go on to the widget, so counting never changes what
        // gets drawn.
        return false;
    }
};

// Gives each test its own form. Members are built in declaration order, so the temporary home
// exists before the registry path is taken from platform::configDir().
class ScanConfigTest : public ::testing::Test {
protected:
    zt::test::TempHome home;
    std::unique_ptr<platform::RegistryStore> store =
        std::make_unique<platform::RegistryStore>(platform::configDir() + QStringLiteral("/registry.json"));
    zt::test::LogCapture log{1};
    // Built in SetUp rather than here, so the form is created only after the store is registered
    // and the defaults are set.
    std::unique_ptr<TfMain> form;

    void SetUp() override
    {
        // The store is registered before anything below runs. TearDown unregisters it only after
        // the form is gone, so the form never outlives the registration.
        platform::RegistryStore::setGlobalForTests(store.get());
        SetDefaultSettings(true);
        // Creation hooks are emptied both before and after each test, so none carries over between
        // tests.
        MainCreateHooks() = {};
        form = std::make_unique<TfMain>(TMainStartOptions{});
    }
    void TearDown() override
    {
        // The form is destroyed first, while the store is still the global one.
        form.reset();
        MainCreateHooks() = {};
        platform::RegistryStore::setGlobalForTests(nullptr);
    }

    // Looks up a descendant of the form by object name and type. A missing control fails the test
    // with its name, but the null is still returned to the caller.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        T* found = form->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QAbstractButton* button(const QString& name) const { return find<QAbstractButton>(name); }
    // Setting the mode is followed by an explicit refresh of the panels, which the checks on pages
    // and enabled states read.
    void mode(int32_t m)
    {
        form->SetScanMode(m);
        form->RefreshScanConfigPanels();
    }
    // Reports whether the page named page is a visible tab of the tab widget named pages, going
    // through its index in that widget.
    bool tabVisible(const char* pages, const char* page) const
    {
        auto* tabs = find<QTabWidget>(QLatin1String(pages));
        return tabs->isTabVisible(tabs->indexOf(find(QLatin1String(page))));
    }
    // A fixed size and a wait for exposure give the form real geometry, which paint counting,
    // mouse clicks and the line geometry checks need. The ASSERT ends only this helper on failure.
    void showForm()
    {
        form->resize(1100, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Shortcuts are driven by key releases sent to the form's window handle, not to whichever
    // child has focus.
    void release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyRelease(form->windowHandle(), Qt::Key(key), modifiers);
    }
};

// Cycles through modes 1, 0 and 2 and checks the mode pictures, rollovers, visible pages and
// enabled controls of each. It then shows that none of this changed a value the user had set.
TEST_F(ScanConfigTest, ModesShowTheirPagesPicturesAndRolloversWithoutChangingAnyValue)
{
    // Every box, switch, button and value as the user left them.
    auto snapshot = [this] {
        QStringList state;
        // Only checkable buttons with a name are recorded, each as its name followed by 1 or 0,
        // for example sbAudios1.
        for (const QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->isCheckable() && !b->objectName().isEmpty())
                state << b->objectName() + QString::number(b->isChecked());
        for (const QSpinBox* s : form->findChildren<QSpinBox*>())
            state << s->objectName() + QString::number(s->value());
        for (const QComboBox* c : form->findChildren<QComboBox*>())
            state << c->objectName() + QString::number(c->currentIndex());
        // Showing a page may reorder the controls; their values are what counts.
        state.sort();
        return state;
    };
    // Starting on the video criteria page lets the final check see mode 0 move the current page
    // off a tab it hides.
    find<QTabWidget>("pcCriteria")->setCurrentWidget(find("tsCritVideo"));
    // Two values are moved away from their defaults, so a refresh that reset them would show in
    // the snapshot.
    button("cbCritAllFilesCRC")->setChecked(false);
    button("sbAudios")->setChecked(true);
    const QStringList before = snapshot();
    // The order 1, 0, 2 means each mode is entered from a different one.
    for (const int32_t m : {1, 0, 2}) {
        mode(m);
        SCOPED_TRACE(m);
        EXPECT_EQ(form->GetScanMode(), m);
        const char* pictures[] = {"imModeFileX", "imModeMediaSimilairContent", "imModeMediaNotSimilairContent"};
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(find(QLatin1String(pictures[i]))->property("Tag").toInt(), i == m ? 1 : 0);
        EXPECT_FALSE(find("lModeFileXRollover")->isHidden());
        // The images rollover hides only in mode 0, and the sensibility rollover shows only in
        // mode 1.
        EXPECT_EQ(find("lImagesRollover")->isHidden(), m == 0);
        EXPECT_EQ(find("lSensibilityRollover")->isHidden(), m != 1);
        EXPECT_EQ(tabVisible("pcCriteria", "tsCritFileX"), m == 0);
        for (const char* page : {"tsCritImage", "tsCritVideo", "tsCritAudio"})
            EXPECT_EQ(tabVisible("pcCriteria", page), m != 0) << page;
        for (const char* page : {"tsFiltImage", "tsFiltVideo", "tsFiltAudio"})
            EXPECT_EQ(tabVisible("pcFilters", page), m != 0) << page;
        // Only mode 1 enables the sensibility controls and the negative image criterion. Only mode
        // 2 enables the single-item groups filter.
        EXPECT_EQ(form->SensibilitySlider->IsEnabled(), m == 1);
        EXPECT_EQ(find("lSensibilityNormal")->isEnabled(), m == 1);
        EXPECT_EQ(find("cbCritImageNegative")->isEnabled(), m == 1);
        EXPECT_EQ(find("cbFiltDisplayGroupsWith1Item")->isEnabled(), m == 2);
        EXPECT_EQ(find("sbVideos")->isEnabled(), m != 0);
        EXPECT_TRUE(find("bStart")->isEnabled());
        // With cbCritAllFilesCRC off, the file picture stays at image 0 in every mode.
        EXPECT_EQ(find("imCritFileX")->property("ImageIndex").toInt(), 0);
    }
    // Mode 0 moved the criteria off the hidden video page.
    EXPECT_EQ(find<QTabWidget>("pcCriteria")->currentWidget(), find("tsCritProperties"));
    EXPECT_EQ(snapshot(), before);
}

// Checks that the file size row depends on the hashing box in mode 0 and on the sensibility level
// in mode 1. It also checks that start needs at least one media kind, except in mode 0.
TEST_F(ScanConfigTest, FileSizeRowAndStartFollowHashingSliderAndKinds)
{
    mode(0);
    button("cbCritAllFilesCRC")->setChecked(false);
    // With hashing off, the whole size row is disabled, the box included, not only its followers.
    for (const char* name : {"cbCritFileSize", "lFileSize", "eCritFileSize", "udCritFileSize", "cmbCritFileSize"})
        EXPECT_FALSE(find(QLatin1String(name))->isEnabled()) << name;
    button("cbCritAllFilesCRC")->setChecked(true);
    // Turning hashing on switches the file picture to image 1.
    EXPECT_EQ(find("imCritFileX")->property("ImageIndex").toInt(), 1);
    for (const char* name : {"cbCritFileSize", "lFileSize", "eCritFileSize", "udCritFileSize", "cmbCritFileSize"})
        EXPECT_TRUE(find(QLatin1String(name))->isEnabled()) << name;
    // Unticking the size box leaves the box itself usable but disables its spin box.
    button("cbCritFileSize")->setChecked(false);
    EXPECT_TRUE(find("cbCritFileSize")->isEnabled());
    EXPECT_FALSE(find("udCritFileSize")->isEnabled());

    mode(1);
    // Level 0 disables the size box and level 4 enables it. Each level change is followed by a
    // refresh because the slider is set from code here.
    form->SensibilitySlider->SetSensibilityLevel(0);
    form->RefreshScanConfigPanels();
    EXPECT_FALSE(find("cbCritFileSize")->isEnabled());
    form->SensibilitySlider->SetSensibilityLevel(4);
    form->RefreshScanConfigPanels();
    EXPECT_TRUE(find("cbCritFileSize")->isEnabled());

    // With images, videos and audios all off, start is disabled in mode 1. One click on a kind
    // enables it again.
    for (const char* kind : {"sbImages", "sbVideos", "sbAudios"})
        button(QLatin1String(kind))->setChecked(false);
    form->RefreshScanConfigPanels();
    EXPECT_FALSE(find("bStart")->isEnabled());
    button("sbVideos")->click();
    EXPECT_TRUE(find("bStart")->isEnabled());
    // Videos is clicked back off, so mode 0 is checked with no kind selected; start stays enabled
    // there.
    button("sbVideos")->click();
    mode(0);
    EXPECT_TRUE(find("bStart")->isEnabled());
}

// Flipping every cbCrit and cbFilt box at once must cost the left panel a single repaint, not one
// per box.
TEST_F(ScanConfigTest, AProfileSizedBatchRepaintsTheLeftPanelOnce)
{
    showForm();
    mode(1);
    TPaintCounter counter;
    find("pScanConfigLeft")->installEventFilter(&counter);
    // Pending paints from showing the form and changing the mode are flushed and then forgotten,
    // so only the batch is counted.
    QCoreApplication::processEvents();
    counter.count = 0;
    for (QCheckBox* box : form->findChildren<QCheckBox*>())
        if (box->objectName().startsWith(QLatin1String("cbCrit")) || box->objectName().startsWith(QLatin1String("cbFilt")))
            box->setChecked(!box->isChecked());
    // Processing events once lets the queued updates merge into one paint.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, 1);
    find("pScanConfigLeft")->removeEventFilter(&counter);
}

// Guards the rule tables against naming a control the form does not have. It collects every name
// from the five tables and lists the missing ones in the failure message.
TEST_F(ScanConfigTest, EveryNameTheRulesUseIsAControlOfTheForm)
{
    QStringList names;
    for (const TRowRule& rule : RowRules())
        names << rule.Box << rule.Followers;
    for (const TTextFilterRule& rule : TextFilterRules())
        names << rule.Edit << rule.Followers;
    for (const TModeStep& step : ModeSteps())
        names << step.Controls;
    for (const TWildcardHintRule& rule : WildcardHintRules())
        names << QLatin1String(rule.Label) << rule.Sources;
    for (const TEditKeyFilterRule& rule : EditKeyFilterRules())
        names << QLatin1String(rule.Edit);
    QStringList missing;
    // findChild is called directly, so a miss is collected here instead of failing the test
    // through find.
    for (const QString& name : names)
        if (!form->findChild<QWidget*>(name))
            missing << name;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ScanConfigTest, EveryRowFollowsItsBoxAlsoWhenSetFromCode)
{
    // Every row ends with its box checked, so the checks after the loop start from enabled rows.
    for (const TRowRule& rule : RowRules()) {
        QAbstractButton* box = button(rule.Box);
        ASSERT_NE(box, nullptr);
        box->setChecked(false);
        for (const QString& follower : rule.Followers)
            EXPECT_FALSE(find(follower)->isEnabled()) << rule.Box.toStdString() << " " << follower.toStdString();
        box->setChecked(true);
        for (const QString& follower : rule.Followers)
            EXPECT_TRUE(find(follower)->isEnabled()) << rule.Box.toStdString() << " " << follower.toStdString();
    }
    // For video duration, the edit and the unit box follow their box, but the spin box stays
    // enabled.
    button("cbCritVideoDuration")->setChecked(false);
    EXPECT_FALSE(find("eCritVideoDuration")->isEnabled());
    EXPECT_FALSE(find("cmbCritVideoDuration")->isEnabled());
    EXPECT_TRUE(find("udCritVideoDuration")->isEnabled());
    // The image dimension tolerance spin box is not tied to cbCritImageDimension.
    button("cbCritImageDimension")->setChecked(false);
    EXPECT_TRUE(find("udFiltImageDimensionDelta")->isEnabled());
    // A user's click runs the handler once, as a change from code does.
    showForm();
    find<QTabWidget>("pcConfig")->setCurrentWidget(find("tsCriteria"));
    find<QTabWidget>("pcCriteria")->setCurrentWidget(find("tsCritProperties"));
    // The click lands 6 pixels from the left at half the height, on the box's indicator, and turns
    // the checked box off.
    QTest::mouseClick(find("cbCritFileName"), Qt::LeftButton, {}, QPoint(6, find("cbCritFileName")->height() / 2));
    EXPECT_FALSE(button("cbCritFileName")->isChecked());
    EXPECT_FALSE(find("udCritFileName")->isEnabled());
}

TEST_F(ScanConfigTest, TextFiltersWithWildcardsRefuseATolerance)
{
    auto* title = find<QLineEdit>("eFiltAudioMetadataTitle");
    const char* tolerance[] = {"lFiltAudioMetadataTitle", "eFiltAudioMetadataTitleDelta", "udFiltAudioMetadataTitleDelta"};
    // Ab* ends with a wildcard. One Backspace leaves Ab, which has none.
    QTest::keyClicks(title, "Ab*");
    for (const char* name : tolerance)
        EXPECT_FALSE(find(QLatin1String(name))->isEnabled()) << name;
    QTest::keyClick(title, Qt::Key_Backspace);
    for (const char* name : tolerance)
        EXPECT_TRUE(find(QLatin1String(name))->isEnabled()) << name;
    // The last of box and text decides: a profile's text brings the
    // tolerance back although the box is off.
    title->setText(QStringLiteral("Ab?"));
    button("cbFiltAudioMetadataTitle")->setChecked(false);
    // The box went off while the text still held ?, and the text then changed to Ab. The tolerance
    // comes back even though the edit itself stays disabled by its box.
    title->setText(QStringLiteral("Ab"));
    for (const char* name : tolerance)
        EXPECT_TRUE(find(QLatin1String(name))->isEnabled()) << name;
    EXPECT_FALSE(title->isEnabled());
    // Square brackets count as a wildcard too, here on a different filter.
    find<QLineEdit>("eFiltVideoMetadataDeviceName")->setText(QStringLiteral("Cam[12]"));
    EXPECT_FALSE(find("udFiltVideoMetadataDeviceNameDelta")->isEnabled());
}

TEST_F(ScanConfigTest, NumericFilterEditsDropRefusedKeys)
{
    const struct {
        const char* edit;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"eFiltVideoFPS", "29.9,7x", "29.97"},
        {"eFiltImageProportion", "1,5.2", "1,52"},
        {"eFiltVideoProportion", "a1b", "1"},
        {"eFiltImageMetadataGPS", "48.85, 2.35 N", "48.85, 2.35 "},
        {"eFiltVideoMetadataGPS", "1..2,,3 -x", "1..2,,3 "},
    };
    // In 29.9,7x the comma and x are dropped, giving 29.97. In 1,5.2 the dot after the comma is
    // dropped, giving 1,52. The GPS edits keep digits, dots, commas and spaces, even repeated
    // ones, and drop letters and the minus sign.
    for (const auto& c : cases) {
        auto* edit = find<QLineEdit>(QLatin1String(c.edit));
        QTest::keyClicks(edit, QLatin1String(c.typed));
        EXPECT_EQ(edit->text(), QLatin1String(c.kept)) << c.edit;
    }
}

TEST_F(ScanConfigTest, RangesAndInitialItemsOfTheRows)
{
    for (const char* name : {"udFiltImageDimensionDelta", "udFiltImageMetadataDayDelta",
                             "udFiltImageMetadataDateTimeDelta", "udFiltImageMetadataGPSDelta",
                             "udFiltVideoDimensionDelta", "udFiltVideoDurationDelta", "udFiltAudioDurationDelta",
                             "udCritFileDay", "udCritVideoMetadataGPS"})
        EXPECT_EQ(find<QSpinBox>(QLatin1String(name))->maximum(), 99999999) << name;
    for (const char* name : {"udFiltImageProportionDelta", "udFiltVideoFPSDelta", "udFiltAudioSampleRateDelta",
                             "udCritVideoBitrate"})
        EXPECT_EQ(find<QSpinBox>(QLatin1String(name))->maximum(), 100) << name;
    EXPECT_EQ(find<QSpinBox>("udFiltAudioMetadataYearDelta")->maximum(), 10);
    EXPECT_EQ(find<QComboBox>("cmbFiltAudioCodec")->currentIndex(), -1);
    EXPECT_EQ(find<QComboBox>("cmbFiltVideoCodec")->currentText(), QStringLiteral("AV1"));
    // A stored duration code of 1 reads as seconds.
    for (const char* name : {"cmbCritVideoDuration", "cmbCritAudioDuration"}) {
        // Both unit boxes hold five items and start on the second one, s.
        const auto* units = find<QComboBox>(QLatin1String(name));
        EXPECT_EQ(units->currentIndex(), 1) << name;
        EXPECT_EQ(units->currentText(), QStringLiteral("s")) << name;
        EXPECT_EQ(units->count(), 5) << name;
    }
}

// The first time the criteria or filters tab is shown outside mode 0, the form picks the page of
// the only selected media kind, once. After that, a page the user picks is kept.
TEST_F(ScanConfigTest, FirstShowActsOnceAndNotInModeZero)
{
    showForm();
    auto* pcConfig = find<QTabWidget>("pcConfig");
    auto* pcCriteria = find<QTabWidget>("pcCriteria");
    auto* pcFilters = find<QTabWidget>("pcFilters");
    // Only videos is selected, so the video pages are the ones a first showing should choose.
    for (const char* kind : {"sbImages", "sbVideos", "sbAudios"})
        button(QLatin1String(kind))->setChecked(QLatin1String(kind) == QLatin1String("sbVideos"));
    mode(0);
    pcConfig->setCurrentWidget(find("tsCriteria"));
    // In mode 0 the criteria tab opens on the properties page.
    EXPECT_EQ(pcCriteria->currentWidget(), find("tsCritProperties"));
    pcConfig->setCurrentWidget(find("tsMode"));

    mode(1);
    pcConfig->setCurrentWidget(find("tsCriteria"));
    EXPECT_EQ(pcCriteria->currentWidget(), find("tsCritVideo"));
    pcConfig->setCurrentWidget(find("tsFilters"));
    EXPECT_EQ(pcFilters->currentWidget(), find("tsFiltVideo"));

    pcConfig->setCurrentWidget(find("tsMode"));
    // Adding images and choosing the audio page by hand must not be overridden when the criteria
    // tab is shown again.
    button("sbImages")->setChecked(true);
    pcCriteria->setCurrentWidget(find("tsCritAudio"));
    pcConfig->setCurrentWidget(find("tsCriteria"));
    EXPECT_EQ(pcCriteria->currentWidget(), find("tsCritAudio"));
}

TEST_F(ScanConfigTest, ShortcutsReachTheirOperationsOnTheConfigurationTabOnly)
{
    showForm();
    // Without a cache database the clearing says so.
    QStringList shown;
    // Each dialog's text is recorded and answered with OK, so no dialog waits for input.
    SetMsgDlgExecHook([&shown](TfMsgDlg& dialog) {
        shown << dialog.Message()->text();
        return int32_t(mrOk);
    });
    // The clear-all button's enabled state gates Ctrl+Delete, as the later part of the test shows.
    find<QWidget>("bClearCacheAll")->setEnabled(true);
    button("cbNoSoundEffects")->setChecked(true);
    // Keys typed into an edit reach the window once.
    find<QLineEdit>("eFiltVideoFPS")->setFocus();

    // With no cache database every road through the cache check ends at its
    // message (the start's included), the other operations still run.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList calls;
        qsizetype messages;
    } cases[] = {
        {Qt::Key_3, Qt::ControlModifier, {}, 0},
        {Qt::Key_1, Qt::NoModifier, {}, 0},
        {Qt::Key_Delete, Qt::ControlModifier, {"ClearCacheForceSimilarity", "ExcludedFilesClearAll"}, 1},
        {Qt::Key_F3, Qt::NoModifier, {}, 1},
        {Qt::Key_F4, Qt::ShiftModifier, {}, 1},
    };
    auto owned = std::make_unique<TMainMaintenanceStandIn>();
    TMainMaintenanceStandIn& maintenance = *owned;
    form->SetMaintenance(std::move(owned));
    // Far enough apart for the start guard.
    SetScanTickSource([tick = uint64_t(0)]() mutable { return tick += 2000; });
    for (const auto& c : cases) {
        maintenance.Calls.clear();
        shown.clear();
        release(c.key, c.modifiers);
        EXPECT_EQ(maintenance.Calls, c.calls) << std::hex << c.key;
        ASSERT_EQ(shown.size(), c.messages) << std::hex << c.key;
        if (c.messages)
            EXPECT_EQ(shown.front(), GetMessageText(10137, {QStringLiteral("Zentrovo")})) << std::hex << c.key;
    }
    // The tick source and the hook are reset so later tests see the defaults.
    SetScanTickSource({});
    SetMsgDlgExecHook(nullptr);

    // F5 makes the folder tree again: the files grid keeps only its header.
    auto* files = find<QTableWidget>("sgFiles");
    // Four rows make the F5 rebuild visible: afterwards only the header row is left.
    files->setRowCount(4);
    release(Qt::Key_F5);
    EXPECT_EQ(files->rowCount(), 1);
    // The grid is refilled so the parameters tab check can see that F5 no longer clears it there.
    files->setRowCount(4);

    // While a scan runs the clear-all button is off: Ctrl+Delete does nothing.
    find<QWidget>("bClearCacheAll")->setEnabled(false);
    maintenance.Calls.clear();
    release(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(maintenance.Calls.isEmpty());

    // On the parameters tab, F4, F5, F3, Ctrl+0, Ctrl+P and F11 all do nothing. There is no call,
    // the grid keeps 4 rows and the window state is unchanged.
    find<QTabWidget>("pcMain")->setCurrentWidget(find("tsParams"));
    for (const int key : {int(Qt::Key_F4), int(Qt::Key_F5), int(Qt::Key_F3)})
        release(key);
    release(Qt::Key_0, Qt::ControlModifier);
    release(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(maintenance.Calls.isEmpty());
    EXPECT_EQ(files->rowCount(), 4);
    const Qt::WindowStates state = form->windowState();
    release(Qt::Key_F11);
    EXPECT_EQ(form->windowState(), state);
}

// Ctrl+Delete must run its two operations exactly once in each case: sent as one click, with Ctrl
// released first, to a focused edit, or held with auto-repeat. Delete alone runs nothing.
TEST_F(ScanConfigTest, AShortcutActsOnceHoweverItsKeysArriveAndLetGo)
{
    showForm();
    auto owned = std::make_unique<TMainMaintenanceStandIn>();
    TMainMaintenanceStandIn& maintenance = *owned;
    form->SetMaintenance(std::move(owned));
    find<QWidget>("bClearCacheAll")->setEnabled(true);
    button("cbNoSoundEffects")->setChecked(true);
    SetMsgDlgExecHook([](TfMsgDlg&) { return int32_t(mrOk); });
    auto* edit = find<QLineEdit>("eFiltVideoFPS");
    QWindow* window = form->windowHandle();
    // The two calls one Ctrl+Delete produces, in order.
    const QStringList once = {QStringLiteral("ClearCacheForceSimilarity"), QStringLiteral("ExcludedFilesClearAll")};
    const struct {
        const char* way;
        std::function<void()> keys;
        QStringList calls;
    } cases[] = {
        {"through the window", [&] { QTest::keyClick(window, Qt::Key_Delete, Qt::ControlModifier); }, once},
        {"Ctrl let go before Delete",
         [&] {
             QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
             QTest::keyPress(window, Qt::Key_Delete, Qt::ControlModifier);
             QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
             QTest::keyRelease(window, Qt::Key_Delete, Qt::NoModifier);
         },
         once},
        {"handed to the edit", [&] { QTest::keyClick(edit, Qt::Key_Delete, Qt::ControlModifier); }, once},
        {"held down, then let go",
         [&] {
             // The desktop repeats a held key as releases and presses.
             QTest::keyPress(window, Qt::Key_Delete, Qt::ControlModifier);
             // Three repeated release and press pairs, each marked as autorepeat, arrive between
             // the first press and the final release. None of them may fire the shortcut again.
             for (int repeat = 0; repeat < 3; ++repeat)
                 for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
                     QKeyEvent again(type, Qt::Key_Delete, Qt::ControlModifier, QString(), true);
                     QCoreApplication::sendEvent(window, &again);
                 }
             QTest::keyRelease(window, Qt::Key_Delete, Qt::ControlModifier);
         },
         once},
        {"Delete alone", [&] { QTest::keyClick(window, Qt::Key_Delete); }, {}},
    };
    for (const auto& c : cases) {
        // Focus returns to the edit and the call list is emptied before each case, so one case
        // cannot leak into the next.
        edit->setFocus();
        maintenance.Calls.clear();
        c.keys();
        EXPECT_EQ(maintenance.Calls, c.calls) << c.way;
    }
    SetMsgDlgExecHook(nullptr);
}

// F11 steps through maximised, full screen and normal whichever look it
// starts from; the maximised and full-screen looks it gives hide the ribbon,
// the normal window shows it as the setting says.
TEST_F(ScanConfigTest, F11CyclesTheLooksAndOnlyTheNormalWindowShowsTheRibbon)
{
    enum class Look { Normal, Maximized, FullScreen };
    const struct {
        const char* from;
        Look start;
        // The three looks reached by three F11 presses in turn; the last one is back at the start.
        Look steps[3];
    } cycles[] = {
        {"a normal window", Look::Normal, {Look::Maximized, Look::FullScreen, Look::Normal}},
        {"a maximised window", Look::Maximized, {Look::FullScreen, Look::Normal, Look::Maximized}},
    };
    showForm();
    for (const bool ribbon : {true, false})
        for (const auto& cycle : cycles) {
            SCOPED_TRACE(std::string(cycle.from) + (ribbon ? ", ribbon on" : ", ribbon off"));
            // Each cycle sets its own start state and ribbon setting, because the previous cycle's
            // presses leave the window in its last look.
            form->setWindowState(cycle.start == Look::Maximized ? Qt::WindowMaximized : Qt::WindowNoState);
            button("cbRibbonVisible")->setChecked(ribbon);
            // The ribbon panel is shown or hidden by hand to match the box before the presses
            // begin.
            find("pRibbon")->setVisible(ribbon);
            int step = 0;
            for (const Look look : cycle.steps) {
                SCOPED_TRACE(++step);
                release(Qt::Key_F11);
                const Qt::WindowState state = look == Look::Normal      ? Qt::WindowNoState
                                              : look == Look::Maximized ? Qt::WindowMaximized
                                                                        : Qt::WindowFullScreen;
                EXPECT_EQ(form->windowState(), state);
                // No look may remove the window frame, full screen included.
                EXPECT_FALSE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
                EXPECT_EQ(find("pRibbon")->isHidden(), look != Look::Normal || !ribbon);
                EXPECT_TRUE(form->isVisible());
            }
        }
}

// Checks that the start button text is padded with spaces to a width set by the theme font. It
// also checks that the wildcard hint labels follow the escape character.
TEST_F(ScanConfigTest, StartTextsAndWildcardHints)
{
    TThemeValues& theme = ThemeValues();
    // The global theme font is saved here and restored after the start checks, so later tests see
    // it unchanged.
    const TThemeFont saved = theme.StartFont;
    theme.StartFont = TThemeFont{QStringLiteral("DejaVu Sans"), 0, 20, fsBold, kKeepFontColour};
    form->SetStartButtonTexts();
    QFont font = find("pbImages")->font();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPointSize(20);
    font.setBold(true);
    // The expected padding is 30 pixels divided by the width of one space in that font; a 6-pixel
    // space gives 5 spaces.
    const int space = QFontMetrics(font).horizontalAdvance(QLatin1Char(' '));
    ASSERT_GT(space, 0);
    EXPECT_EQ(button("bStart")->text(), QString(30 / space, QLatin1Char(' ')));
    // The tooltip ends with the F4 key in brackets after two spaces.
    EXPECT_TRUE(button("bStart")->toolTip().endsWith(QLatin1String("  [F4]")));
    theme.StartFont = saved;

    auto* escape = find<TLabeledEdit>("leJockerEscape");
    // Both a backslash and # are tried as the escape. The property hint must end with the escape
    // after a colon and a space, followed by a closing " )".
    for (const char* e : {"\\", "#"}) {
        escape->setText(QLatin1String(e));
        form->SetWildcardHints();
        // The expected label texts come from WildcardHints with only the escape given.
        const TWildcardHints hints = WildcardHints(QString(), QString(), QLatin1String(e));
        EXPECT_EQ(find<QLabel>("lFiltPropertiesWildcards")->text(), hints.Properties);
        EXPECT_TRUE(hints.Properties.endsWith(QLatin1String(": ") + QLatin1String(e) + QLatin1String(" )")));
        for (const char* name : {"lFiltImageWildcards", "lFiltVideoWildcards", "lFiltAudioWildcards"})
            EXPECT_EQ(find<QLabel>(QLatin1String(name))->text(), hints.Media) << name;
    }
}

// Checks the nine control list groups. Each collects the number of controls its spec names and
// draws 2-pixel separator lines between consecutive rows. Each line starts at the spec's left edge
// and spans the panel less its left and right margins.
TEST_F(ScanConfigTest, ControlListsCollectTheirPanelsAndDrawLinesBetweenRows)
{
    showForm();
    ControlLists* lists = form->CtrlLists.get();
    ASSERT_NE(lists, nullptr);
    const std::vector<ControlListGroup>& groups = lists->Groups();
    ASSERT_EQ(groups.size(), 9u);
    // Expected line counts per group, in order; groups 1 and 5 draw none.
    const int lines[] = {5, 0, 10, 11, 9, 0, 7, 11, 9};
    for (size_t i = 0; i < groups.size(); ++i) {
        const ControlListGroup& group = groups[i];
        SCOPED_TRACE(group.Spec->Panel);
        EXPECT_EQ(group.Controls.size(), group.Spec->Count);
        ASSERT_EQ(group.Lines.size(), lines[i]);
        for (qsizetype l = 0; l < group.Lines.size(); ++l) {
            const QRect line = group.Lines[l]->geometry();
            EXPECT_EQ(line.left(), group.Spec->Left);
            EXPECT_EQ(line.width(), group.Panel->width() - group.Spec->Left - group.Spec->RightMargin);
            EXPECT_EQ(line.height(), 2);
            // Each line lies between its row and the next.
            EXPECT_GT(line.top(), group.Controls[l]->y());
            // Line l lies strictly between control l and control l+1, so a group needs more
            // controls than lines.
            EXPECT_LT(line.bottom(), group.Controls[l + 1]->y());
        }
    }
    // Group 0 starts at the file name criterion, and group 5 starts at the file name wildcards
    // filter.
    EXPECT_EQ(groups[0].Controls.front()->objectName(), QStringLiteral("cbCritFileName"));
    EXPECT_EQ(groups[5].Controls.front()->objectName(), QStringLiteral("tsFilenameWildcards"));

    // At a scale of 1.5 the first line moves up by the offset's third and the width shrinks.
    ControlLists scaled(form.get(), 1.5);
    for (const size_t i : {size_t(0), size_t(2), size_t(7)}) {
        const ControlListGroup& group = scaled.Groups()[i];
        const QWidget* first = group.Panel->findChild<QWidget*>(QLatin1String(group.Spec->FirstBox));
        ASSERT_EQ(group.Lines.size(), lines[i]);
        EXPECT_EQ(group.Lines.front()->geometry(),
                  QRect(group.Spec->Left, first->y() + int(group.Spec->Offset / 1.5),
                        int((group.Panel->width() - group.Spec->Left - group.Spec->RightMargin) / 1.5), 2));
        EXPECT_EQ(group.Lines.back()->y() - group.Lines.front()->y(), (lines[i] - 1) * group.Spec->Step);
    }

    // The colour is given as 0x00BBGGRR, so 0x00336699 becomes red 0x99, green 0x66 and blue 0x33.
    lists->SetSeparatorLinesColour(0x00336699);
    EXPECT_EQ(groups[2].Lines.front()->BrushColor(), QColor(0x99, 0x66, 0x33));
}

// Checks that the totals count only pages visible in the current mode, while a single page can
// still be counted directly. It also checks that unchecking a page runs the same handlers as
// unchecking each box.
TEST_F(ScanConfigTest, CountingSeesOnlyVisiblePagesAndUnselectingFiresTheHandlers)
{
    ControlLists* lists = form->CtrlLists.get();
    button("cbCritAllFilesCRC")->setChecked(true);
    for (const char* name : {"tsFilenameWildcards", "tsMinMaxFileSize"})
        button(QLatin1String(name))->setChecked(true);
    mode(0);
    // A single page is counted even when mode 0 hides it: the image criteria page still reports
    // 11.
    EXPECT_EQ(lists->CountCheckedOnPage(find("tsCritImage")), 11);
    // In mode 0 the criteria total is 6 + 1, and the filters total is 2, the wildcard and size
    // boxes set above.
    EXPECT_EQ(lists->CountCheckedCriteria(), 6 + 1);
    EXPECT_EQ(lists->CountCheckedFilters(), 2);
    mode(1);
    // Mode 1 adds the image, video and audio pages: 6 + 11 + 12 + 10 = 39 criteria and 2 + 8 + 12
    // + 10 = 32 filters.
    EXPECT_EQ(lists->CountCheckedCriteria(), 6 + 11 + 12 + 10);
    EXPECT_EQ(lists->CountCheckedFilters(), 2 + 8 + 12 + 10);
    EXPECT_EQ(lists->CountCheckedOnPage(find("tsMode")), 0);
    // A null page counts as zero.
    EXPECT_EQ(lists->CountCheckedOnPage(nullptr), 0);

    // Unchecking the video page also disables the FPS edit, which shows the row handlers ran;
    // checking the page again enables it.
    lists->SetAllOnPage(find("tsCritVideo"), false);
    EXPECT_EQ(lists->CountCheckedOnPage(find("tsCritVideo")), 0);
    EXPECT_FALSE(find("eCritVideoFPS")->isEnabled());
    lists->SetAllOnPage(find("tsCritVideo"), true);
    EXPECT_TRUE(find("eCritVideoFPS")->isEnabled());

    const char* inversions[] = {"cbFilenameWildcardsInv", "cbPathWildcardsInv", "cbMinMaxFileDateInv",
                                "cbMinMaxFileSizeInv"};
    // Only the path inversion is on before the page is cleared. Afterwards it is still the only
    // one on, so SetAllOnPage leaves inversion boxes as they were.
    button("cbPathWildcardsInv")->setChecked(true);
    lists->SetAllOnPage(find("tsFiltProperties"), false);
    EXPECT_EQ(lists->CountCheckedOnPage(find("tsFiltProperties")), 0);
    for (const char* name : inversions)
        EXPECT_EQ(button(QLatin1String(name))->isChecked(), QLatin1String(name) == QLatin1String("cbPathWildcardsInv"))
            << name;

    // Every button's state, checkable or not, is recorded before and after, in findChildren order.
    QStringList before;
    for (const QAbstractButton* b : form->findChildren<QAbstractButton*>())
        before << b->objectName() + QString::number(b->isChecked());
    // The mode page holds no criteria or filters, so clearing it changes nothing.
    lists->SetAllOnPage(find("tsMode"), false);
    QStringList after;
    for (const QAbstractButton* b : form->findChildren<QAbstractButton*>())
        after << b->objectName() + QString::number(b->isChecked());
    EXPECT_EQ(after, before);
}

} // namespace


// Sets a few controls by hand and checks the values BuildScanCriteria reads through
// TFormCriteriaControls.
TEST_F(ScanConfigTest, CriteriaAreReadFromTheFormsOwnControls)
{
    button("cbCritFileSize")->setChecked(true);
    find<QSpinBox>("udCritFileSize")->setValue(5);
    // Unit index 3 with a value of 5 gives 5242880, which is 5 × 1048576.
    find<QComboBox>("cmbCritFileSize")->setCurrentIndex(3);
    button("cbFiltVideoFPS")->setChecked(true);
    // 29.97 becomes 29970, the frame rate times 1000.
    find<QLineEdit>("eFiltVideoFPS")->setText("29.97");
    // The day one after the start of the epoch reads as 86400, the number of seconds in a day.
    find<QDateTimeEdit>("dtpFiltImageMetadataDay")->setDateTime(QDateTime(QDate(1970, 1, 2), QTime(0, 0)));

    TScanCriteria criteria;
    BuildScanCriteria(TFormCriteriaControls(*form), criteria);
    EXPECT_TRUE(criteria.CritFileSize.bActive);
    EXPECT_EQ(criteria.CritFileSize.Value, 5242880);
    EXPECT_EQ(criteria.FiltVideoFPS.Value, 29970);
    EXPECT_TRUE(criteria.FiltVideoFPS.bActive);
    EXPECT_EQ(criteria.FiltImageMetadataDay.Value, 86400u);
}

// Checks that bStartClick passes a time guard before the cache check. With the tick source held, a
// click within 1499 ticks of the last accepted one is dropped silently, and one 1500 or more ticks
// later is accepted.
TEST_F(ScanConfigTest, TheStartButtonGoesThroughTheGuardAndTheCacheCheck)
{
    // Without a cache database every click that passes the guard is refused
    // with the cache's message, and a refused one still holds the next back.
    qsizetype refused = 0;
    SetMsgDlgExecHook([&refused](TfMsgDlg& dialog) {
        refused += dialog.Message()->text() == GetMessageText(10137, {QStringLiteral("Zentrovo")});
        return int32_t(mrOk);
    });
    uint64_t now = 100000;
    SetScanTickSource([&now] { return now; });
    auto* start = button("bStart");
    const struct {
        uint64_t after;
        bool passes;
    } clicks[] = {{0, true}, {1499, false}, {1, true}, {1499, false}};
    for (const auto& click : clicks) {
        now += click.after;
        refused = 0;
        form->bStartClick(start);
        EXPECT_EQ(refused, click.passes ? 1 : 0) << now;
    }
    // Escape held lets a click through at once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &press);
    refused = 0;
    form->bStartClick(start);
    EXPECT_EQ(refused, 1);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &release);
    refused = 0;
    form->bStartClick(start);
    EXPECT_EQ(refused, 0);
    // The tick source and the message hook are reset so later tests use the defaults.
    SetScanTickSource({});
    SetMsgDlgExecHook(nullptr);
}
