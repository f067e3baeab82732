#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// The program's own zip writer: deflated entries, no ZIP64.
namespace platform {

struct ZipSource {
    QString path;          // the file to store
    QString nameInArchive; // the entry's name, "/" between folders
};

// Windows' "file too large": an entry, or the archive, would pass the 4 GiB
// that a zip without ZIP64 can describe.
constexpr uint32_t kErrorFileTooLarge = 223;

// Writes a new archive holding the files in the given order, each deflated,
// under their names. The archive is written to a staged file beside
// `zipPath` (StagedFile.h), synced and only then put in its place, so a
// failure leaves no half archive and an existing `zipPath` as it was. Answers 0 or a
// Windows error code (kErrorFileTooLarge past the format's limits).
uint32_t writeZipFile(const QString& zipPath, const QList<ZipSource>& sources);

} // namespace platform
