#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The program's own files (its log, its archives), with the Windows error
// codes that their callers report.
namespace platform {

// Creates the folder and every missing parent (new folders are private, as
// the XDG rules ask). An existing folder is success; an existing file in its
// place gives 183. Answers 0 or a Windows error code.
uint32_t createFolderTree(const QString& path);

// Answers 0, or a Windows error code (2 or 3 when there is nothing to delete).
uint32_t deleteFile(const QString& path);

// True for an existing entry that is not a folder.
bool fileExists(const QString& path);

// A file written from the start, created anew or emptied when it exists.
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
