/*
 * Refuses a folder whose path equals the working folder exactly, or that is a trash folder.
 */
#include "engine/PrepareGroupPoolFolders.h"

#include "foundation/LibGenPaths.h"
#include "platform/Locations.h"

bool IsExcludedFolder(const QString& path)
{
    return path == platform::workingDir() || IsRecycleBinPath(path);
}
