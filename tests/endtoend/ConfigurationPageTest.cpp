// The configuration page as a user meets it in the real main window: its
// shortcuts wherever the focus is, and what the window keeps from one run to
// the next.

#include "ProgramServicesInProcess.h"
#include "engine/ScanClock.h"
#include "foundation/widgets/LabeledEdit.h"
#include "platform/Registry.h"
#include "settings/ProgramKey.h"
#include "settings/Profiles.h"
#include "support/MainMaintenanceStandIn.h"
#include "ui/look/TreeExView.h"
#include "ui/main/Main.h"
#include "ui/main/profiles/MainControlsSettings.h"
#include "ui/main/profiles/MainProfiles.h"
#include "ui/main/scans/MainScanStartScans.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace endtoend {
namespace {

int32_t storedProfileMode(const QString& profile)
{
    Registry registry(Registry::Access::Read);
    if (!registry.openKey(ProgramSubKey(QStringLiteral("Profiles\\") + profile), false))
        return -1;
    return registry.readInt32(QStringLiteral("ScanMode"));
}

QWidget* profilesWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("fProfiles") && window->isVisible())
            return window;
    return nullptr;
}

class ConfigurationPage : public ::testing::Test {
protected:
    ConfigurationPage()
        : services(ProgramServicesInProcess::AnswerYesWhereOffered,
                   [](TMainCreateHooks& hooks) { hooks.RegistryLoadStep2 = [](TfMain& f) { RegistryLoadStep2(f); }; })
    {
    }

    void TearDown() override
    {
        form.reset();
        SetScanTickSource({});
    }

    void Open()
    {
        form = std::make_unique<TfMain>(TMainStartOptions{});
        form->resize(1280, 720);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        Settle();
    }

    // Closes the window as the user does (its question answered Yes), then
    // opens it again as the next start of the program does.
    void Restart()
    {
        ASSERT_TRUE(form->close());
        form.reset();
        Open();
    }

    // A frame added or taken away hides the window and shows it anew, and
    // the application forgets that it was active. A window manager hands
    // the focus back when it maps the window; the display of the tests has
    // none and still counts the window as focused, so the focus goes to
    // another window and back, as a click away and back would take it.
    void GiveFocusBack()
    {
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&elsewhere] { return elsewhere.isActiveWindow(); }));
        elsewhere.hide();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->isActiveWindow(); }));
    }

    template <typename T = QWidget>
    T* Find(const char* name) const
    {
        T* found = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void ShowConfigPage(const char* page)
    {
        Find<QTabWidget>("pcMain")->setCurrentWidget(Find("tsScanConfig"));
        Find<QTabWidget>("pcConfig")->setCurrentWidget(Find(page));
    }

    ProgramServicesInProcess services;
    QStringList& shown = services.Shown();
    std::unique_ptr<TfMain> form;
};

