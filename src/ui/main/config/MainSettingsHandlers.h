#pragma once

#include "ui/main/form/MainHandlerTable.h"

#include <initializer_list>
#include <map>

// The handlers of the settings and maintenance pages and of the small
// commands of the other tabs that act at once, each file adding its own rows
// to the window's one table of handlers.
using TMainHandlerRows = std::map<QString, TMainHandler>;

// One row: the handler's name as the form description writes it.
struct TMainHandlerRow {
    const char* Name;
    TMainHandler Handler;
};
// Adds the rows, each in the place of any row of that name.
void AddHandlerRows(TMainHandlerRows& handlers, std::initializer_list<TMainHandlerRow> rows);

void AddSettingsHandlers(TMainHandlerRows& handlers);

// The rows of each file.
void AddParamsPagesHandlers(TMainHandlerRows& handlers);     // MainParamsPages.cpp
void AddMaintenanceHandlers(TMainHandlerRows& handlers);     // MainMaintenancePage.cpp
void AddCacheOptionsHandlers(TMainHandlerRows& handlers);    // MainCacheOptions.cpp
void AddStorageFolderHandlers(TMainHandlerRows& handlers);   // MainStorageFolder.cpp
void AddFilesMenuHandlers(TMainHandlerRows& handlers);       // MainFilesMenu.cpp
void AddConfigCommandsHandlers(TMainHandlerRows& handlers);  // MainConfigCommands.cpp
