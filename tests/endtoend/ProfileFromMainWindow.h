#pragma once

// Saves a scan profile as a user does: the main window, built in this
// process over the home of the test, with its real folder tree; the folders
// are ticked, and the profiles window creates the profile with its folders.
// The settings are then written where the program reads them.

#include <QString>
#include <QStringList>

namespace endtoend {

// False, with the reason in `why`, when a folder could not be ticked or the
// profile was not stored.
bool SaveIdenticalFilesProfile(const QString& name, const QStringList& folders, QString& why);

} // namespace endtoend
