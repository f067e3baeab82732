/*
 * Reads and writes single integer fields and whole row data inside a table's mapped rows, bounding
 * every access by the row's extent. DBLiteRowExtent checks the row address against the calling
 * thread's current view and caps the header's extent at the view's end. fieldAt then places a
 * field at its fixed offset from FieldOffsets or by walking length prefixes, and answers none when
 * the field would run past that extent. WriteFieldValue draws auto-numbers from the table header's
 * counters. SetFieldValue wraps it with the uniqueness test and with removing and re-adding index
 * keys, so the index keeps matching the stored value.
 */
#include "db/DBLiteField.h"

#include "db/DBLiteIndex.h"
#include "db/DBLiteLog.h"
#include "db/DBLiteTable.h"

#include <algorithm>
#include <cstring>

using dblite::kRowHeaderSize;

namespace {

bool isPrefixed(const DBLiteFieldDesc& desc)
{
    return DBLiteStorageClassOf(desc.TypeCode) == kStoragePrefixed;
}

// The prefix width is the type code's low byte: 1 reads a single byte, anything else a 2-byte
// little-endian count.
uint32_t prefixOf(const DBLiteFieldDesc& desc, const uint8_t* at)
{
    return DBLiteSizeByteOf(desc.TypeCode) == 1 ? at[0] : dblite::loadLE<uint16_t>(at);
}

// Where the field that starts `at` bytes into the row ends: past its prefix
// and the bytes the prefix counts, or past its stored size. -1 when it does
// not lie inside the row's first `extent` bytes.
int64_t fieldEnd(const DBLiteFieldDesc& desc, const uint8_t* row, int64_t at, uint32_t extent)
{
    // A field can neither start inside the row header nor past the extent. Example: a short text
    // (0x4201, StoredSize 40) at 20 with prefix 10 ends at 20 + 1 + 10 = 31, while a prefix of 50
    // gives -1.
    if (at < kRowHeaderSize || at > extent)
        return -1;
    int64_t end = at + desc.StoredSize;
    if (isPrefixed(desc)) {
        const uint32_t width = DBLiteSizeByteOf(desc.TypeCode);
        if (at + width > extent)
            return -1;
        const uint32_t length = prefixOf(desc, row + at);
        // A prefix above the field's stored maximum cannot come from a valid write, so the walk
        // stops here instead of following it.
        if (length > desc.StoredSize)
            return -1;
        end = at + width + length;
    }
    return end <= extent ? end : -1;
}

// GetFieldAddress for a row whose extent is known.
uint8_t* fieldAt(const DBLiteTable& table, uint8_t* row, uint32_t field, const uint8_t* previousField,
                 bool skipPrefix, uint32_t extent)
{
    const DBLiteFieldDesc* descs = table.Descriptors();
    int64_t offset = table.FieldOffsets()[field];
    // A negative entry in FieldOffsets marks a field whose place depends on the lengths of
    // prefixed fields before it. Given the previous field's address, only that field's end is
    // needed; otherwise DBLiteFieldOffsetInRow walks from the row's start.
    if (offset < 0)
        offset = previousField && field > 0 ? fieldEnd(descs[field - 1], row, previousField - row, extent)
                                            : DBLiteFieldOffsetInRow(table, row, field, extent);
    // The -1 from fieldEnd or from the walk ends up here, as does any offset inside the header.
    if (offset < kRowHeaderSize)
        return nullptr;
    const DBLiteFieldDesc& desc = descs[field];
    if (isPrefixed(desc)) {
        const uint32_t width = DBLiteSizeByteOf(desc.TypeCode);
        // For a prefixed field only the prefix is checked here; GetFieldText checks the bytes the
        // prefix counts.
        if (offset + width > extent)
            return nullptr;
        if (skipPrefix)
            offset += width;
    } else if (offset + desc.StoredSize > extent) {
        return nullptr;
    }
    return row + offset;
}

uint64_t loadWidth(const uint8_t* at, uint32_t width)
{
    // Starting from zero widens a narrower field with zeros, so a 2-byte 0xFFFF reads as 65535
    // whatever the field's sign.
    uint64_t value = 0;
    std::memcpy(&value, at, width); // little-endian: the low bytes
    return value;
}

void storeWidth(uint8_t* at, uint32_t width, uint64_t value)
{
    std::memcpy(at, &value, width);
}

bool listsRow(const DBLiteRowIdList* rows, uint64_t rowId)
{
    return rows && RowIdListHas(*rows, rowId);
}

QString rowText(DBLiteTable& table, uint8_t* row, uint32_t field)
{
    return QStringLiteral("Table=%1.  Field=%2.  RowId=%3")
        .arg(table.ShortName())
        .arg(field)
        .arg(table.FileMap().RowId(row));
}

} // namespace

