#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QWidget;

// The current theme: its name, whether it brings a visual style, and the
// fonts loaded privately from the themes' font folder. One per process, made
// by the main window.
struct TTheme {
    QString Name;
    bool HasVclStyle = false;
    // Full paths of the loaded font files; none before InitThemeFonts.
    std::optional<QStringList> Fonts;
    // The font database's ids of Fonts, in the same order.
    QList<int> FontIds;
};

// The theme every window uses; null before the main window makes one.
TTheme* CurrentTheme();
void SetCurrentTheme(TTheme* theme);

// The start-up, which knows the program's locations and packages, tells the
// look where the themes root lies (working folder/Exe/<version>/Themes) and
// how a package is unpacked (the program's key and password, command "x"):
// the hook answers 0 when the archive was unpacked into the folder.
using TPackageInstaller = std::function<int32_t(const QString& archive, const QString& destination)>;
void SetThemesRoot(const QString& root);
void SetThemePackageInstaller(TPackageInstaller installer);

QString ThemesRoot();
QString ThemeFolder(const TTheme& theme);
QString VclStylesFolder();
QString ThemeFontsFolder();

// The themes under the root: folders only, sorted, without "__VclStyles" and
// "__Fonts" (exact case: "__fonts" is a theme).
QStringList ListThemes(const QString& root);
// The theme a stored name stands for: `name` when it is one of the root's
// themes, else `defaultName`, with one log line. A name is never a path:
// "", "..", "/" or "a/b" name no theme.
QString KnownThemeName(const QString& root, const QString& name, const QString& defaultName);
// The index of the first item equal to `name` (exact case), or -1.
int32_t FindThemeIndex(const QStringList& items, const QString& name);

// The themes step of the main window: fills the list with ListThemes of the
// root and selects `currentName`, or the first theme when it is not there.
void Init(TTheme& theme, QComboBox* list, const QString& currentName);
// Selects the first item equal to `name` and answers its index; -1 leaves
// the selection as it was.
int32_t SelectThemeItem(QComboBox* list, const QString& name);

// Unpacks "ProgressCell.lib" of the folder when its animation is not there
// yet (no Anim/000.png nor Anim/000.pngx): 1 when that unpacking failed, 0
// otherwise.
int32_t InstallProgressCellLib(const QString& progressCellFolder);

// Makes the named style active: a style sheet (.qss) of the styles folder
// over Fusion, registered under the file's name without extension on its
// first use; an empty name returns to the system's look (an empty sheet).
// Failures are logged ("Missing VCL Style: " and the name) and leave the
// active style as it was.
void LoadStyle(const QString& styleFileName);
// The registered style names, the system's first; and the active one.
QStringList RegisteredStyleNames();
QString ActiveStyleName();

// Private fonts: every regular file of the fonts folder is offered to the
// application's font database; the loaded ones stay listed in Fonts, the
// others are logged with the reason when it is known.
void InitThemeFonts(TTheme& theme);
void AddFonts(TTheme& theme);
void RemoveThemeFonts(TTheme& theme);
void DoneThemeFonts(TTheme& theme);

// Loads the named theme: its settings into ThemeValues(), its pictures into
// the theme lists and into the controls of `form` found by name (form may be
// null), then its visual style. A missing Theme.ini gives every default.
void LoadTheme(TTheme& theme, const QString& name, QWidget* form);
