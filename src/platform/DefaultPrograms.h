#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The desktop's default programs: which program opens a kind of file (the
// freedesktop MIME applications lists and desktop entries), starting it, and
// opening a file as the desktop would. Commands are argument lists, never
// shell text.
namespace platform {

// The parts of a desktop entry that starting it needs.
struct DesktopEntry {
    QString path;     // the entry's file
    QString name;     // Name=
    QString icon;     // Icon=
    QStringList exec; // Exec= split into arguments, field codes still in place
};

// The MIME type of a file name, from its extension alone (the file is not read).
QString mimeTypeOfName(const QString& fileName);

// The desktop entry of the default program for the MIME type (or, failing
// that, for one of its parent types): the mimeapps.list defaults of the
// user, the system and the current desktop in the standard order, then the
// added associations, then the system's cache of associations. Entries that
// are not installed, hidden, or start nothing are passed over.
std::optional<DesktopEntry> defaultProgramFor(const QString& mimeType);

// Reads a desktop entry file; nullopt when it is not a usable application.
std::optional<DesktopEntry> readDesktopEntry(const QString& path);

// The full path of the program the entry's command starts (looked up along
// PATH when the entry names it bare), or "" when it is not there.
QString programOfEntry(const DesktopEntry& entry);

// Starts the entry's command for the file, with its field codes filled in.
// True once started.
bool startEntryWithFile(const DesktopEntry& entry, const QString& file);

// Opens the file as the desktop does: through the opener the program's
// interface installed, else through xdg-open. True once handed over.
bool openWithDesktop(const QString& file);

// Installed by the program's interface (a desktop service call); tests
// install a recorder. An empty function restores xdg-open.
using FileOpener = std::function<bool(const QUrl& url)>;
void setFileOpener(FileOpener opener);

} // namespace platform
