/*
 * Reads zip archives back for checking. readZip takes the whole file into memory, walks from the
 * end record through the central directory to each entry's local header, and cross-checks each
 * header against the other. It returns the decoded entries, or nullopt at the first mismatch.
 * unzipAccepts asks the system's unzip tool to test the same archive.
 */
#include "support/ZipReader.h"

#include "platform/RegularFile.h"

#include <QProcess>
#include <QStandardPaths>

#include <zlib.h>

namespace zt::test {

namespace {

// Reads `size` bytes starting at `at` as a little-endian number. For example, bytes 0x34 0x12 with
// size 2 give 0x1234.
uint32_t le(const QByteArray& bytes, qsizetype at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[at + i]);
    return value;
}

// A negative window size makes zlib expect raw deflate data with no header. One Z_FINISH call must
// end the stream with exactly `size` bytes written and all input used, or the result is nullopt.
std::optional<QByteArray> inflateRaw(const QByteArray& compressed, uint32_t size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const bool complete = result == Z_STREAM_END && stream.total_out == size && stream.avail_in == 0;
    inflateEnd(&stream);
    return complete ? std::optional<QByteArray>(out) : std::nullopt;
}

} // namespace

std::optional<std::vector<ZipEntryRead>> readZip(const QString& path)
{
    // By the name's bytes: the archive may lie in a folder whose name is no UTF-8.
    QByteArray zip;
    QString problem;
    if (platform::readRegularFile(path, qsizetype(1) << 30, zip, problem) != platform::RegularFileRead::Read)
        return std::nullopt;
    // The end record is looked for only in the last 22 bytes, so an archive with a trailing
    // comment is refused.
    if (zip.size() < 22 || le(zip, zip.size() - 22, 4) != 0x06054B50)
        return std::nullopt;
    const qsizetype end = zip.size() - 22;
    const uint32_t count = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    // The directory must end exactly where the end record starts.
    if (at + qsizetype(le(zip, end + 12, 4)) != end)
        return std::nullopt;
    std::vector<ZipEntryRead> entries;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 46 > end || le(zip, at, 4) != 0x02014B50)
            return std::nullopt;
        const uint32_t method = le(zip, at + 10, 2);
        const uint32_t crc = le(zip, at + 16, 4);
        const uint32_t compressedSize = le(zip, at + 20, 4);
        const uint32_t size = le(zip, at + 24, 4);
        const uint32_t nameLength = le(zip, at + 28, 2);
        const uint32_t skip = nameLength + le(zip, at + 30, 2) + le(zip, at + 32, 2);
        const qsizetype local = le(zip, at + 42, 4);
        ZipEntryRead entry;
        entry.name = zip.mid(at + 46, nameLength);
        // The upper 16 bits of the external attributes carry the Unix mode.
        entry.mode = le(zip, at + 38, 4) >> 16;
        at += 46 + skip;

        // The local header must repeat the central entry's CRC, sizes and name, so an entry whose
        // local header leaves them zero is refused.
        if (local + 30 > zip.size() || le(zip, local, 4) != 0x04034B50 || le(zip, local + 14, 4) != crc
            || le(zip, local + 18, 4) != compressedSize || le(zip, local + 22, 4) != size
            || zip.mid(local + 30, le(zip, local + 26, 2)) != entry.name)
            return std::nullopt;
        const qsizetype dataAt = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        const QByteArray stored = zip.mid(dataAt, compressedSize);
        if (stored.size() != qsizetype(compressedSize))
            return std::nullopt;
        // Method 8 is inflated and method 0 is taken as stored. Any other method fails the whole
        // read.
        std::optional<QByteArray> data = method == 8 ? inflateRaw(stored, size)
                                                     : method == 0 ? std::optional<QByteArray>(stored)
                                                                   : std::nullopt;
        if (!data || data->size() != qsizetype(size)
            || crc32(0, reinterpret_cast<const Bytef*>(data->constData()), uInt(data->size())) != crc)
            return std::nullopt;
        entry.data = *data;
        entries.push_back(entry);
    }
    return entries;
}

std::optional<bool> unzipAccepts(const QString& path)
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(unzip, {QStringLiteral("-tqq"), path});
    // An unzip that runs longer than 60 s counts as a refusal, not as a missing tool.
    if (!process.waitForFinished(60000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace zt::test
