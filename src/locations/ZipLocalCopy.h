#pragma once

#include <QString>

// Whether a local copy made earlier from an archive's entry may serve again:
// it is a regular file (not a link) and not older than the archive, so an
// archive changed since the copy was made is extracted anew.
bool IsLocalCopyCurrent(const QString& copyPath, const QString& archivePath);
