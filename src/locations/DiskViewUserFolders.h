#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The user folders under Quick access, from the desktop's user-dirs table
// ($XDG_CONFIG_HOME/user-dirs.dirs), after the home folder itself.
struct TUserFolder {
    int32_t Kind = 0;      // the tree's icon kind (17 Desktop, 12 to 16 the others)
    int32_t CaptionId = 0; // 11030 to 11035
    QString Path;
};

// In the tree's order: Desktop, Documents, Pictures, Movies, Music, Downloads.
// An entry the table lacks, or gives as a relative path, takes the desktop's
// default: the folder of that English name in the home folder.
std::vector<TUserFolder> UserFoldersFrom(const QByteArray& userDirs, const QString& home);

// The same from the user's own table; no table gives the defaults.
std::vector<TUserFolder> UserFolders();

// The user's Desktop folder, as the first of UserFolders().
QString UserDesktopFolder();

// What Quick access lists: the home folder (caption 60900), then each user
// folder that exists, in order, once. A folder set to the home folder is
// one the desktop has switched off.
std::vector<TUserFolder> QuickAccessFolders(const std::vector<TUserFolder>& folders, const QString& home,
                                            const std::function<bool(const QString&)>& exists);

// The same for the user's own folders on disk.
std::vector<TUserFolder> QuickAccessFolders();
