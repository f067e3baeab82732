/*
 * Reads and writes the UTF-16 text fields of a row: fixed buffers ended by a 0 character, and
 * texts with a 1- or 2-byte byte count. Each call finds the field from an optional cursor or
 * through GetFieldAddress and bounds it by DBLiteRowExtent. It then moves the cursor past the
 * field, or to the row's end on failure, so calls in sequence walk the fields in order. Texts are
 * cut on whole characters, never between surrogate halves; DBLiteKeptTextLength gives the length
 * SetFieldText keeps before any cut at the row's end.
 */
#include "db/DBLiteFieldText.h"

#include "db/DBLiteField.h"
#include "db/DBLiteLog.h"
#include "db/DBLiteTable.h"

#include <algorithm>
#include <cstring>

using dblite::kRowHeaderSize;

namespace {

bool isPrefixedText(uint16_t type)
{
    return type == kTypeShortText || type == kTypeLongText;
}

// At most `count` characters of `text`, one fewer when the last of them would
// be the first half of a surrogate pair.
qsizetype cutOnCharacter(const QString& text, qsizetype count)
{
    count = std::min(count, text.size());
    // Example: a 5-character text with a surrogate pair at 2 and 3, cut to 3, ends on a high
    // surrogate, so the count becomes 2.
    if (count > 0 && count < text.size() && text.at(count - 1).isHighSurrogate())
        --count;
    return count;
}

void logRow(DBLiteTable& table, uint8_t* row, uint32_t field, const QString& message, int32_t level)
{
    DBLITE_LOG(message, level,
               QStringLiteral("Table=%1.  Field=%2.  RowId=%3")
                   .arg(table.ShortName())
                   .arg(field)
                   .arg(table.FileMap().RowId(row)),
               -1);
}

uint8_t* startOf(DBLiteTable& table, uint8_t* row, uint8_t** cursor, uint32_t field)
{
    // A set cursor takes precedence; otherwise the lookup does not skip the prefix, so `at` points
    // at the prefix.
    return cursor && *cursor ? *cursor : GetFieldAddress(table, row, field);
}

void moveCursor(uint8_t** cursor, uint8_t* to)
{
    if (cursor)
        *cursor = to;
}

} // namespace

QString GetFieldText(DBLiteTable& table, uint8_t* row, uint8_t** cursor, uint32_t field)
{
    if (!row || field >= table.FieldCount())
        return {};
    const DBLiteFieldDesc& desc = table.Descriptors()[field];
    if (!isPrefixedText(desc.TypeCode) && desc.TypeCode != kTypeText)
        return {};
    uint8_t* const end = row + DBLiteRowExtent(table, row);
    uint8_t* at = startOf(table, row, cursor, field);
    const bool inRow = at && at >= row + kRowHeaderSize && at <= end;

    if (desc.TypeCode == kTypeText) {
        if (!inRow || at + desc.StoredSize > end) {
            logRow(table, row, field, QStringLiteral("DBlite error: Text field outside its row read as empty."),
                   LOG_ERROR);
            moveCursor(cursor, end);
            return {};
        }
        qsizetype length = 0;
        // A full buffer with no 0 character reads as StoredSize / 2 characters.
        const qsizetype most = desc.StoredSize / 2;
        while (length < most && dblite::loadLE<uint16_t>(at + 2 * length) != 0)
            ++length;
        QString text(length, Qt::Uninitialized);
        std::memcpy(text.data(), at, size_t(2 * length));
        moveCursor(cursor, at + desc.StoredSize);
        return text;
    }

    const uint32_t width = DBLiteSizeByteOf(desc.TypeCode);
    // UINT32_MAX makes the test below fail when the prefix itself cannot be read.
    const uint32_t prefix = !inRow || at + width > end ? UINT32_MAX
                            : width == 1               ? at[0]
                                                       : dblite::loadLE<uint16_t>(at);
    if (prefix > desc.StoredSize || at + width + prefix > end) {
        logRow(table, row, field, QStringLiteral("DBlite error: Text length beyond its field or row read as empty."),
               LOG_ERROR);
        moveCursor(cursor, end);
        return {};
    }
    // The closing 0 character is counted by the prefix, not part of the text.
    const qsizetype length = prefix == 0 ? 0 : qsizetype(prefix - 1) / 2;
    QString text(length, Qt::Uninitialized);
    std::memcpy(text.data(), at + width, size_t(2 * length));
    moveCursor(cursor, at + width + prefix);
    return text;
}