uint32_t DBLiteIntegerWidth(uint16_t typeCode)
{
    // Kind 0x11 covers the unsigned codes and 0x12 the signed ones; Float32 (0x13) and the keys
    // (0x14) give 0. Example: 0x1204 gives 4, and 0x1203 gives 0.
    const uint32_t kind = typeCode >> 8;
    if (kind != 0x11 && kind != 0x12)
        return 0;
    const uint32_t width = DBLiteSizeByteOf(typeCode);
    return width == 1 || width == 2 || width == 4 || width == 8 ? width : 0;
}

uint32_t DBLiteRowExtent(DBLiteTable& table, const uint8_t* row)
{
    const DBLiteView& view = table.FileMap().CurrentView();
    // An address kept from another view, or from before a growth unmapped
    // every view, points at nothing the thread may touch.
    if (!view.ViewAddress || row < view.ViewAddress || row + kRowHeaderSize > view.ViewAddress + view.ViewLength)
        throw DBLITE_EXCEPTION(QStringLiteral("DBlite error: Row address outside the thread's view."),
                               table.ShortName(), -1);
    const uint32_t extent = dblite::RowHeader(const_cast<uint8_t*>(row)).Extent();
    // Example: a header extent of 200 with only 150 bytes left before the view's end gives 150.
    return uint32_t(std::min<int64_t>(extent, view.ViewAddress + view.ViewLength - row));
}

bool DBLiteKeyTakenByOtherRow(const DBLiteTable& table, uint32_t field, const uint8_t* key, uint64_t rowId)
{
    // A field number out of range never blocks a write.
    if (field >= table.FieldCount())
        return false;
    const DBLiteFieldDesc& desc = table.Descriptors()[field];
    const uint32_t kind = desc.IndexKind;
    if (kind != kIndexBTreeUnique && kind != kIndexBTreeUniqueT2 && kind != kIndexStdUnique)
        return false;
    // A 16-byte key goes to the 128-bit lookup; other widths load the key's low bytes as an
    // integer.
    const uint32_t width = DBLiteKeyWidth(desc.TypeCode);
    DBLiteKeyFound found;
    if (width == 16)
        found = FindKey128(table, field, key);
    else if (width != 0)
        found = FindKey(table, field, loadWidth(key, width));
    // A RowId of 0 means no row holds the key; finding the row itself is no conflict.
    if (found.RowId == 0 || found.RowId == rowId)
        return false;
    // For a T2 index a run that already holds `rowId` counts as this row's own, so the row may
    // keep or rewrite its value inside that run.
    return !(kind == kIndexBTreeUniqueT2 && listsRow(found.Rows, rowId));
}

uint8_t* GetFieldAddress(DBLiteTable& table, uint8_t* row, uint32_t field, const uint8_t* previousField,
                         bool skipPrefix)
{
    if (!row || field >= table.FieldCount())
        return nullptr;
    // Computing the extent here also throws when the row lies outside the thread's view.
    return fieldAt(table, row, field, previousField, skipPrefix, DBLiteRowExtent(table, row));
}

uint64_t GetFieldValue(DBLiteTable& table, uint8_t* row, uint32_t field)
{
    if (!row || field >= table.FieldCount())
        return 0;
    const uint32_t width = DBLiteIntegerWidth(table.Descriptors()[field].TypeCode);
    if (width == 0)
        return 0;
    const uint32_t extent = DBLiteRowExtent(table, row);
    const uint8_t* at = fieldAt(table, row, field, nullptr, false, extent);
    // fieldAt checked StoredSize; this also checks the integer's width against the row's end.
    if (!at || at + width > row + extent)
        return 0;
    return loadWidth(at, width);
}

void WriteFieldValue(DBLiteTable& table, uint8_t* row, uint8_t*& cursor, uint32_t field, uint64_t value)
{
    if (!row || field >= table.FieldCount())
        return;
    const uint32_t extent = DBLiteRowExtent(table, row);
    // A given cursor is taken as the field's place and is only bounds-checked below.
    if (!cursor)
        cursor = fieldAt(table, row, field, nullptr, false, extent);
    const DBLiteFieldDesc& desc = table.Descriptors()[field];
    const uint32_t width = DBLiteIntegerWidth(desc.TypeCode);
    // Non-integer fields are stepped over by their stored size, so a run of calls still walks
    // field by field.
    if (width == 0) {
        if (cursor)
            cursor += desc.StoredSize;
        return;
    }
    if (!cursor || cursor < row + kRowHeaderSize || cursor + width > row + extent) {
        DBLITE_LOG(QStringLiteral("DBlite error: Field outside its row not written."), LOG_ERROR,
                   rowText(table, row, field), -1);
        // The cursor advances even when nothing is written, so later fields in the same pass keep
        // their places.
        if (cursor)
            cursor += desc.StoredSize;
        return;
    }
    // The header counter is raised before storing. Example: AutoNumber64 at 41 becomes 42, and 42
    // is stored whatever `value` says.
    if (desc.AutoNumberWidth == 8 && desc.TypeCode == kTypeInteger64) {
        const dblite::TableHeader header = table.Header();
        const uint64_t number = header.AutoNumber64() + 1;
        header.SetAutoNumber64(number);
        storeWidth(cursor, 8, number);
    } else if (desc.AutoNumberWidth == 4 && desc.TypeCode == kTypeInteger32) {
        const dblite::TableHeader header = table.Header();
        const uint32_t number = header.AutoNumber32() + 1;
        header.SetAutoNumber32(number);
        storeWidth(cursor, 4, number);
    } else if (desc.AutoNumberWidth == 0) {
        storeWidth(cursor, width, value);
    }
    cursor += desc.StoredSize;
}

