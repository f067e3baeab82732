#pragma once

#include "platform/StagedFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace platform {

// Gives the file at `path` new contents in one step: the bytes go to a
// staged file in the same folder (StagedFile.h), are synced, and that file
// takes the old one's place. A failure at any point leaves the old file
// whole, and a crash leaves the old contents or the new ones, never a mix. An existing
// file keeps its permission bits; through a symbolic link, the file it names
// is replaced and the link stays. A folder or a device is refused (5).
// Answers 0 or a Windows error code.
uint32_t replaceFileContents(const QString& path, const void* data, size_t size);

// The step both share, on a byte path with no link resolved: the staged
// file is created with `createMode`, given `finalMode` when that is not -1,
// written, synced and put in place of `target`. Answers 0 or an errno.
int replaceFileBytes(const QByteArray& target, const void* data, size_t size, mode_t createMode, int finalMode);

// Where a replacement of `path` goes: the file a symbolic link names, the
// rights of the staged file and, for an existing file, its own rights to
// give back. Answers 0 or a Windows error code (5 for a folder or a device).
struct ReplaceTarget {
    QByteArray bytes;
    mode_t createMode = 0666;
    int finalMode = -1;
};
uint32_t resolveReplaceTarget(const QString& path, ReplaceTarget& target);

// A file whose new contents are written piece by piece to a staged file
// beside it; `commit` syncs it and puts it in place of the old one. Until
// then, and whenever anything fails, the old file stays as it was; a file
// never committed is dropped when the object goes, and one a killed run left
// has no name (or is removed by the next staged file in that folder).
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // 0 or a Windows error code.
    uint32_t create(const QString& path);
    // 0 or a Windows error code; after a failure nothing more is written.
    uint32_t write(const void* data, size_t size);
    uint32_t commit();

private:
    QString m_path;
    ReplaceTarget m_target;
    StagedFile m_file;
};

} // namespace platform