// Every key of the configuration page acts whether the focus is in the
// folder tree, in an edit or on a button, however the key arrives.
TEST_F(ConfigurationPage, EveryShortcutActsWhereverTheFocusIs)
{
    Open();
    auto owned = std::make_unique<TMainMaintenanceStandIn>();
    TMainMaintenanceStandIn& maintenance = *owned;
    form->SetMaintenance(std::move(owned));
    Find<QAbstractButton>("cbNoSoundEffects")->setChecked(true);
    // No folder ticked: a start says so and searches nothing.
    form->Profiles().ProfileFolders->UncheckAll();
    // Far enough apart for the start guard.
    SetScanTickSource([tick = uint64_t(0)]() mutable { return tick += 2000; });
    // Made as the profiles window's Create button makes them, with their
    // choice of folders; an update (Profiles().SaveProfile) keeps a stored
    // profile's choice and so cannot make a new one.
    for (int i = 0; i < 10; ++i)
        SaveProfile(form->Profiles().ProfileHost(), QStringLiteral("P%1").arg(i), 0);
    form->Profiles().FillProfilesMenu();
    ASSERT_NE(form->Profiles().GetProfileItem(9), nullptr);
    auto* files = Find<QTableWidget>("sgFiles");

    // What each key does, and how to see that it did it.
    struct Key {
        QString name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> before;
        // Waited for: a start tells what it found once its identification
        // has run on its threads.
        std::function<bool()> done;
    };
    std::vector<Key> keys;
    for (int digit = 0; digit <= 9; ++digit) {
        const QString profile = QStringLiteral("P%1").arg(digit);
        keys.push_back({QStringLiteral("Ctrl+") + QString::number(digit), Qt::Key(Qt::Key_0 + digit),
                        Qt::ControlModifier,
                        [this, digit] { form->Profiles().ApplyProfile(QStringLiteral("P%1").arg((digit + 1) % 10)); },
                        [this, profile] { return form->Profiles().GetCheckedProfileName() == profile; }});
    }
    keys.push_back({QStringLiteral("Ctrl+P"), Qt::Key_P, Qt::ControlModifier, [] {},
                    [] {
                        QWidget* window = profilesWindow();
                        if (window == nullptr)
                            return false;
                        window->close();
                        Settle(50);
                        return true;
                    }});
    int32_t savedMode = 0;
    keys.push_back({QStringLiteral("Ctrl+U"), Qt::Key_U, Qt::ControlModifier,
                    [this, &savedMode] {
                        form->Profiles().ApplyProfile(QStringLiteral("P3"));
                        savedMode = storedProfileMode(QStringLiteral("P3")) == 2 ? 1 : 2;
                        form->SetScanMode(savedMode);
                        form->RefreshScanConfigPanels();
                    },
                    [&savedMode] { return storedProfileMode(QStringLiteral("P3")) == savedMode; }});
    keys.push_back({QStringLiteral("Ctrl+Delete"), Qt::Key_Delete, Qt::ControlModifier,
                    [&maintenance] { maintenance.Calls.clear(); },
                    [&maintenance] { return maintenance.Calls.contains(QStringLiteral("ExcludedFilesClearAll")); }});
    qsizetype shownBefore = 0;
    for (const auto& [name, key] : {std::pair{"F3", Qt::Key_F3}, std::pair{"F4", Qt::Key_F4}})
        keys.push_back({QLatin1String(name), key, Qt::NoModifier, [this, &shownBefore] { shownBefore = shown.size(); },
                        [this, &shownBefore] {
                            // Once no identification is left, one start has
                            // said that nothing is ticked, and only one.
                            return form->Scans()->List().Forms.empty() && shown.size() == shownBefore + 1;
                        }});
    keys.push_back({QStringLiteral("F5"), Qt::Key_F5, Qt::NoModifier, [files] { files->setRowCount(4); },
                    [files] { return files->rowCount() == 1; }});
    keys.push_back({QStringLiteral("F11"), Qt::Key_F11, Qt::NoModifier, [] {},
                    [this] {
                        const bool maximized = form->windowState().testFlag(Qt::WindowMaximized);
                        // Back to the normal window for the next key.
                        while (form->windowState() != Qt::WindowNoState)
                            form->ToggleFullScreen();
                        Settle(50);
                        GiveFocusBack();
                        return maximized;
                    }});

    // Where the focus is: the folder tree, the file names' edit of the
    // filters page, the mode page's Start button.
    const struct {
        const char* name;
        const char* page;
        std::function<QWidget*()> widget;
    } targets[] = {
        {"folder tree", "tsMode", [this] { return static_cast<QWidget*>(form->findChild<TTreeExView*>()); }},
        {"edit", "tsFilters",
         [this]() -> QWidget* {
             // The file names' field, on the page that every search mode keeps.
             Find<QTabWidget>("pcFilters")->setCurrentWidget(Find("tsFiltProperties"));
             return Find<QComboBox>("cobFilenameWildcards")->lineEdit();
         }},
        {"button", "tsMode", [this] { return Find("bStart"); }},
    };
    // How the key arrives: through the window as the desktop hands it, with
    // Ctrl let go before the key (as xdotool and quick fingers do), or
    // handed to the focused control alone.
    enum class Way { Window, CtrlLetGoFirst, Control };
    const std::pair<Way, const char*> ways[] = {
        {Way::Window, "through the window"},
        {Way::CtrlLetGoFirst, "Ctrl let go first"},
        {Way::Control, "handed to the control"},
    };
    for (const auto& target : targets) {
        for (const auto& [way, wayName] : ways) {
            for (const Key& key : keys) {
                SCOPED_TRACE(key.name.toStdString() + " in the " + target.name + ", " + wayName);
                ShowConfigPage(target.page);
                QWidget* focus = target.widget();
                ASSERT_NE(focus, nullptr);
                form->activateWindow();
                // What a control's focus needs: the window active for the
                // application, not only for the display.
                ASSERT_TRUE(QTest::qWaitFor([this] { return form->isActiveWindow(); }));
                focus->setFocus();
                ASSERT_TRUE(focus->hasFocus());
                key.before();
                QWindow* window = form->windowHandle();
                switch (way) {
                case Way::Window:
                    QTest::keyClick(window, key.key, key.modifiers);
                    break;
                case Way::CtrlLetGoFirst:
                    if (key.modifiers.testFlag(Qt::ControlModifier)) {
                        QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
                        QTest::keyPress(window, key.key, Qt::ControlModifier);
                        QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
                        QTest::keyRelease(window, key.key, Qt::NoModifier);
                    } else {
                        QTest::keyClick(window, key.key, key.modifiers);
                    }
                    break;
                case Way::Control:
                    QTest::keyClick(focus, key.key, key.modifiers);
                    break;
                }
                EXPECT_TRUE(QTest::qWaitFor(key.done));
            }
        }
    }
}

