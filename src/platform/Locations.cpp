#include "platform/Locations.h"

#include "platform/FileNames.h"

#include <QCoreApplication>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kProgramFolder = QStringLiteral("Zentrovo");

// An environment value counts only when it is an absolute path, as the XDG
// base-directory rules say.
QString absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    QString path = nameFromBytes(value);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString xdgBase(const char* variable, const char* fallbackUnderHome)
{
    const QString base = absoluteEnv(variable);
    if (!base.isEmpty())
        return base;
    const QString home = homeDir();
    return (home == QLatin1String("/") ? QString() : home) + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
}

QString programFolderIn(const QString& base)
{
    return (base == QLatin1String("/") ? QString() : base) + QLatin1Char('/') + kProgramFolder;
}

} // namespace

QString homeDir()
{
    QString home = absoluteEnv("HOME");
    if (!home.isEmpty())
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
        return nameFromBytes(pw->pw_dir);
    return QStringLiteral("/tmp");
}

QString xdgDataHome()
{
    return xdgBase("XDG_DATA_HOME", ".local/share");
}

QString xdgConfigHome()
{
    return xdgBase("XDG_CONFIG_HOME", ".config");
}

QString xdgCacheHome()
{
    return xdgBase("XDG_CACHE_HOME", ".cache");
}

QString workingDir()
{
    return programFolderIn(xdgDataHome());
}

QString workingCacheDir(const QString& subFolder)
{
    const QString folder = workingDir() + QStringLiteral("/Cache");
    return subFolder.isEmpty() ? folder : folder + QLatin1Char('/') + subFolder;
}

QString workingTempDir()
{
    return workingDir() + QStringLiteral("/Temp");
}

QString workingStorageDir()
{
    return workingDir() + QStringLiteral("/Storage");
}

QString configDir()
{
    return programFolderIn(xdgConfigHome());
}

QString cacheDir()
{
    return programFolderIn(xdgCacheHome());
}

QString systemTempDir()
{
    const QString tmp = absoluteEnv("TMPDIR");
    return tmp.isEmpty() ? QStringLiteral("/tmp") : tmp;
}

QString runtimeDir()
{
    const QString runtime = absoluteEnv("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? workingDir() : runtime;
}

QString executablePath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return QCoreApplication::applicationFilePath();
    return nameFromBytes(QByteArrayView(buffer, n));
}

QString installDir()
{
    const QString exe = executablePath();
    const qsizetype slash = exe.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : exe.left(slash);
}

} // namespace platform
