/*
 * Writes a ZIP archive of the given files into a staged file, and places it only when every entry
 * and the central directory were written. For each source the local header is written with zero
 * CRC and sizes, the data is raw-deflated while CRC and sizes are counted, and those three fields
 * are then patched into the header with pwrite; the entry is kept for the central directory
 * written at the end. ArchiveOutput carries the running offset and the first error, so that later
 * writes do nothing once one failed. Only the 32-bit format is written, so every size and offset
 * must stay below 0xFFFFFFFF.
 */
#include "platform/ZipFile.h"

#include "platform/FileNames.h"
#include "platform/WinErrors.h"
#include "platform/StagedFile.h"
#include "platform/UniqueFd.h"

#include <zlib.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Sizes and offsets are 32-bit; all ones means "see the ZIP64 record".
constexpr uint64_t kZip32Limit = 0xFFFFFFFFu;
// The end record counts entries in 16 bits, so an archive holds at most 65535 of them.
constexpr qsizetype kMaxEntries = 0xFFFF;
constexpr uint16_t kVersionNeeded = 20; // deflate
// High byte 3 names Unix as the maker, so readers take the high 16 bits of the external attributes
// as a st_mode.
constexpr uint16_t kVersionMadeBy = (3 << 8) | 20; // Unix, so the modes below count
// General-purpose bit 11: the stored name is UTF-8.
constexpr uint16_t kFlagUtf8Name = 1 << 11;
constexpr uint16_t kMethodDeflate = 8;
constexpr size_t kChunk = 256 * 1024;

