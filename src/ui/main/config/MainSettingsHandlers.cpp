#include "ui/main/config/MainSettingsHandlers.h"

void AddSettingsHandlers(TMainHandlerRows& handlers)
{
    AddParamsPagesHandlers(handlers);
    AddMaintenanceHandlers(handlers);
    AddCacheOptionsHandlers(handlers);
    AddStorageFolderHandlers(handlers);
    AddFilesMenuHandlers(handlers);
    AddConfigCommandsHandlers(handlers);
}
