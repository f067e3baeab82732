/*
 * Emulates a memory-mapped file by reading a window of the file into an owned buffer. Open fixes
 * the mapped size and the window size. Map hands out pointers into the current window, and loads a
 * new granularity-aligned window when the range falls outside it. In ReadWrite mode a window is
 * written back when it is released, but only if its XXH3 digest differs from the one taken when it
 * was read. Close, TakeFile and the destructor all release the view before dropping the rest.
 */
#include "foundation/MemoryMappedFile.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "platform/WinErrors.h"

#include <xxhash.h>

#include <algorithm>
#include <new>
#include <utility>

TMemoryMappedFile::~TMemoryMappedFile()
{
    // A destructor must not throw, so a failed write-back is logged instead.
    const uint32_t error = ReleaseView();
    ReleaseAll();
    if (error != platform::kErrorSuccess)
        ZT_LOG("UnmapViewOfFile failed!!", LOG_ERROR, path_, int32_t(error));
}

void TMemoryMappedFile::Open(const QString& path, TMappedAccess access, uint64_t sizeLimit, int32_t windowUnits)
{
    // Reopening closes the previous file first, and that can throw if the write-back fails.
    if (hFile_.isOpen())
        Close();
    const auto mode = access == TMappedAccess::ReadWrite ? platform::FileHandle::Access::ReadWrite
                                                          : platform::FileHandle::Access::ReadOnly;
    platform::FileHandle file;
    int64_t fileSize = 0;
    const uint32_t error = file.open(path, mode, &fileSize);
    if (error != platform::kErrorSuccess) {
        // State is set before throwing, so the object's path matches the exception's.
        access_ = access;
        path_ = path;
        fileSize_ = 0;
        mapSize_ = 0;
        windowSize_ = 0;
        throw MAKE_EXCEPTION_EX("CreateFile failed!", LOG_ERROR, path_, int32_t(error));
    }
    Open(std::move(file), fileSize, path, access, sizeLimit, windowUnits);
}

void TMemoryMappedFile::Open(platform::FileHandle file, int64_t fileSize, const QString& path, TMappedAccess access,
                             uint64_t sizeLimit, int32_t windowUnits)
{
    if (hFile_.isOpen())
        Close();
    access_ = access;
    path_ = path;
    hFile_ = std::move(file);
    fileSize_ = fileSize;
    mapSize_ = uint64_t(fileSize_);
    // A limit of 0 means the whole file is mapped.
    if (sizeLimit != 0)
        mapSize_ = std::min(sizeLimit, mapSize_);

    // A given window count is at least 2 units, so 1 gives 2; with 0, the window covers the whole
    // map, rounded up: a map of 2G+1 bytes, G being the granularity, gives 3 units.
    const uint64_t units = windowUnits != 0 ? uint64_t(std::max(2, windowUnits))
                                            : (mapSize_ + kMappingGranularity - 1) / kMappingGranularity;
    windowSize_ = units * kMappingGranularity;
    viewOffset_ = 0;
    viewSize_ = 0;

    // Nothing can be mapped of an empty file.
    if (mapSize_ == 0) {
        ReleaseAll();
        throw MAKE_EXCEPTION_EX("CreateFileMapping error", LOG_ERROR, path_, int32_t(platform::kErrorFileInvalid));
    }
    opened_ = true;
}

TMappedWindow TMemoryMappedFile::Map(uint64_t offset, uint64_t size)
{
    if (offset >= mapSize_)
        return {};
    if (size == 0)
        size = windowSize_;
    const uint64_t length = std::min(size, mapSize_ - offset);

    // The range lies inside the loaded window, so the view is reused and the last field is false;
    // it is true when a window was read anew.
    if (pView_ != nullptr && length != 0 && offset >= viewOffset_ && offset + length <= viewOffset_ + viewSize_)
        return {pView_ + (offset - viewOffset_), length, false};

    if (pView_ != nullptr) {
        const uint32_t error = ReleaseView();
        if (error != platform::kErrorSuccess) {
            ReleaseAll();
            throw MAKE_EXCEPTION_EX("UnmapViewOfFile failed!!", LOG_ERROR, QString::asprintf("%i", int(error)), -1);
        }
    }

    // The window starts on a granularity boundary: an offset of G+5 reads from G, and the pointer
    // is advanced by 5.
    const uint64_t delta = offset % kMappingGranularity;
    const uint32_t error = ReadView(offset - delta);
    if (error != platform::kErrorSuccess) {
        ReleaseAll();
        throw MAKE_EXCEPTION_EX("MapViewOfFile failed!!", LOG_ERROR, path_, int32_t(error));
    }
    // The window may end before offset+length, so the returned length can be shorter than the
    // range asked for.
    return {pView_ + delta, std::min(length, viewSize_ - delta), true};
}

