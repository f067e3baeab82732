#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// One open user file for positioned reads and writes. Every answer is a
// Windows error code (0 on success), so callers test the numbers they know.
namespace platform {

class FileHandle {
public:
    enum class Access { ReadOnly, ReadWrite };

    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Opens an existing file; a folder is refused with code 5, as Windows
    // refuses to open one as a file. Closes what was open before. A path
    // longer than the kernel takes whole is opened folder by folder. With
    // `sizeAtOpen` the file's size at the open comes back too, sparing a
    // caller the size() that would ask the system again.
    uint32_t open(const QString& path, Access access, int64_t* sizeAtOpen = nullptr);

    // Which file the last successful open reached, and its size and
    // last-write time then (FileFacts' units): what a caller that listed the
    // path earlier compares, to tell whether it still reads that file.
    struct OpenedFile {
        int64_t Size = 0;
        uint64_t LastWriteTime = 0;
        uint64_t Device = 0;
        uint64_t Inode = 0;
    };
    const OpenedFile& opened() const { return opened_; }
    void close();
    bool isOpen() const { return fd_ >= 0; }

    uint32_t size(int64_t& bytes) const;

    // Reads exactly `length` bytes at `offset`; a file that ends first (one
    // another process shortened) answers code 38.
    uint32_t readAt(uint64_t offset, void* buffer, size_t length) const;
    // Writes all `length` bytes at `offset`.
    uint32_t writeAt(uint64_t offset, const void* buffer, size_t length) const;

    // Bytes that readAt has read from files since the process started, over
    // all handles and threads: what a cached result saved is measurable.
    static uint64_t totalBytesRead();

private:
    int fd_ = -1;
    OpenedFile opened_;
};

} // namespace platform
