/*
 * Holds the process-wide theme state (the current theme, the themes root, the package installer
 * and the registered style sheets) and loads a theme from its folder. LoadTheme reads Theme.ini
 * into the shared theme values, loads the theme's pictures and then applies the style the settings
 * name. LoadStyle reads a style sheet from the styles folder once, registers it under its base
 * name and applies it together with the themed style. Every file is read through readRegularFile
 * with a size cap, and fonts are added from their bytes. Every folder path is built on the root
 * set by SetThemesRoot.
 */
#include "ui/look/Themes.h"

#include "ui/look/ThemedStyle.h"

#include "foundation/IniFile.h"
#include "foundation/LibGenFolders.h"
#include "foundation/Logs.h"
#include "foundation/TextDecode.h"
#include "platform/FileFacts.h"
#include "platform/RegularFile.h"
#include "settings/StepLog.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemedStyle.h"
#include "ui/look/ThemesPictures.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMap>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Set only through SetCurrentTheme; nothing here allocates or frees it.
TTheme* gCurrentTheme = nullptr;
QString gThemesRoot;
TPackageInstaller gInstaller;

// Either kind of entry, a link counting by what it points to.
bool entryExists(const QString& path)
{
    platform::FileFacts facts;
    // A result of zero means the facts were read.
    return platform::readFileFacts(path, facts, true) == 0;
}

bool isRegularFile(const QString& path)
{
    platform::FileFacts facts;
    return platform::readFileFacts(path, facts, true) == 0 && facts.isRegular;
}

// This name is never a key in gStyles, so activating it looks up an empty sheet and clears the
// application's style sheet.
const QString kSystemStyle = QStringLiteral("Windows");
QMap<QString, QString> gStyles; // registered name -> style sheet
QString gActiveStyle = kSystemStyle;

// Theme.ini is small; anything larger than this is no settings file.
constexpr qsizetype kMaxThemeIniSize = 1 << 20;
// Far beyond any style sheet a theme ships.
constexpr qsizetype kMaxStyleSheetSize = 4 << 20;
// Far beyond the largest font collections.
constexpr qsizetype kMaxFontFileSize = 64 << 20;

QString readThemeIni(const QString& path)
{
    QByteArray bytes;
    QString problem;
    // A missing file gives empty text silently; a refused one is logged first. Either way the
    // settings fall back to their defaults.
    switch (platform::readRegularFile(path, kMaxThemeIniSize, bytes, problem)) {
    case platform::RegularFileRead::Read:
        return DecodeFileText(bytes, false);
    case platform::RegularFileRead::Missing:
        return {};
    case platform::RegularFileRead::Refused:
        break;
    }
    ZT_LOG(QStringLiteral("Theme settings unreadable, defaults used"), LOG_WARNING, path + QStringLiteral(" | ") + problem,
           -1);
    return {};
}

