#pragma once

#include <QString>

// Shows a file in the desktop's file manager, selected, as the file
// manager's own D-Bus service offers (org.freedesktop.FileManager1
// ShowItems on the session bus). Without such a service the file's folder
// is opened as the desktop opens it (openWithDesktop).
namespace platform {

// True once handed over to the file manager or to the folder's opener.
bool showInFileManager(const QString& path);

} // namespace platform
