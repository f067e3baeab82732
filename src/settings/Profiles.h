#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>

class Registry;

// Scan profiles: named snapshots of the main window's scan configuration,
// one sub-key of "Profiles" each, below the program key. The store reaches
// the main window and its folder tree only through the two interfaces
// below, so that it runs and is tested without a display. Main thread only.

// One folder to scan as a profile keeps it.
struct TProfileFolder {
    QString Path;
    bool WithSubfolders = false;

    bool operator==(const TProfileFolder&) const = default;
};

// What the profiles ask of the folder tree.
class TProfileFolders {
public:
    virtual ~TProfileFolders() = default;
    // The checked folders, in the tree's order.
    virtual QList<TProfileFolder> GetCheckedPaths() const = 0;
    virtual void UncheckAll() = 0;
    // Checks the folders the tree holds and skips the others; answers how
    // many were checked.
    virtual int32_t CheckPaths(const QList<TProfileFolder>& folders) = 0;
};

// One stored option control: a 32-bit number or a text, under the
// control's name.
struct TControlValue {
    QString Name;
    std::variant<int32_t, QString> Value;
};

// What the profiles ask of the main window.
class TProfileHost {
public:
    virtual ~TProfileHost() = default;
    // 0 identical files, 1 similar media, 2 sort media.
    virtual int32_t GetScanMode() const = 0;
    virtual void SetScanMode(int32_t mode) = 0;
    // The kind buttons "sbImages", "sbVideos" and "sbAudios".
    virtual bool KindButtonDown(const QString& name) const = 0;
    virtual void SetKindButtonDown(const QString& name, bool down) = 0;
    virtual int32_t SensibilityLevel() const = 0;
    // Leaves the slider where it is for a level it does not have.
    virtual void SetSensibilityLevel(int32_t level) = 0;
    virtual bool DisplayGroupsWith1Item() const = 0;
    virtual void SetDisplayGroupsWith1Item(bool display) = 0;
    // Null while there is no folder tree.
    virtual TProfileFolders* ProfileFolders() = 0;
    // The option controls of the criteria and filters pages, read in full
    // before anything is written, so that a failing read stores nothing.
    virtual QList<TControlValue> OptionControlValues() const = 0;
    // Sets the option controls from an open key; throws on a value that is
    // missing or of another kind.
    virtual void LoadOptionControls(const Registry& key) = 0;
    virtual void RefreshScanConfigPanels() = 0;
};

// Names: the registry's limit on one key name, and the text that would make
// a menu caption's shortcut ambiguous.
inline constexpr qsizetype kMaxProfileNameLength = 255;
// False for a name that is empty or blank, holds "\" (a nested key),
// a control character or "[Ctrl+", or is longer than 255 characters.
bool IsValidProfileName(const QString& name);

// "Profiles" below the program key, and one profile's key below it.
QString ProfilesKey();
QString ProfileKey(const QString& name);

// The stored profile names, sorted without regard to case. Makes the
// "Profiles" key when it is missing.
QStringList GetProfileNames();
// The first of the sorted names; empty when no profile is stored.
QString GetFirstProfileName();
// The stored default name (empty when missing). With `check`, the first
// profile instead when no stored profile bears that name (without case).
QString GetDefaultProfileName(bool check);
void SetDefaultProfileName(const QString& name);
// Names compare without case, like the keys that hold them.
bool ProfileExists(const QString& name);

// Stores the current configuration under `name`; an invalid name stores
// nothing. The values are all gathered before the first write. With
// `loadDirs` set, LoadDirs is written too (0 or 1). With `fromScratch`,
// values the profile held before and that are not written now are removed
// in the same save.
void SaveProfile(TProfileHost& host, const QString& name, int32_t loadDirs = -1, bool fromScratch = false);
// Applies the profile: 0 done, 1 failed (no such profile, or one that lacks
// a value), 2 damaged: a value of another type than it must have (what was
// applied before the failure stays). A profile that is not stored fails without creating
// anything. The host's panels are refreshed in every case.
int32_t LoadProfile(TProfileHost& host, const QString& name);
// Stores the current configuration under `newName` in place of `oldName`
// (the profile selected before): the new one is saved first, and only then
// is the old key removed, when it is another key. Under the same name
// (without case) the profile is rewritten from scratch in one save. With
// `makeDefault`, the new name becomes the default. A failing save throws
// and leaves every stored profile as it was.
void UpdateProfile(TProfileHost& host, const QString& oldName, const QString& newName, bool loadDirs,
                   bool makeDefault);
// True when the key could not be deleted, also for an invalid name.
bool DeleteProfileKey(const QString& name);
// With no profile stored: the current configuration as "Profile 0",
// LoadDirs 0, made the default.
void CreateFirstProfile(TProfileHost& host);
// Reads LoadDirs; throws RegistryError when the profile or the value is
// missing or of another kind.
bool ReadProfileLoadDirs(const QString& name);
void WriteProfileLoadDirs(const QString& name, bool loadDirs);

// LoadPathsList: one line per folder, ">" (with sub-folders) or "|", the
// path and CR LF.
QString ProfilePathsText(const QList<TProfileFolder>& folders);
QList<TProfileFolder> ProfilePathsFromText(const QString& text);
bool IsWithSubfoldersLine(const QString& line);

// The profiles menu: the captions of the sorted names, the first ten with
// "   [Ctrl+d]".
QStringList ProfileMenuCaptions(const QStringList& names);
// The name a caption stands for: the text before "[Ctrl+", less trailing
// blanks and control characters; the whole caption without one.
QString ProfileNameFromCaption(const QString& caption);
// The index of the first caption that stands for `name` (without case),
// or -1.
int32_t FindProfileCaption(const QStringList& captions, const QString& name);
