#pragma once

#include <QString>
#include <QStringList>

// The first step record of every log: the program, the computer and the
// main folders with their files.

// "ApplicationInfo:" ... "ComputerInfo (Lite):" ... "MainDirectories:" ...
QString StartUpReport();

// Every file below the folder, one per line ("\r\n" after each): its path
// with the folder replaced by "…", a tab and its size (or "Error=" and the
// error code). Folders of `skip` are left out with what they hold.
QString FolderListing(const QString& folder, const QStringList& skip = {});
