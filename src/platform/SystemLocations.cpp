#include "platform/SystemLocations.h"

#include "platform/Locations.h"
#include "platform/PathPolicy.h"

#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

bool inFolder(QStringView path, QStringView folder)
{
    // "/lib*" stands for every first-level name that starts so (/lib,
    // /lib64, /libx32) and all they hold.
    if (folder.endsWith(u'*'))
        return pathStartsWith(path, folder.chopped(1));
    return pathIsInFolder(path, folder);
}

bool inAny(QStringView path, const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && inFolder(path, folder))
            return true;
    }
    return false;
}

} // namespace

SystemLocationFolders systemLocationFoldersFromEnvironment()
{
    SystemLocationFolders f;
    // Shares and removable media that the desktop mounts below /run are the
    // user's places, not the system's.
    f.exempt = {QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QStringLiteral("/run/media"),
                QStringLiteral("/run/user/%1/gvfs").arg(::getuid())};
    f.system = {QStringLiteral("/usr"), QStringLiteral("/bin"), QStringLiteral("/sbin"), QStringLiteral("/lib*"),
                QStringLiteral("/etc"), QStringLiteral("/boot"), QStringLiteral("/opt"), QStringLiteral("/snap"),
                QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev"), QStringLiteral("/run")};
    f.common = {QStringLiteral("/var")};
    f.profileRoots = {QStringLiteral("/home")};
    if (::geteuid() != 0)
        f.profileRoots << QStringLiteral("/root");
    f.home = homeDir();
    f.temp = systemTempDir();
    f.appData = {xdgConfigHome(), xdgDataHome(), xdgCacheHome()};
    return f;
}

bool isSystemLocationIn(const SystemLocationFolders& f, QStringView path)
{
    if (inAny(path, f.exempt))
        return false;
    if (inAny(path, f.profileRoots)) {
        if (f.home.isEmpty() || !inFolder(path, f.home))
            return true; // another user's home, or the folder that holds them
        if (!f.temp.isEmpty() && inFolder(path, f.temp))
            return false;
        return inAny(path, f.appData);
    }
    return inAny(path, f.system) || inAny(path, f.common);
}

bool isSystemLocation(const QString& path)
{
    static std::once_flag once;
    static SystemLocationFolders folders;
    std::call_once(once, [] { folders = systemLocationFoldersFromEnvironment(); });

    // Callers ask folder after folder, and file after file of one folder:
    // the last answer of each thread is kept.
    thread_local QString lastPath;
    thread_local bool lastAnswer = false;
    if (!lastPath.isNull() && lastPath == path)
        return lastAnswer;
    lastAnswer = isSystemLocationIn(folders, path);
    lastPath = path;
    return lastAnswer;
}

} // namespace platform