bool SetFieldValue(DBLiteTable& table, uint8_t* row, uint32_t field, uint64_t value)
{
    if (!row || field >= table.FieldCount())
        return false;
    // The value's low bytes come first, as DBLiteKeyTakenByOtherRow reads a key narrower than 8
    // bytes.
    uint8_t key[8];
    storeWidth(key, 8, value);
    if (DBLiteKeyTakenByOtherRow(table, field, key, table.FileMap().RowId(row)))
        return false;
    const DBLiteIndexList* indexes = table.Indexes();
    const bool indexed = indexes && field < indexes->Slots.size() && indexes->Slots[field];

    const uint32_t width = DBLiteIntegerWidth(table.Descriptors()[field].TypeCode);
    const uint32_t extent = DBLiteRowExtent(table, row);
    uint8_t* at = fieldAt(table, row, field, nullptr, false, extent);
    uint8_t old[8] = {};
    // The old bytes are saved only when the whole integer lies inside the row, so they can be put
    // back.
    const bool restorable = at && width != 0 && at + width <= row + extent;
    if (restorable)
        std::memcpy(old, at, width);

    // Keys are removed while the row still holds the old value.
    if (indexed)
        RemoveKeys(table, row, int32_t(field));
    uint8_t* cursor = at;
    WriteFieldValue(table, row, cursor, field, value);
    // AddKeys answering anything but -1 counts as failure: the old bytes go back and their keys
    // are added again, so the index again matches the row.
    if (indexed && AddKeys(table, row, int32_t(field)) != -1) {
        if (restorable)
            std::memcpy(at, old, width);
        AddKeys(table, row, int32_t(field));
        DBLITE_LOG(QStringLiteral("DBlite error: New field value not indexed; the old value is kept."), LOG_ERROR,
                   rowText(table, row, field), -1);
        return false;
    }
    return true;
}

uint32_t GetRowData(DBLiteTable& table, uint8_t* row, void* buffer, uint32_t count)
{
    if (!row)
        return 0;
    const uint32_t dataSize = DBLiteRowExtent(table, row) - kRowHeaderSize;
    // Example: count 0 copies the whole data; count 200 with a data size of 116 copies 116 bytes
    // and zeroes the other 84.
    const uint32_t copied = count == 0 ? dataSize : std::min(count, dataSize);
    std::memcpy(buffer, row + kRowHeaderSize, copied);
    if (count > copied)
        std::memset(static_cast<uint8_t*>(buffer) + copied, 0, count - copied);
    return copied;
}

void SetRowData(DBLiteTable& table, uint8_t* row, const void* data, uint32_t count, bool numbering)
{
    if (!row)
        return;
    const uint32_t dataSize = DBLiteRowExtent(table, row) - kRowHeaderSize;
    if (count > dataSize)
        DBLITE_LOG(QStringLiteral("DBlite error: Row data longer than the row; the excess is dropped."), LOG_ERROR,
                   QStringLiteral("Table=%1.  RowId=%2.  Bytes=%3.  DataSize=%4")
                       .arg(table.ShortName())
                       .arg(table.FileMap().RowId(row))
                       .arg(count)
                       .arg(dataSize),
                   -1);
    const uint32_t copied = std::min(count, dataSize);
    if (data)
        std::memcpy(row + kRowHeaderSize, data, copied);
    else
        std::memset(row + kRowHeaderSize, 0, copied);
    if (!numbering)
        return;
    // Numbering runs after the copy, so the numbers overwrite whatever `data` held in those
    // fields. Each field starts with a null cursor, so it is found by its own address.
    for (uint32_t field = 0; field < table.FieldCount(); ++field) {
        if (table.Descriptors()[field].AutoNumberWidth == 0)
            continue;
        uint8_t* cursor = nullptr;
        WriteFieldValue(table, row, cursor, field, 0);
    }
}
