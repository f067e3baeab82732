#include "settings/LangFile.h"

#include "platform/RegularFile.h"

#include <QtEndian>

#include <cstring>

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

TLangTablePtr DecodeLangFile(const QByteArray& bytes, QString& error)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic, 4) != 0) {
        error = QStringLiteral("not a language file");
        return nullptr;
    }
    if (readAt<uint16_t>(bytes, 4) != kVersion) {
        error = QStringLiteral("language file version %1 not supported").arg(readAt<uint16_t>(bytes, 4));
        return nullptr;
    }
    const uint32_t count = readAt<uint32_t>(bytes, 6);
    std::map<uint16_t, QByteArray> entries;
    qsizetype at = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes.size() - at < kEntryHeaderSize) {
            error = QStringLiteral("entry %1 of %2 cut short").arg(i).arg(count);
            return nullptr;
        }
        const uint16_t id = readAt<uint16_t>(bytes, at);
        const uint32_t length = readAt<uint32_t>(bytes, at + 2);
        at += kEntryHeaderSize;
        if (uint64_t(length) > uint64_t(bytes.size() - at)) {
            error = QStringLiteral("text %1 longer than the data left").arg(id);
            return nullptr;
        }
        if (!entries.emplace(id, bytes.mid(at, qsizetype(length))).second) {
            error = QStringLiteral("text %1 given twice").arg(id);
            return nullptr;
        }
        at += qsizetype(length);
    }
    if (at != bytes.size()) {
        error = QStringLiteral("%1 bytes after the last text").arg(bytes.size() - at);
        return nullptr;
    }
    return std::make_shared<const TLangTable>(entries);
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
