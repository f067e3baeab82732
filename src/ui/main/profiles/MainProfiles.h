#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QAction;
class TControlsRegistry;
class TfMain;
class TProfileFolders;
class TProfileHost;

// The window's scan profiles: the load menu's items, the current profile
// (the one item that carries a check mark), loading and saving through the
// profiles' view of the window, and the profiles window. The main window
// owns it from its construction on (TfMain::Profiles).
class TMainProfiles {
public:
    explicit TMainProfiles(TfMain& form);
    ~TMainProfiles();

    // The folder tree as the profiles see it (not owned), set by whoever
    // makes the tree; the option controls a profile keeps.
    TProfileFolders* ProfileFolders = nullptr;
    std::unique_ptr<TControlsRegistry> ProfilesControls;
    // Set when the command line's profile could not be loaded, so that its
    // scan does not start.
    bool bProfileNotFound = false;
    // The profile named at the start exists but a value of it is damaged
    // (bProfileNotFound is set too: it cannot be searched either).
    bool bProfileDamaged = false;

    // The creation step: the option controls, the first profile, the menu,
    // then the command line's profile or the default one.
    void PrepareProfile();
    // The n-th item (from 0) of the profiles' load menu, or null.
    QAction* GetProfileItem(int32_t n) const;
    QAction* FindProfileItem(const QString& name) const;
    QAction* GetCheckedProfileItem() const;
    QString GetCheckedProfileName() const;
    // The menu rebuilt from the stored profiles; nothing is checked after.
    void FillProfilesMenu();
    // By name or by menu caption: 0 when applied (its item is checked),
    // else LoadProfile's failure.
    int32_t ApplyProfile(const QString& text);
    void SaveProfile(const QString& name);
    void UpdateCurrentProfile(bool ask);
    void ProfileItemClick(QAction* item);
    // 0 when the window was made and shown, 1 when one is open already.
    int32_t ShowProfilesDialog();
    // The profiles' view of the window, made at its first use.
    TProfileHost& ProfileHost();

private:
    TfMain& m_form;
    std::unique_ptr<TProfileHost> m_profileHost;
};
