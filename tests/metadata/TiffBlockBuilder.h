#pragma once

// TIFF blocks put together in memory, in either byte order, for the
// directory reader's and the picture classification's tests.

#include "metadata/MetadataImageExifData.h"

#include <QByteArray>
#include <QString>

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace metadatatest {

class TiffBlock {
public:
    struct Entry {
        uint16_t tag = 0;
        uint16_t type = 0;
        uint32_t count = 0;
        QByteArray field; // the 4 bytes of the value field as stored
    };

    explicit TiffBlock(bool littleEndian) : m_little(littleEndian)
    {
        m_bytes.append(littleEndian ? "II" : "MM");
        append16(42);
        append32(8);
    }

    bool little() const { return m_little; }
    QByteArray& bytes() { return m_bytes; }
    uint32_t size() const { return uint32_t(m_bytes.size()); }

    QByteArray n16(uint16_t v) const
    {
        QByteArray b(2, '\0');
        b[m_little ? 0 : 1] = char(v & 0xFF);
        b[m_little ? 1 : 0] = char(v >> 8);
        return b;
    }
    QByteArray n32(uint32_t v) const
    {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            b.append(char(v >> (8 * (m_little ? i : 3 - i))));
        return b;
    }
    QByteArray n64(uint64_t v) const
    {
        return m_little ? n32(uint32_t(v)) + n32(uint32_t(v >> 32)) : n32(uint32_t(v >> 32)) + n32(uint32_t(v));
    }
    void append16(uint16_t v) { m_bytes.append(n16(v)); }
    void append32(uint32_t v) { m_bytes.append(n32(v)); }

    // Appends bytes at the end; returns their offset.
    uint32_t blob(const QByteArray& b)
    {
        const uint32_t at = size();
        m_bytes.append(b);
        if (m_bytes.size() % 2)
            m_bytes.append('\0');
        return at;
    }

    // An entry whose values are `values` (already in block order): inline
    // when they fit in 4 bytes, else in a blob.
    Entry entry(uint16_t tag, uint16_t type, uint32_t count, const QByteArray& values, bool forceOffset = false)
    {
        if (values.size() <= 4 && !forceOffset)
            return {tag, type, count, values + QByteArray(4 - values.size(), '\0')};
        return {tag, type, count, n32(blob(values))};
    }
    Entry shorts(uint16_t tag, const std::vector<uint16_t>& v, uint16_t type = 3)
    {
        QByteArray b;
        for (uint16_t x : v)
            b.append(n16(x));
        return entry(tag, type, uint32_t(v.size()), b);
    }
    Entry longs(uint16_t tag, const std::vector<uint32_t>& v, uint16_t type = 4)
    {
        QByteArray b;
        for (uint32_t x : v)
            b.append(n32(x));
        return entry(tag, type, uint32_t(v.size()), b);
    }
    Entry ascii(uint16_t tag, const QByteArray& text, uint16_t type = 2)
    {
        return entry(tag, type, uint32_t(text.size()), text);
    }
    Entry rationals(uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& v, uint16_t type = 5)
    {
        QByteArray b;
        for (auto [n, d] : v)
            b.append(n32(n)).append(n32(d));
        return entry(tag, type, uint32_t(v.size()), b);
    }
    // An entry with its value field given as a number (an offset, say).
    Entry raw(uint16_t tag, uint16_t type, uint32_t count, uint32_t field) { return {tag, type, count, n32(field)}; }

    // Appends a directory; returns its offset.
    uint32_t directory(const std::vector<Entry>& entries, uint32_t next = 0)
    {
        const uint32_t at = size();
        append16(uint16_t(entries.size()));
        for (const Entry& e : entries) {
            append16(e.tag);
            append16(e.type);
            append32(e.count);
            m_bytes.append(e.field);
        }
        append32(next);
        return at;
    }
    // Rewrites the 32-bit number at `at`.
    void patch32(uint32_t at, uint32_t v) { m_bytes.replace(at, 4, n32(v)); }
    // Where the value field of entry `i` of the directory at `dir` stands.
    static uint32_t fieldAt(uint32_t dir, uint32_t i) { return dir + 2 + 12 * i + 8; }

    // Points `data` at the block.
    void attach(ExifData& data, const QString& fileName = QStringLiteral("block.tif")) const
    {
        data.DataStart = reinterpret_cast<const uint8_t*>(m_bytes.constData());
        data.DataLength = uint64_t(m_bytes.size());
        data.LittleEndian = m_little;
        data.FileName = fileName;
    }

private:
    bool m_little;
    QByteArray m_bytes;
};

} // namespace metadatatest
