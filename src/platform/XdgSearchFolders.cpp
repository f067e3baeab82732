/*
 * Builds the XDG search lists: the user's own folder first, then the absolute folders of the
 * environment variable, or the defaults when it names none.
 */
#include "platform/XdgSearchFolders.h"

#include "platform/FileNames.h"
#include "platform/Locations.h"

#include <cstdlib>

namespace platform {

namespace {

QStringList searchedFolders(const QString& own, const char* variable, const QStringList& defaults)
{
    QStringList folders;
    if (const char* value = std::getenv(variable)) {
        for (const QByteArray& folder : QByteArray(value).split(':')) {
            // Relative entries, and the empty ones left by "::" or a trailing colon, are skipped.
            if (folder.startsWith('/'))
                folders.append(nameFromBytes(folder));
        }
    }
    if (folders.isEmpty())
        folders = defaults;
    folders.prepend(own);
    // Keeps the first of each name, so the user's folder stays first even when the variable lists
    // it again.
    folders.removeDuplicates();
    return folders;
}

} // namespace

QStringList xdgDataDirs()
{
    return searchedFolders(xdgDataHome(), "XDG_DATA_DIRS",
                           {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

QStringList xdgConfigDirs()
{
    return searchedFolders(xdgConfigHome(), "XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
}

} // namespace platform