void SetFieldText(DBLiteTable& table, uint8_t* row, uint8_t** cursor, uint32_t field, const QString& text)
{
    if (!row || field >= table.FieldCount())
        return;
    const DBLiteFieldDesc& desc = table.Descriptors()[field];
    if (!isPrefixedText(desc.TypeCode) && desc.TypeCode != kTypeText)
        return;
    uint8_t* const end = row + DBLiteRowExtent(table, row);
    uint8_t* at = startOf(table, row, cursor, field);
    const bool inRow = at && at >= row + kRowHeaderSize && at <= end;
    // One character is kept for the closing 0. Example: StoredSize 64 allows 31 characters.
    const qsizetype most = std::max<qsizetype>(0, qsizetype(desc.StoredSize / 2) - 1);

    if (desc.TypeCode == kTypeText) {
        if (!inRow || at + desc.StoredSize > end) {
            logRow(table, row, field, QStringLiteral("DBlite error: Text field outside its row not written."),
                   LOG_ERROR);
            moveCursor(cursor, end);
            return;
        }
        const qsizetype length = cutOnCharacter(text, most);
        // Zeroing the whole buffer first leaves the 0 after the text and clears what a longer old
        // text left behind.
        std::memset(at, 0, desc.StoredSize);
        std::memcpy(at, text.constData(), size_t(2 * length));
        moveCursor(cursor, at + desc.StoredSize);
        return;
    }

    const uint32_t width = DBLiteSizeByteOf(desc.TypeCode);
    // The prefix, the characters and their closing 0 character.
    if (!inRow || at + width + 2 > end) {
        logRow(table, row, field, QStringLiteral("DBlite error: Text field outside its row not written."), LOG_ERROR);
        moveCursor(cursor, end);
        return;
    }
    qsizetype length = std::min(most, text.size());
    if (width == 1)
        length = std::min<qsizetype>(length, (255 - 2) / 2);
    // The number of characters that fit between the prefix and the row's end once the closing 0
    // has its 2 bytes.
    const qsizetype room = (end - at - width - 2) / 2;
    if (length > room) {
        length = room;
        logRow(table, row, field, QStringLiteral("DBlite warning: Text cut at the end of its row."), LOG_WARNING);
    }
    // The surrogate cut comes after every other limit, so none of them can split a pair.
    length = cutOnCharacter(text, length);
    // Example: 10 characters give a prefix of 22.
    const auto bytes = uint32_t(2 * length + 2);
    if (width == 1)
        at[0] = uint8_t(bytes);
    else
        dblite::storeLE<uint16_t>(at, uint16_t(bytes));
    std::memcpy(at + width, text.constData(), size_t(2 * length));
    dblite::storeLE<uint16_t>(at + width + 2 * length, 0);
    // The cursor moves past the bytes written, not past StoredSize, as GetFieldText advances by
    // the prefix.
    moveCursor(cursor, at + width + bytes);
}

qsizetype DBLiteKeptTextLength(const DBLiteFieldDesc& field, const QString& text)
{
    // The same limits as SetFieldText, without the cut at the row's end.
    qsizetype length = std::min(std::max<qsizetype>(0, qsizetype(field.StoredSize / 2) - 1), text.size());
    if (DBLiteSizeByteOf(field.TypeCode) == 1)
        length = std::min<qsizetype>(length, (255 - 2) / 2);
    return cutOnCharacter(text, length);
}
