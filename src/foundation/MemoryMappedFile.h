#pragma once

#include "foundation/ExceptionEx.h"
#include "platform/FileHandle.h"

#include <QString>

#include <cstdint>
#include <memory>

// Windows are measured in units of this many bytes. Stored hashes and the
// parsers' windows depend on it, so it is a constant, never the page size.
constexpr uint64_t kMappingGranularity = 65536;

// The largest window served. A 32-bit process could never map more in one
// view, and a whole-file window on a huge file must fail, not exhaust memory.
constexpr uint64_t kMaxViewSize = uint64_t(1) << 30;

enum class TMappedAccess {
    ReadOnly,  // other readers allowed
    ReadWrite, // bytes changed in a window are written back to the file
};

// One request's answer. `bRemapped` true means the window moved: every
// pointer from earlier calls is invalid.
struct TMappedWindow {
    uint8_t* pData = nullptr; // null when the offset is at or past the mapped size
    uint64_t Available = 0;
    bool bRemapped = false;
};

// Reads a file through one moving window at a time, so memory use stays
// bounded whatever the file size. The window is the reader's own buffer,
// filled by positioned reads: a file that another process shortens gives an
// ExceptionEx, never a crash. One object belongs to one thread at a time.
class TMemoryMappedFile {
public:
    TMemoryMappedFile() = default;
    ~TMemoryMappedFile();
    TMemoryMappedFile(const TMemoryMappedFile&) = delete;
    TMemoryMappedFile& operator=(const TMemoryMappedFile&) = delete;

    // `sizeLimit` 0 = the whole file; `windowUnits` 0 = one window for the
    // whole mapping, 1 is raised to 2. Raises ExceptionEx on failure, with
    // the file already closed. An open object is closed first.
    void Open(const QString& path, TMappedAccess access, uint64_t sizeLimit, int32_t windowUnits);
    // The same with a file opened already, `fileSize` its size at that open;
    // the object owns the file from here.
    void Open(platform::FileHandle file, int64_t fileSize, const QString& path, TMappedAccess access,
              uint64_t sizeLimit, int32_t windowUnits);

    // `size` 0 = the window size. Answers from the current window when the
    // whole request lies in it, else moves the window to the requested offset
    // rounded down to the granularity; the answer may then be shorter than
    // asked, so callers advance by `Available`.
    TMappedWindow Map(uint64_t offset, uint64_t size = 0);

    // The aligned offset from which one window reaches the end of the mapping.
    uint64_t LastWindowOffset() const;

    // Releases window, mapping and file; keeps the path. In read/write use a
    // changed window that cannot be written back raises ExceptionEx, after
    // everything is released.
    void Close();
    // Closes as Close does, but hands the file back open (FileSize() tells
    // its size at the open), for a later Open of the same file.
    platform::FileHandle TakeFile();

    const QString& Path() const { return path_; }
    bool bOpened() const { return opened_; }
    int64_t FileSize() const { return fileSize_; }
    uint64_t MapSize() const { return mapSize_; }
    uint64_t WindowSize() const { return windowSize_; }
    uint64_t ViewOffset() const { return viewOffset_; }
    uint64_t ViewSize() const { return viewSize_; }

private:
    // Answers the Windows code of a failed write-back, 0 otherwise.
    uint32_t ReleaseView();
    void ReleaseAll();
    // Fills the view from the file; answers a Windows code.
    uint32_t ReadView(uint64_t offset);

    platform::FileHandle hFile_;
    TMappedAccess access_ = TMappedAccess::ReadOnly;
    QString path_;
    bool opened_ = false;
    int64_t fileSize_ = 0;
    uint64_t mapSize_ = 0;
    uint64_t windowSize_ = 0;
    uint64_t viewOffset_ = 0;
    uint64_t viewSize_ = 0;
    uint8_t* pView_ = nullptr;
    std::unique_ptr<uint8_t[]> buffer_;
    uint64_t bufferSize_ = 0;
    // Read/write use: the window's digest as read, so an unchanged window is
    // never written (writing would touch the file's modification time).
    uint64_t viewDigestLow_ = 0;
    uint64_t viewDigestHigh_ = 0;
};