// Little-endian, as every ZIP field is: put16(out, 0x0201) appends 0x01 and then 0x02.
void put16(QByteArray& out, uint32_t value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

struct CentralEntry {
    QByteArray name;
    uint16_t flags = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t mode = 0;
    uint32_t offset = 0;
};

// DOS time keeps seconds in 2-second steps and years from 1980: 14:30:45 gives (14 << 11) | (30 <<
// 5) | 22 = 29654.
void dosTimeOf(time_t mtime, uint16_t& dosTime, uint16_t& dosDate)
{
    struct tm local {};
    // Times before 1980, or ones localtime_r cannot convert, become the format's first day.
    if (::localtime_r(&mtime, &local) == nullptr || local.tm_year < 80) {
        dosTime = 0;
        dosDate = (1 << 5) | 1; // 1980-01-01, the format's first day
        return;
    }
    dosTime = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    dosDate = uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

// Appends to the archive being written and keeps the first failure.
class ArchiveOutput {
public:
    ArchiveOutput(int fd, const QString& path) : m_fd(fd), m_path(path) {}

    uint64_t offset() const { return m_offset; }
    uint32_t error() const { return m_error; }
    void fail(uint32_t error)
    {
        if (m_error == kErrorSuccess)
            m_error = error;
    }

    // Loops over short writes; a write of 0 bytes counts as a full disk. m_offset grows only by
    // bytes written, so it is the archive's current length.
    void write(const char* data, size_t size)
    {
        while (m_error == kErrorSuccess && size > 0) {
            const ssize_t written = ::write(m_fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                fail(written < 0 ? winErrorFromErrno(errno, ErrnoContext::General, m_path) : kErrorDiskFull);
                return;
            }
            data += written;
            size -= size_t(written);
            m_offset += uint64_t(written);
        }
    }
    void write(const QByteArray& bytes) { write(bytes.constData(), size_t(bytes.size())); }

    // Patches bytes already written, moving neither the file position nor m_offset; a short pwrite
    // counts as a failure.
    void writeAt(uint64_t position, const QByteArray& bytes)
    {
        if (m_error != kErrorSuccess)
            return;
        if (::pwrite(m_fd, bytes.constData(), size_t(bytes.size()), off_t(position)) != bytes.size())
            fail(winErrorFromErrno(errno, ErrnoContext::General, m_path));
    }

private:
    int m_fd;
    QString m_path;
    uint64_t m_offset = 0;
    uint32_t m_error = kErrorSuccess;
};

// Deflates the source into the archive; fills the entry's CRC and sizes.
uint32_t deflateInto(ArchiveOutput& out, int sourceFd, const QString& sourcePath, CentralEntry& entry)
{
    z_stream stream {};
    // Negative window bits give raw deflate, with no zlib header or trailer, which is what ZIP's
    // method 8 stores.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return kErrorOutOfMemory;
    std::vector<unsigned char> input(kChunk);
    std::vector<unsigned char> output(kChunk);
    uLong crc = crc32(0, nullptr, 0);
    uint64_t totalIn = 0;
    uint64_t totalOut = 0;
    uint32_t error = kErrorSuccess;
    bool finished = false;
    while (!finished && error == kErrorSuccess) {
        const ssize_t got = ::read(sourceFd, input.data(), input.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = winErrorFromErrno(errno, ErrnoContext::General, sourcePath);
            break;
        }
        totalIn += uint64_t(got);
        // Checked on every chunk because the file may have grown since fstat; equal to the limit
        // is refused too, since all ones would mean ZIP64.
        if (totalIn >= kZip32Limit) { // the file grew past the limit while being read
            error = kErrorFileTooLarge;
            break;
        }
        crc = crc32(crc, input.data(), uInt(got));
        // A read of 0 bytes is the end of the file: that pass deflates with Z_FINISH and ends the
        // loop.
        finished = got == 0;
        stream.next_in = input.data();
        stream.avail_in = uInt(got);
        // deflate is called again while it fills the whole output buffer, as it may hold more; a
        // partly filled buffer means this input is used up.
        do {
            stream.next_out = output.data();
            stream.avail_out = uInt(output.size());
            deflate(&stream, finished ? Z_FINISH : Z_NO_FLUSH);
            const size_t produced = output.size() - stream.avail_out;
            totalOut += produced;
            out.write(reinterpret_cast<const char*>(output.data()), produced);
        } while (stream.avail_out == 0 && out.error() == kErrorSuccess);
        if (out.error() != kErrorSuccess)
            error = out.error();
        else if (totalOut >= kZip32Limit)
            error = kErrorFileTooLarge;
    }
    deflateEnd(&stream);
    // On success these casts lose no bits, since both totals were checked against the limit.
    entry.crc = uint32_t(crc);
    entry.size = uint32_t(totalIn);
    entry.compressedSize = uint32_t(totalOut);
    return error;
}

uint32_t addEntry(ArchiveOutput& out, const ZipSource& source, std::vector<CentralEntry>& entries)
{
    const QByteArray sourceBytes = nameToBytes(source.path);
    UniqueFd file(::open(sourceBytes.constData(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0)
        return winErrorFromErrno(errno, ErrnoContext::General, source.path);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        return winErrorFromErrno(errno, ErrnoContext::General, source.path);
    // The entry's header offset must fit in 32 bits too, hence the check on out.offset().
    if (uint64_t(st.st_size) >= kZip32Limit || out.offset() >= kZip32Limit)
        return kErrorFileTooLarge;

    CentralEntry entry;
    entry.name = nameToBytes(source.nameInArchive);
    if (entry.name.isEmpty() || entry.name.size() > 0xFFFF)
        return kErrorInvalidName;
    const bool ascii = std::all_of(entry.name.cbegin(), entry.name.cend(), [](char c) { return uchar(c) < 0x80; });
    // Pure ASCII names need no flag; names with escaped bytes are stored as their raw bytes
    // without the UTF-8 flag.
    entry.flags = ascii || hasEscapedBytes(source.nameInArchive) ? 0 : kFlagUtf8Name;
    dosTimeOf(st.st_mtime, entry.dosTime, entry.dosDate);
    // Type and permission bits, stored later in the high half of the external attributes.
    entry.mode = uint32_t(st.st_mode & 0xFFFF);
    entry.offset = uint32_t(out.offset());

    // CRC and sizes are known only once the data is written: they are
    // patched into the local header afterwards.
    QByteArray header;
    put32(header, 0x04034B50);
    put16(header, kVersionNeeded);
    put16(header, entry.flags);
    put16(header, kMethodDeflate);
    put16(header, entry.dosTime);
    put16(header, entry.dosDate);
    // CRC, compressed size and size, zero until the patch below.
    put32(header, 0);
    put32(header, 0);
    put32(header, 0);
    put16(header, uint32_t(entry.name.size()));
    // No extra field, so the name directly follows the 30-byte fixed part.
    put16(header, 0);
    header.append(entry.name);
    out.write(header);
    if (out.error() != kErrorSuccess)
        return out.error();

    if (const uint32_t error = deflateInto(out, file.fd, source.path, entry); error != kErrorSuccess)
        return error;
    QByteArray sizes;
    put32(sizes, entry.crc);
    put32(sizes, entry.compressedSize);
    put32(sizes, entry.size);
    // The CRC field is 14 bytes into the header (signature 4, then version, flags, method, time
    // and date at 2 each); CRC and both sizes follow it in that order.
    out.writeAt(entry.offset + 14, sizes);
    // Only reached when deflating succeeded; an error from the patch is returned and stops the
    // archive.
    entries.push_back(entry);
    return out.error();
}

uint32_t writeCentralDirectory(ArchiveOutput& out, const std::vector<CentralEntry>& entries)
{
    const uint64_t start = out.offset();
    QByteArray directory;
    for (const CentralEntry& entry : entries) {
        put32(directory, 0x02014B50);
        put16(directory, kVersionMadeBy);
        put16(directory, kVersionNeeded);
        put16(directory, entry.flags);
        put16(directory, kMethodDeflate);
        put16(directory, entry.dosTime);
        put16(directory, entry.dosDate);
        put32(directory, entry.crc);
        put32(directory, entry.compressedSize);
        put32(directory, entry.size);
        put16(directory, uint32_t(entry.name.size()));
        put16(directory, 0); // extra field
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        // The Unix mode in the high 16 bits: 0100644 becomes 0x81A40000.
        put32(directory, entry.mode << 16);
        put32(directory, entry.offset);
        directory.append(entry.name);
    }
    const auto directorySize = uint32_t(directory.size());
    // The end record stores the directory's offset and size in 32 bits, so the directory must end
    // below the limit.
    if (start + directorySize >= kZip32Limit)
        return kErrorFileTooLarge;
    put32(directory, 0x06054B50);
    // This disk's number and the number of the disk holding the directory: a single disk.
    put16(directory, 0);
    put16(directory, 0);
    // Entries on this disk and in all, equal for a single disk; kMaxEntries keeps the count within
    // 16 bits.
    put16(directory, uint32_t(entries.size()));
    put16(directory, uint32_t(entries.size()));
    put32(directory, directorySize);
    put32(directory, uint32_t(start));
    // No archive comment.
    put16(directory, 0);
    out.write(directory);
    return out.error();
}

} // namespace

uint32_t writeZipFile(const QString& zipPath, const QList<ZipSource>& sources)
{
    // Refused before any file is made.
    if (sources.size() > kMaxEntries)
        return kErrorFileTooLarge;
    StagedFile archive;
    // The archive is built in a StagedFile with mode 0600 and put at zipPath only by place()
    // below.
    if (const int err = archive.open(nameToBytes(zipPath), 0600))
        return winErrorFromErrno(err, ErrnoContext::CreateFile, zipPath);

    ArchiveOutput out(archive.fd(), zipPath);
    std::vector<CentralEntry> entries;
    uint32_t error = kErrorSuccess;
    for (const ZipSource& source : sources) {
        error = addEntry(out, source, entries);
        if (error != kErrorSuccess)
            break;
    }
    if (error == kErrorSuccess)
        error = writeCentralDirectory(out, entries);
    if (error != kErrorSuccess)
        return error;
    // Reached only when every entry and the directory were written, so a failed run never replaces
    // a file at zipPath here.
    if (const int err = archive.place(StagedFile::Placement::Replace))
        return winErrorFromErrno(err, ErrnoContext::General, zipPath);
    return kErrorSuccess;
}

} // namespace platform
