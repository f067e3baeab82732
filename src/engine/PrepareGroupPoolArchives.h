#pragma once

#include "platform/FileFacts.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

// What the file identification asks of the archive tool: whether a file is
// an archive, and what it holds. Implemented above the scan engine; calls
// come from any identification thread.

// One file inside an archive.
struct TArchiveEntry {
    // As the listing shows it; 0 when it shows none.
    platform::FileTime LastWriteTime = 0;
    // Every bit set when the listing shows no size.
    uint64_t Size = std::numeric_limits<uint64_t>::max();
    // The folder inside the archive, "/" between levels; empty at its top.
    QString Folder;
    QString Name;
};

class TArchiveLister {
public:
    virtual ~TArchiveLister() = default;

    // By the path's extension: 0 no archive, 1 an archive the tool can
    // change, 2 one it only reads.
    virtual int32_t ArchiveKind(const QString& path) const = 0;
    // The file entries, in listing order; none when the archive cannot be
    // listed. A running tool is stopped once `stop` answers true.
    virtual std::vector<TArchiveEntry> List(const QString& archivePath, const std::function<bool()>& stop) = 0;
};

// The program's lister, installed at start-up. Without one (null) no file
// counts as an archive.
extern std::atomic<TArchiveLister*> gArchiveLister;