// The aligned start of a final window that reaches the end of the map: a map of 5G+10 with a 2G
// window gives 3G+10, rounded up to 4G.
uint64_t TMemoryMappedFile::LastWindowOffset() const
{
    if (windowSize_ >= mapSize_)
        return 0;
    const uint64_t start = mapSize_ - windowSize_;
    return (start + kMappingGranularity - 1) / kMappingGranularity * kMappingGranularity;
}

void TMemoryMappedFile::Close()
{
    const uint32_t error = ReleaseView();
    ReleaseAll();
    if (error != platform::kErrorSuccess)
        throw MAKE_EXCEPTION_EX("UnmapViewOfFile failed!!", LOG_ERROR, QString::asprintf("%i", int(error)), -1);
}

platform::FileHandle TMemoryMappedFile::TakeFile()
{
    const uint32_t error = ReleaseView();
    // The handle is moved out before ReleaseAll, so it is not closed, and after ReleaseView, which
    // needs it open to write back.
    platform::FileHandle file = std::move(hFile_);
    ReleaseAll();
    if (error != platform::kErrorSuccess)
        throw MAKE_EXCEPTION_EX("UnmapViewOfFile failed!!", LOG_ERROR, QString::asprintf("%i", int(error)), -1);
    return file;
}

uint32_t TMemoryMappedFile::ReadView(uint64_t viewOffset)
{
    viewOffset_ = viewOffset;
    // The last window is cut short at the map's end.
    viewSize_ = std::min(windowSize_, mapSize_ - viewOffset);

    uint32_t error = platform::kErrorSuccess;
    if (viewSize_ > kMaxViewSize) {
        error = platform::kErrorOutOfMemory;
    } else if (viewSize_ > bufferSize_) {
        buffer_.reset();
        bufferSize_ = 0;
        // nothrow turns an allocation failure into an error code that Map can report.
        buffer_.reset(new (std::nothrow) uint8_t[viewSize_]);
        if (buffer_)
            bufferSize_ = viewSize_;
        else
            error = platform::kErrorOutOfMemory;
    }
    // A short read means the file shrank since it was opened.
    if (error == platform::kErrorSuccess)
        error = hFile_.readAt(viewOffset_, buffer_.get(), size_t(viewSize_));
    if (error != platform::kErrorSuccess)
        return error;

    pView_ = buffer_.get();
    if (access_ == TMappedAccess::ReadWrite) {
        // The digest taken as the window is read lets ReleaseView skip writing back a window that
        // was not changed.
        const XXH128_hash_t digest = XXH3_128bits(pView_, size_t(viewSize_));
        viewDigestLow_ = digest.low64;
        viewDigestHigh_ = digest.high64;
    }
    return platform::kErrorSuccess;
}

uint32_t TMemoryMappedFile::ReleaseView()
{
    if (pView_ == nullptr)
        return platform::kErrorSuccess;
    // The view pointer is cleared first, so even a failed write-back leaves no view in use.
    uint8_t* const view = std::exchange(pView_, nullptr);
    // A read-only window, or one whose file is already closed, is simply dropped.
    if (access_ != TMappedAccess::ReadWrite || !hFile_.isOpen())
        return platform::kErrorSuccess;
    const XXH128_hash_t digest = XXH3_128bits(view, size_t(viewSize_));
    if (digest.low64 == viewDigestLow_ && digest.high64 == viewDigestHigh_)
        return platform::kErrorSuccess;
    return hFile_.writeAt(viewOffset_, view, size_t(viewSize_));
}

void TMemoryMappedFile::ReleaseAll()
{
    pView_ = nullptr;
    buffer_.reset();
    bufferSize_ = 0;
    hFile_.close();
    opened_ = false;
}
