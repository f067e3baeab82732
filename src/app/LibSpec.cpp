#include "app/LibSpec.h"

#include "platform/Locations.h"
#include "settings/ProgramKey.h"

QString GetWorkingDir()
{
    static const QString folder = platform::workingDir();
    return folder;
}

QString GetRegistryKey()
{
    static const QString key = ProgramRegistryKey();
    return key;
}