// A style sheet is text: bytes that are not UTF-8, hold a NUL or leave a
// brace open are no style sheet, whatever their name says.
bool isStyleSheetText(const QByteArray& bytes, QString& text)
{
    // The NUL check comes first, before any decoding.
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    text = decoder(bytes);
    if (decoder.hasError())
        return false;
    // Braces are counted through the whole text: "a{b}" passes, "}{" fails at the first brace, and
    // "{" fails at the end with its depth still 1.
    int depth = 0;
    for (QChar c : std::as_const(text)) {
        if (c == u'{')
            ++depth;
        else if (c == u'}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

void activateStyle(const QString& name)
{
    // Without a QApplication only the active name is recorded.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        UseThemedStyle();
        app->setStyleSheet(gStyles.value(name));
    }
    gActiveStyle = name;
}

} // namespace

TTheme* CurrentTheme()
{
    return gCurrentTheme;
}

void SetCurrentTheme(TTheme* theme)
{
    gCurrentTheme = theme;
}

void SetThemesRoot(const QString& root)
{
    gThemesRoot = root;
}

void SetThemePackageInstaller(TPackageInstaller installer)
{
    gInstaller = std::move(installer);
}

QString ThemesRoot()
{
    return gThemesRoot;
}

QString ThemeFolder(const TTheme& theme)
{
    return ThemesRoot() + QLatin1Char('/') + theme.Name;
}

QString VclStylesFolder()
{
    return ThemesRoot() + QStringLiteral("/__VclStyles");
}

QString ThemeFontsFolder()
{
    return ThemesRoot() + QStringLiteral("/__Fonts");
}

QStringList ListThemes(const QString& root)
{
    QStringList themes;
    if (root.isEmpty())
        return themes;
    QStringList folders;
    // Each subfolder's last path component is a theme name; the two reserved folders are left out
    // and the names are sorted.
    ListFolder(root, nullptr, &folders, 0, QStringLiteral("*.*"));
    for (const QString& path : std::as_const(folders)) {
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (name != QLatin1String("__VclStyles") && name != QLatin1String("__Fonts"))
            themes.append(name);
    }
    std::sort(themes.begin(), themes.end());
    return themes;
}

QString KnownThemeName(const QString& root, const QString& name, const QString& defaultName)
{
    const QStringList themes = ListThemes(root);
    // The match is exact and case-sensitive; a miss is logged and the default name is returned
    // unchecked.
    if (themes.contains(name))
        return name;
    ZT_LOG(QStringLiteral("Theme not found, the default theme is used"), LOG_WARNING,
           QStringLiteral("Theme=") + name + QStringLiteral(" | Themes dir: ") + root, -1);
    return defaultName;
}

int32_t FindThemeIndex(const QStringList& items, const QString& name)
{
    // Gives -1 when the name is absent.
    return int32_t(items.indexOf(name));
}

int32_t SelectThemeItem(QComboBox* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) == name) {
            list->setCurrentIndex(i);
            return i;
        }
    return -1;
}

void Init(TTheme& /*theme*/, QComboBox* list, const QString& currentName)
{
    TLogStep step(ZT_SOURCE_FILE, __LINE__, QStringLiteral("Init"));
    list->clear();
    list->addItems(ListThemes(ThemesRoot()));
    // A name that is not listed selects the first theme; an empty list stays without a selection.
    if (SelectThemeItem(list, currentName) < 0 && list->count() > 0)
        list->setCurrentIndex(0);
}

int32_t InstallProgressCellLib(const QString& progressCellFolder)
{
    QString folder = progressCellFolder;
    // Trailing slashes are stripped, so "x/" and "x" lead to the same package path.
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString package = folder + QStringLiteral("/ProgressCell.lib");
    // Returns 0 with nothing done when there is no package, or when it has been unpacked already,
    // which is shown by the first animation frame in either form.
    if (!entryExists(package))
        return 0;
    if (entryExists(folder + QStringLiteral("/Anim/000.png")) || entryExists(folder + QStringLiteral("/Anim/000.pngx")))
        return 0;
    // The unpacker opens the package by name and would wait on a FIFO for
    // good: it gets a regular file only (the test does not open it).
    if (!isRegularFile(package)) {
        ZT_LOG(QStringLiteral("ProgressCell.lib installation failed!"), LOG_ERROR,
               package + QStringLiteral(" | not a regular file"), -1);
        return 1;
    }
    // A missing installer counts as a failure.
    const int32_t result = gInstaller ? gInstaller(package, folder) : 1;
    if (result != 0) {
        ZT_LOG(QStringLiteral("ProgressCell.lib installation failed!"), LOG_ERROR, package, -1);
        return 1;
    }
    ZT_LOG(QStringLiteral("ProgressCell.lib installation succeed"), LOG_INIT, package, -1);
    return 0;
}

