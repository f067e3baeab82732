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

void AddHandlerRows(TMainHandlerRows& handlers, std::initializer_list<TMainHandlerRow> rows)
{
    for (const TMainHandlerRow& row : rows)
        handlers.insert_or_assign(QLatin1String(row.Name), row.Handler);
}
