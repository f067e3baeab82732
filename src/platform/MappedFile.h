#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// One of the program's own data files, held open and locked against other
// processes, and reached through shared read/write mappings. Disk blocks are
// reserved before the file grows, so a full disk is an error code here and
// never a SIGBUS when a mapped page is first written. Every answer is a
// Windows error code (0 on success); a file that another process holds
// answers 32, after a moment's wait for a lock that is only passing through
// a child process of ours.
namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile(); // closes without cutting or flushing
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Creates the file, or empties an existing one, but only once the lock is
    // held: a file that another process holds is left untouched.
    uint32_t create(const QString& path);
    // Opens an existing file for reading and writing, locked.
    uint32_t open(const QString& path);
    bool isOpen() const { return fd_ >= 0; }

    uint32_t size(int64_t& bytes) const;
    // Makes the file at least `length` bytes long with every block of that
    // range allocated on disk. Never shortens it.
    uint32_t reserve(int64_t length);
    // Cuts or extends the file to exactly `length` bytes.
    uint32_t truncate(int64_t length);
    // Writes the file's data and size to the disk.
    uint32_t flush();
    // Releases the lock with the descriptor.
    uint32_t close();

    // Maps `length` bytes at `offset` (a multiple of the page size) shared,
    // for reading and writing. Bytes past the file's end must not be touched.
    uint32_t map(int64_t offset, size_t length, uint8_t*& address) const;
    static uint32_t unmap(uint8_t* address, size_t length);
    // Writes the mapped range back to the file and waits for it.
    static uint32_t sync(uint8_t* address, size_t length);
    // Gives the pages of a mapped range back to the kernel: the process no
    // longer holds them resident, written ones included (they stay in the
    // page cache, due to be written back), and the next touch maps them in
    // again with the file's contents.
    static uint32_t releasePages(uint8_t* address, size_t length);

    // NFS and SMB/CIFS do not honour the lock across machines, and a mapping
    // of a remote file can fail under the program.
    bool onNetworkFileSystem() const;

    static size_t pageSize();
    // Removes a file; a missing file answers its code (2 or 3).
    static uint32_t remove(const QString& path);

private:
    uint32_t openLocked(const QString& path, int flags);

    int fd_ = -1;
};

} // namespace platform
