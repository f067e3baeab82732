#include "settings/LangFile.h"

#include "platform/RegularFile.h"
#include "platform/WinErrors.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

constexpr char kMagic[4] = {'Z', 'L', 'N', 'G'};
constexpr uint16_t kVersion = 1;
constexpr qsizetype kHeaderSize = 4 + 2 + 4;
constexpr qsizetype kEntryHeaderSize = 2 + 4;
// Far above any real language (about a thousand texts of a few hundred bytes).
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

template <class T>
void append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, qsizetype(sizeof(T)));
}

template <class T>
T readAt(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<T>(bytes.constData() + at);
}

// Reads pieces of an open file at given offsets through one window, so that
// walking many short entries costs few system calls and skipping a long one
// costs none.
class TWindowedFile {
public:
    TWindowedFile(int fd, qint64 size)
        : fd_(fd)
        , size_(size)
    {
    }

    qint64 size() const { return size_; }

    // `n` bytes at `at` into `out`; false with the reason when they cannot be
    // read (the caller has checked that they lie within the size).
    bool read(qint64 at, qsizetype n, QByteArray& out, QString& error)
    {
        if (at >= windowAt_ && at + n <= windowAt_ + window_.size()) {
            out = window_.mid(qsizetype(at - windowAt_), n);
            return true;
        }
        if (n > kWindowSize) {
            out.resize(n);
            return readFully(at, out, error);
        }
        window_.resize(qsizetype(std::min<qint64>(kWindowSize, size_ - at)));
        windowAt_ = at;
        if (!readFully(at, window_, error)) {
            window_.clear();
            return false;
        }
        out = window_.left(n);
        return true;
    }

private:
    static constexpr qsizetype kWindowSize = 64 * 1024;

    bool readFully(qint64 at, QByteArray& into, QString& error)
    {
        qsizetype done = 0;
        while (done < into.size()) {
            const ssize_t got = ::pread(fd_, into.data() + done, size_t(into.size() - done), off_t(at + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                // Shorter than at the open: the file changed under the reader.
                error = got < 0 ? platform::errnoText(errno) : QStringLiteral("file cut short while read");
                return false;
            }
            done += qsizetype(got);
        }
        return true;
    }

    const int fd_;
    const qint64 size_;
    QByteArray window_;
    qint64 windowAt_ = 0;
};

} // namespace

QByteArray EncodeLangFile(const std::map<uint16_t, QByteArray>& entries)
{
    QByteArray out(kMagic, 4);
    append<uint16_t>(out, kVersion);
    append<uint32_t>(out, uint32_t(entries.size()));
    for (const auto& [id, text] : entries) {
        append<uint16_t>(out, id);
        append<uint32_t>(out, uint32_t(text.size()));
        out.append(text);
    }
    return out;
}

namespace {

// Reads `n` bytes at `at` of a language file (within its size) into `out`;
// false with the reason when they cannot be read.
using TReadAt = std::function<bool(qint64 at, qsizetype n, QByteArray& out, QString& error)>;

// The entries of a language file of `size` bytes: with no `wanted`, all of
// them, the file checked to its end; else only those, the walk ending once
// each is found or at the head's bounds (then `stoppedAtBound` is set), and
// of each only what the table keeps. Every length is checked against the
// size.
TLangTablePtr decodeEntries(const TReadAt& readBytes, qint64 size, const std::set<uint16_t>* wanted,
                            bool* stoppedAtBound, QString& error)
{
    QByteArray bytes;
    if (size < kHeaderSize || !readBytes(0, kHeaderSize, bytes, error) ||
        std::memcmp(bytes.constData(), kMagic, 4) != 0) {
        if (error.isEmpty())
            error = QStringLiteral("not a language file");
        return nullptr;
    }
    if (readAt<uint16_t>(bytes, 4) != kVersion) {
        error = QStringLiteral("language file version %1 not supported").arg(readAt<uint16_t>(bytes, 4));
        return nullptr;
    }
    const uint32_t count = readAt<uint32_t>(bytes, 6);
    std::map<uint16_t, QByteArray> entries;
    qint64 at = kHeaderSize;
    uint32_t i = 0;
    for (; i < count && (!wanted || entries.size() < wanted->size()); ++i) {
        if (wanted && (i == kLangHeadEntries || at >= kLangHeadBytes)) {
            *stoppedAtBound = true;
            break;
        }
        if (size - at < kEntryHeaderSize) {
            error = QStringLiteral("entry %1 of %2 cut short").arg(i).arg(count);
            return nullptr;
        }
        if (!readBytes(at, kEntryHeaderSize, bytes, error))
            return nullptr;
        const uint16_t id = readAt<uint16_t>(bytes, 0);
        const uint32_t length = readAt<uint32_t>(bytes, 2);
        at += kEntryHeaderSize;
        if (qint64(length) > size - at) {
            error = QStringLiteral("text %1 longer than the data left").arg(id);
            return nullptr;
        }
        if (!wanted || wanted->count(id) != 0) {
            // One byte past what the table keeps tells it where a character
            // that the cut would split begins.
            const qsizetype kept =
                wanted ? std::min<qsizetype>(qsizetype(length), TLangTable::kMaxEntryBytes + 1) : qsizetype(length);
            QByteArray text;
            if (!readBytes(at, kept, text, error))
                return nullptr;
            if (!entries.emplace(id, text).second) {
                error = QStringLiteral("text %1 given twice").arg(id);
                return nullptr;
            }
        }
        at += qint64(length);
    }
    if (i == count && at != size) {
        error = QStringLiteral("%1 bytes after the last text").arg(size - at);
        return nullptr;
    }
    return std::make_shared<const TLangTable>(entries);
}

} // namespace

TLangTablePtr DecodeLangFile(const QByteArray& bytes, QString& error)
{
    error.clear();
    const TReadAt fromBytes = [&bytes](qint64 at, qsizetype n, QByteArray& out, QString&) {
        out = bytes.mid(qsizetype(at), n);
        return true;
    };
    return decodeEntries(fromBytes, bytes.size(), nullptr, nullptr, error);
}

TLangTablePtr ReadLangFile(const QString& path, QString& error)
{
    QByteArray bytes;
    switch (platform::readRegularFile(path, kMaxFileSize, bytes, error)) {
    case platform::RegularFileRead::Read:
        return DecodeLangFile(bytes, error);
    case platform::RegularFileRead::Missing:
        error = QStringLiteral("No such file or directory");
        return nullptr;
    case platform::RegularFileRead::Refused:
        return nullptr;
    }
    return nullptr;
}

TLangTablePtr ReadLangFileEntries(const QString& path, const std::set<uint16_t>& wanted, bool& stoppedAtBound,
                                  QString& error)
{
    stoppedAtBound = false;
    platform::UniqueFd fd(-1);
    qint64 size = 0;
    switch (platform::openRegularFile(path, kMaxFileSize, fd, size, error)) {
    case platform::RegularFileRead::Read:
        break;
    case platform::RegularFileRead::Missing:
        error = QStringLiteral("No such file or directory");
        return nullptr;
    case platform::RegularFileRead::Refused:
        return nullptr;
    }
    TWindowedFile file(fd.fd, size);
    const TReadAt fromFile = [&file](qint64 at, qsizetype n, QByteArray& out, QString& reason) {
        return file.read(at, n, out, reason);
    };
    return decodeEntries(fromFile, size, &wanted, &stoppedAtBound, error);
}
