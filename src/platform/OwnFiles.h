#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The program's own files (its log, its archives), with the Windows error
// codes that their callers report. Folders and deletes: FileOps.h.
namespace platform {

// True for an existing entry that is not a folder.
bool fileExists(const QString& path);

// Gives `to` the contents of `from` in one step (copyFileOver): a crash
// leaves the old file or the new one. 0 or a Windows error code; the same
// file on both sides is refused (87).
uint32_t copyOwnFileOver(const QString& from, const QString& to);

// Renames over an existing `to` and syncs the folder: after a crash the name
// holds the old file or the new one. 0 or a Windows error code.
uint32_t renameOwnFileOver(const QString& from, const QString& to);

// Test seam: stands in for the rename(2) system call of renameOwnFileOver
// (answering 0 or an errno, as the call sets it). Null restores the system
// call.
using TRenameOverCall = int (*)(const char* from, const char* to);
void setRenameOverCall(TRenameOverCall call);

// A file written from the start, made anew at its name. Only a plain file
// of our own with no other name is emptied in place; anything else there (a
// hard or symbolic link to somebody's file, another user's file, a FIFO) is
// removed, never written through. A folder at the name is an error.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Answers 0 or a Windows error code; the file is then closed.
    uint32_t create(const QString& path);
    bool isOpen() const { return m_fd >= 0; }
    // Writes all the bytes; false when any could not be written.
    bool write(const void* data, size_t size);
    void close();

private:
    int m_fd = -1;
};

} // namespace platform