void LoadStyle(const QString& styleFileName)
{
    if (styleFileName.isEmpty()) {
        activateStyle(kSystemStyle);
        return;
    }
    const QString styleName = QFileInfo(styleFileName).completeBaseName();
    // A style that is already registered is applied again without rereading its file, so later
    // changes to that file are not picked up.
    if (styleName == kSystemStyle || gStyles.contains(styleName)) {
        activateStyle(styleName);
        return;
    }
    QString failure;
    QByteArray bytes;
    QString problem;
    QString sheet;
    // On either failure the error is logged and the active style stays as it was.
    if (platform::readRegularFile(VclStylesFolder() + QLatin1Char('/') + styleFileName, kMaxStyleSheetSize, bytes,
                                  problem) != platform::RegularFileRead::Read)
        failure = QStringLiteral("Cannot open the style file");
    else if (!isStyleSheetText(bytes, sheet))
        failure = QStringLiteral("Not a style sheet");
    if (!failure.isEmpty()) {
        ZT_LOG(failure, LOG_ERROR, QStringLiteral("Missing VCL Style: ") + styleFileName, -1);
        return;
    }
    // The key is the complete base name: "Dark.vsf" registers as "Dark".
    gStyles.insert(styleName, sheet);
    activateStyle(styleName);
}

QStringList RegisteredStyleNames()
{
    // The system style comes first, then the registered names in the QMap's sorted key order.
    return QStringList{kSystemStyle} + gStyles.keys();
}

QString ActiveStyleName()
{
    return gActiveStyle;
}

void InitThemeFonts(TTheme& theme)
{
    theme.Name.clear();
    theme.Fonts.reset();
    theme.FontIds.clear();
    AddFonts(theme);
}

void AddFonts(TTheme& theme)
{
    QStringList paths;
    ListFolder(ThemeFontsFolder(), &paths, nullptr, 0, QStringLiteral("*.*"));
    // Fonts is set to an empty list rather than reset, so after this call it always holds a list,
    // possibly empty.
    theme.Fonts = QStringList();
    theme.FontIds.clear();
    QString loaded, notLoaded;
    for (const QString& path : std::as_const(paths)) {
        // The font database opens a name with a blocking read of all it
        // gives: it gets the bytes of a regular file only.
        QByteArray bytes;
        QString problem;
        // An id of -1 means either the read failed, with a problem text, or the font database
        // refused the bytes, with an empty problem.
        const int id = platform::readRegularFile(path, kMaxFontFileSize, bytes, problem) ==
                platform::RegularFileRead::Read
            ? QFontDatabase::addApplicationFontFromData(bytes)
            : -1;
        if (id >= 0) {
            theme.Fonts->append(path);
            theme.FontIds.append(id);
            loaded += path + QStringLiteral("\r\n");
        } else {
            notLoaded += path + (problem.isEmpty() ? QString() : QStringLiteral(" | ") + problem) + QStringLiteral("\r\n");
        }
    }
    ZT_LOG(QStringLiteral("Loaded additional fonts"), LOG_INFO,
           QStringLiteral("Loaded:\r\n") + loaded + QStringLiteral("\r\nNot loaded:\r\n") + notLoaded, -1);
}

void RemoveThemeFonts(TTheme& theme)
{
    // Only the ids recorded by AddFonts are removed; fonts that failed to load have no id.
    for (int id : std::as_const(theme.FontIds))
        QFontDatabase::removeApplicationFont(id);
    theme.FontIds.clear();
    theme.Fonts.reset();
}

void DoneThemeFonts(TTheme& theme)
{
    RemoveThemeFonts(theme);
    theme.Name.clear();
}

void LoadTheme(TTheme& theme, const QString& name, QWidget* form)
{
    theme.Name = name;
    const QString folder = ThemeFolder(theme);
    // A missing or refused Theme.ini yields empty text, so every setting takes its default.
    const TIniFile ini(readThemeIni(folder + QStringLiteral("/Theme.ini")));
    const QString vclStyle = ReadThemeSettings(ini, ThemeValues());
    // An empty style name here makes LoadStyle below switch to the system style.
    theme.HasVclStyle = !vclStyle.isEmpty();
    LoadThemePictures(folder, ThemeValues(), form);
    // The style is applied last, once the theme values and pictures have been loaded.
    LoadStyle(vclStyle);
}
