#include "sysinfo/SysinfoUser.h"

#include "platform/Locations.h"
#include "platform/Users.h"

namespace {

// Texts of more than this are cut, as the program cuts every name it keeps.
constexpr qsizetype kMaxProfileName = 9999;

} // namespace

QString GetUserAccountName()
{
    const QString name = platform::accountName();
    return name.isEmpty() ? QStringLiteral("???") : name;
}

QString GetUserProfilePath()
{
    return platform::homeDir();
}

QString ProfileNameOfPath(const QString& profilePath)
{
    return profilePath.mid(profilePath.lastIndexOf(QLatin1Char('/')) + 1, kMaxProfileName);
}

QString GetUserProfileName()
{
    return ProfileNameOfPath(GetUserProfilePath());
}

QString GetComputerNameText()
{
    return platform::hostName();
}

bool IsUserAnAdmin()
{
    return platform::isAdministrator();
}
