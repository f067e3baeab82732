#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

// One language's texts by number. Immutable once built, so any thread may
// read a table that it holds.
class TLangTable {
public:
    // The longest text an entry gives, in UTF-8 bytes; longer ones are cut.
    static constexpr qsizetype kMaxEntryBytes = 4096;

    // From entries of UTF-8 bytes: each ends at its first NUL and is cut to
    // kMaxEntryBytes at a character boundary; bytes that are not UTF-8 read
    // as U+FFFD.
    explicit TLangTable(const std::map<uint16_t, QByteArray>& entries);

    // True when the table has an entry for `id` (possibly empty), which then
    // goes to `text`.
    bool find(int32_t id, QString& text) const;
    // True when the entry exists and is not empty.
    bool hasText(int32_t id) const;
    // The entry read as a decimal integer; false when missing or not one.
    bool findInt(int32_t id, int32_t& value) const;

private:
    QHash<uint16_t, QString> texts_;
};

using TLangTablePtr = std::shared_ptr<const TLangTable>;
