#pragma once

#include <QString>

#include <cstdint>
#include <utility>

// The program's locations, computed in one place. Paths use "/" and carry no
// trailing separator. Nothing here creates a folder. The working folder, the
// registry key, the temporary folder and the storage folder are computed on
// their first call (on the main thread, during start-up) and kept for the run.
//
// The program's version as its package folders write it is
// ProgramVersionText() ("13.004", settings/ProgramKey.h); the language
// package and folder are GetLangLibPath() and GetLangDllDir()
// (settings/LangDefault.h); the folders the scan
// never enters are IsExcludedFolder's (engine/PrepareGroupPoolFolders.h).

// The folder of the running program: its packages and its install marker.
QString GetInstallDir();
// The working folder: the log, the cache database, caches, packages.
QString GetWorkingDir();
// The program's key below the current user's registry root.
QString GetRegistryKey();
// working folder/Temp, emptied at every start; with a name, that inside it.
QString GetTempDir(const QString& name = QString());
// working folder/Storage: offered as the default storage folder; never
// deleted by the start-up's clean-ups.
QString GetStorageDir();
// working folder/Cache; with a name ("THUMB", "THUMB/Image"), that inside it.
QString GetCacheDir(const QString& name = QString());

// The archive tool, `7zz` along the PATH; empty when it is not installed.
QString Get7zExePath();
// The file whose modification time tells when the program was installed.
QString GetInstallMarkerPath();

// The package archives beside the program, and the folders of this version
// that they unpack into.
QString GetMisc0LibPath();     // Misc0x32.lib: not shipped, libheif is the system's
QString GetMisc1LibPath();     // Misc1.lib -> GetMisc1Dir()
QString ThemesLibPath();       // Themes.lib -> ThemesFolder()
QString GetExtraLibArchivePath(); // Extra_x32.lib: not shipped, FFmpeg is the system's
QString GetMisc1Dir();         // working folder/Exe/13.004/Misc1
QString ThemesFolder();        // working folder/Exe/13.004/Themes
QString GetHeifDllFolder();    // working folder/Exe/13.004/Misc0/x32
QString GetExtraLibFolder();   // working folder/Exe/13.004/Extra/x32/w7+

// The diagnostics start file, /etc/ztv.ini below the system root
// (ZENTROVO_SYSROOT), and the name of the one section it may hold: the first
// six digits of the MD5 of the version and a salt, upper-case.
QString GetStartFilePath();
QString GetStartFileSection();

// The web: the service's base address (by the setting EAPIHH: 1 the first
// variant, anything else the second), and the site's pages with the page
// path of the language's texts and, with `withTag`, "?ot=ztv".
QString GetWebServiceBaseUrl();
QString GetWebSiteUrl(bool withPage, bool withTag);
QString GetHelpPageUrl(bool withTag);
QString GetHowToPageUrl(bool withTag);
// A video tutorial's address from its text: a page path of the web site
// ("/videos/…") joined to the site, a full address ("https://…") as it
// stands; empty for an empty text.
QString GetVideoPageUrl(const QString& address);

// The system's thumbnail cache: "Thumbnails cache location:" and the folder,
// then one line per sub-folder with its file count and their size in bytes;
// empty when the cache has no sub-folder.
QString ThumbCacheReport();

// {major, minor} of "13.004"; {0, 0} for a text that is no version.
std::pair<int32_t, int32_t> ParseVersion(const QString& version);

// A filter's mode: 0 off (whatever the negation), 1 on, 255 on and negated.
uint8_t CheckStateToMode(bool on, bool negate);

// The first `count` bytes of the file as text: FF FE starts UTF-16 LE (the
// mark kept as the first character, half the bytes as characters); other
// bytes are read as 8-bit text (a mark decides, else UTF-8 when valid, else
// Windows-1252). Throws ExceptionEx when the file cannot be opened or read.
QString ReadTextFileHead(const QString& path, int32_t count);
