#include "settings/ProgramKey.h"

#ifndef ZENTROVO_VERSION_TEXT
#error "ZENTROVO_VERSION_TEXT comes from the build"
#endif

QString ProgramRegistryKey()
{
    return QStringLiteral("Software\\Zentrovo");
}

QString ProgramSubKey(const QString& subKey)
{
    return ProgramRegistryKey() + QLatin1Char('\\') + subKey;
}

QString ProgramVersionText()
{
    return QStringLiteral(ZENTROVO_VERSION_TEXT);
}
