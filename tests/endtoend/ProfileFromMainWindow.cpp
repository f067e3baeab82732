/*
 * Drives the real main window and its profiles window in this process to store an identical-files
 * profile, then writes the registry store where the program reads it. A registry store over the
 * config folder is made global for the call, and defaults are loaded with the network features
 * off. Only the location view and default configuration creation steps are installed, and every
 * message box is answered OK with its text kept. The window is destroyed before the profile is
 * looked up and the store saved, and hooks and the global store are cleared on every path.
 */
#include "ProfileFromMainWindow.h"

#include "model/ScanGroupCriteria.h"
#include "platform/Locations.h"
#include "platform/RegistryStore.h"
#include "settings/Profiles.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/Main.h"
#include "ui/main/profiles/MainProfiles.h"
#include "ui/main/lifecycle/MainCreateHooks.h"
#include "ui/main/config/MainDefaultConfiguration.h"
#include "ui/main/folders/MainLocationWindow.h"
#include "ui/main/profiles/ProfilesWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <memory>

namespace endtoend {

bool SaveIdenticalFilesProfile(const QString& name, const QStringList& folders, QString& why)
{
    platform::RegistryStore store(platform::configDir() + QStringLiteral("/registry.json"));
    // The store lives on this stack frame, so the global pointer is set back to null at the end,
    // before the store is destroyed.
    platform::RegistryStore::setGlobalForTests(&store);
    zt::test::LogCapture log;
    SetDefaultSettings(true);
    // Nothing here may reach the machine's network.
    Settings.ScanOnStart.store(0);
    Settings.EnumNetEnabled.store(0);
    Settings.EnumIpScanEnabled.store(0);
    // Clearing first drops any step left by an earlier test, so the window gets only the two set
    // below.
    MainCreateHooks() = {};
    MainCreateHooks().LocationView = [](TfMain& form) { return MakeMainLocationView(form); };
    MainCreateHooks().DefaultConfiguration = [](TfMain& form) { DefaultConfiguration(form); };
    // Nobody answers here either: what a window would ask is taken as OK.
    QStringList shown;
    // The texts explain a missing profile in `why` when nothing else went wrong.
    SetMsgDlgExecHook([&shown](TfMsgDlg& dialog) {
        shown << dialog.Message()->text();
        return int32_t(mrOk);
    });
    {
        auto form = std::make_unique<TfMain>(TMainStartOptions{});
        form->SetScanMode(smIdentical);
        if (form->Profiles().ProfileFolders == nullptr) {
            why = QStringLiteral("the main window has no folder tree");
        } else {
            QList<TProfileFolder> ticked;
            for (const QString& folder : folders)
                ticked.append({folder, true});
            form->Profiles().ProfileFolders->UncheckAll();
            // The count ticked is compared with the count asked: with two folders given and one
            // unknown to the tree, 1 != 2 and the call fails.
            if (form->Profiles().ProfileFolders->CheckPaths(ticked) != ticked.size())
                why = QStringLiteral("the folder tree did not tick ") + folders.join(u',');
        }
        // Only a result of 0 goes on to fill the profiles window; any other leaves `why` empty,
        // and the profile check below then reports the failure.
        if (why.isEmpty() && form->Profiles().ShowProfilesDialog() == 0) {
            TfProfiles* window = ProfilesDialog();
            window->findChild<QComboBox*>(QStringLiteral("cbxProfiles"))->setEditText(name);
            // Ticked so that the new profile keeps the folders ticked above.
            window->findChild<QCheckBox*>(QStringLiteral("cbLoadDirs"))->setChecked(true);
            window->bCreateNewProfileClick();
            CloseProfilesDialog();
        }
        // The window goes before the profile check, so anything it writes as it closes is in place
        // first.
        form.reset();
    }
    if (why.isEmpty() && !ProfileExists(name))
        why = QStringLiteral("the profiles window stored no profile: ") + shown.join(u'|');
    store.save();
    SetMsgDlgExecHook(nullptr);
    MainCreateHooks() = {};
    platform::RegistryStore::setGlobalForTests(nullptr);
    return why.isEmpty();
}

} // namespace endtoend