// The options of the settings pages, the expert page shown and a maximised
// window come back as they were left; the search mode comes from the
// default profile, so a change of mode lasts once that profile is updated.
TEST_F(ConfigurationPage, WhatTheUserLeftComesBackAfterARestart)
{
    Open();
    // Every check box the window keeps, each turned from its start.
    const char* const checks[] = {
        "cbCompareDurationVideo", "cbCompareDurationAudio", "cbCloudCheckVolumeName", "cbShowHint",
        "cbNoSoundEffects", "cbShowCellHint", "cbRibbonVisible", "cbKeepSystemAwake", "cbAutoHideEmptyGroups",
        "cbCheckNewVersion", "cbScanHiddenFolders", "cbScanHiddenFiles", "cbScanSystemFolders", "cbScanArchives",
        "cbFollowJunctionPoints", "cbLogLevel3", "cbSpeedVsAccuracyImgAlt", "cbProcessExcludedFiles", "cbShowExif",
        "cbCompareCodecByFamily", "cbShowHiddenShares", "cbAlsoDeleteEmptySystemDirs", "cbDuplFoldersFastMode",
        "cbConfimationQuit", "cbRegroupEmptyMetadata", "cbArchivesScanArchivesUnalterable", "cbArchivesLikeFolder",
        "cbShowParamsExpert", "cbDebugMode"};
    const std::pair<const char*, int> lists[] = {
        {"cbDateFormat", 1},          {"cmbMediaSimilarContentSearchMode", 1}, {"cbItemDateType", 0},
        {"cbConfirmRemoveDupl", 1},   {"cbConfirmRemoveAllDupl", 1},           {"cbConfirmRemoveSystemFiles", 1},
        {"cbConfirmMasterFileReplacement", 2}, {"cbConfirmMove2StorageFolder", 1}, {"cbImageMargin100Mode", 2},
        {"cmbVideoAnalysisMode", 1},  {"cbArchivesSizeMax", 3},                {"cbArchivesFileSizeMax", 1},
        {"cbAutoPurgeCacheFileSize", 2}, {"cbMaxThreads", 1}};
    const std::pair<const char*, const char*> edits[] = {
        {"leSleepModeThresholdDuration", "45"}, {"leCsvSeparator", ";"},        {"leJockerEscape", "|"},
        {"leImageMargin100Value", "7"},         {"leSelectionOpenMaxFiles", "9"}, {"leArchivesSizeMax", "250"},
        {"leArchivesFileSizeMax", "33"},        {"leAutoPurgeCacheFileSize", "12"},
        {"leAutoPurgeCacheFileDays", "60"}};
    const QString trash = services.Home() + QStringLiteral("/Kept aside");

    std::vector<bool> left;
    for (const char* name : checks) {
        auto* box = Find<QAbstractButton>(name);
        left.push_back(!box->isChecked());
        box->setChecked(left.back());
    }
    ASSERT_GT(Find<QComboBox>("cbMaxThreads")->count(), 1);
    for (const auto& [name, index] : lists)
        Find<QComboBox>(name)->setCurrentIndex(index);
    for (const auto& [name, text] : edits)
        Find<TLabeledEdit>(name)->setText(QLatin1String(text));
    Find<QLineEdit>("eTrash")->setText(trash);
    form->setWindowState(Qt::WindowMaximized);
    // A mode chosen and left without updating the default profile, which
    // holds the mode of the first start.
    const int32_t profileMode = form->GetScanMode();
    const int32_t chosenMode = profileMode == 2 ? 0 : 2;
    form->SetScanMode(chosenMode);
    form->RefreshScanConfigPanels();

    Restart();
    for (size_t i = 0; i < std::size(checks); ++i)
        EXPECT_EQ(Find<QAbstractButton>(checks[i])->isChecked(), left[i]) << checks[i];
    for (const auto& [name, index] : lists)
        EXPECT_EQ(Find<QComboBox>(name)->currentIndex(), index) << name;
    for (const auto& [name, text] : edits)
        EXPECT_EQ(Find<TLabeledEdit>(name)->text(), QLatin1String(text)) << name;
    EXPECT_EQ(Find<QLineEdit>("eTrash")->text(), trash);
    auto* pcParams = Find<QTabWidget>("pcParams");
    EXPECT_EQ(pcParams->isTabVisible(pcParams->indexOf(Find("tsParamsExpert"))),
              Find<QAbstractButton>("cbShowParamsExpert")->isChecked());
    EXPECT_TRUE(form->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(form->GetScanMode(), profileMode);

    // Ctrl+U keeps the mode in the default profile, which the next start loads.
    form->SetScanMode(chosenMode);
    form->RefreshScanConfigPanels();
    Find<QTabWidget>("pcMain")->setCurrentWidget(Find("tsScanConfig"));
    QTest::keyClick(form->windowHandle(), Qt::Key_U, Qt::ControlModifier);
    Find<QAbstractButton>("cbShowParamsExpert")->click();
    form->showNormal();
    Restart();
    EXPECT_EQ(form->GetScanMode(), chosenMode);
    pcParams = Find<QTabWidget>("pcParams");
    EXPECT_FALSE(pcParams->isTabVisible(pcParams->indexOf(Find("tsParamsExpert"))));
    EXPECT_FALSE(form->windowState().testFlag(Qt::WindowMaximized));
}

} // namespace
} // namespace endtoend
