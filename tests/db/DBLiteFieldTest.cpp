/*
 * Tests how single fields of a row are written, read and located, through the row fixture's open,
 * insert, row and value helpers. Each test opens a table from a field list, inserts rows, then,
 * inside a read or write section, calls the field functions on the row's address. A row's first 16
 * bytes are its header, so its first field starts at offset 16. The texts tests also check that
 * nothing is written past a row's end into the row placed after it, and that broken length
 * prefixes are read as empty and logged.
 */
#include "DBLiteRowTestSupport.h"

#include <array>

using namespace zt::test;

namespace {

// All setup, tables and helpers come from DBLiteRowFixture; the fixture adds nothing of its own.
class DBLiteFields : public DBLiteRowFixture {};

// Every integer type in its width, between two guard fields that must not
// change; a float and a key are not written by the integer operations.
TEST_F(DBLiteFields, IntegersAreWrittenInTheirWidthAndReadWidenedWithZeros)
{
    // One integer or non-integer field type: the value handed to the setter and the value the
    // getter must answer.
    struct Case {
        uint16_t type;
        uint32_t size;
        uint64_t written;
        uint64_t read;
    };
    const Case cases[] = {
        {kTypeUnsigned8, 1, 0x1234, 0x34},
        {kTypeInteger8, 1, uint64_t(-1), 0xFF}, // 255, not -1
        {kTypeUnsigned16, 2, 0x123456, 0x3456},
        {kTypeInteger16, 2, uint64_t(-2), 0xFFFE},
        {kTypeUnsigned32, 4, 0x1122334455, 0x22334455},
        {kTypeInteger32, 4, uint64_t(-3), 0xFFFFFFFD},
        {kTypeUnsigned64, 8, 0x8877665544332211, 0x8877665544332211},
        {kTypeInteger64, 8, uint64_t(-4), uint64_t(-4)},
        {kTypeFloat32, 4, 0x3F800000, 0},
        {kTypeKey128, 16, 7, 0},
    };
    // Each case has its own table, named after its type in hex, with a one-byte guard field on
    // either side of the field under test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DBLiteTable& table = open(QStringLiteral("T%1").arg(c.type, 0, 16),
                                  {dbField(kTypeUnsigned8, 1), dbField(c.type, c.size), dbField(kTypeUnsigned8, 1)});
        // Every byte of the row's data starts as 0xAA, so any byte that changes was written.
        const uint64_t id = insert(table, std::vector<uint8_t>(c.size + 2, 0xAA));
        const DBLiteWriteSection section(table);
        uint8_t* at = row(table, id);
        EXPECT_TRUE(SetFieldValue(table, at, 1, c.written));
        EXPECT_EQ(GetFieldValue(table, at, 1), c.read);
        // The float and key cases read 0, so their first data byte must still be the fill byte.
        if (c.read == 0) {
            EXPECT_EQ(at[17], 0xAA); // not an integer: not written
        }
        // The guards sit right before the field (offset 16) and right after it (offset 17 plus the
        // field's size); for the 4-byte case that is offset 21.
        EXPECT_EQ(at[16], 0xAA);
        EXPECT_EQ(at[16 + 1 + c.size], 0xAA);

        // The cursor moves on by the stored size whatever the type.
        uint8_t* cursor = nullptr;
        // Starting from a null cursor, the write walks to field 1 itself and leaves the cursor
        // just past the field.
        WriteFieldValue(table, at, cursor, 1, c.written);
        EXPECT_EQ(cursor, at + 17 + c.size);
    }
}

// The number field takes its value from the table's 32-bit counter and the serial from the 64-bit
// one, which is why each starts at 1 and follows insertion order.
TEST_F(DBLiteFields, AutoNumbersStartAtOneAndIgnoreTheGivenValue)
{
    DBLiteTable& table = open("TF", FilesTable::fields());
    const uint64_t first = insert(table, FilesTable::data(1, 5, 1));
    const uint64_t second = insert(table, FilesTable::data(2, 5, 2));
    EXPECT_EQ(value(table, first, FilesTable::kNumber), 1u);
    EXPECT_EQ(value(table, first, FilesTable::kSerial), 1u);
    EXPECT_EQ(value(table, second, FilesTable::kNumber), 2u);
    EXPECT_EQ(value(table, second, FilesTable::kSerial), 2u);

    // The setter ignores 77 and takes the counter's next value, 3, because two inserts have
    // already used 1 and 2.
    const DBLiteWriteSection section(table);
    EXPECT_TRUE(SetFieldValue(table, row(table, first), FilesTable::kNumber, 77));
    EXPECT_EQ(value(table, first, FilesTable::kNumber), 3u);
    // Row data copied without numbering keep the numbers they carry.
    std::vector<uint8_t> data = FilesTable::data(1, 5, 1);
    // Byte 35 of the row data lies in the number field; copying with numbering off keeps the 42
    // and does not move either counter.
    data[35] = 42;
    SetRowData(table, row(table, first), data.data(), uint32_t(data.size()), false);
    EXPECT_EQ(value(table, first, FilesTable::kNumber), 42u);
    EXPECT_EQ(table.Header().AutoNumber32(), 3u);
    EXPECT_EQ(table.Header().AutoNumber64(), 2u);
}

// Row a holds code 10 and hash 5, row b code 20 and hash 5; the code index is unique, the hash
// index is not.
TEST_F(DBLiteFields, SetFieldValueKeepsTheIndexesAndRefusesAValueOfAnotherRow)
{
    DBLiteTable& table = open("TF", FilesTable::fields());
    const uint64_t a = insert(table, FilesTable::data(1, 5, 10));
    const uint64_t b = insert(table, FilesTable::data(2, 5, 20));
    const DBLiteWriteSection section(table);

    // "Index std unique": another row's value is refused with nothing changed.
    EXPECT_FALSE(SetFieldValue(table, row(table, b), FilesTable::kCode, 10));
    EXPECT_EQ(value(table, b, FilesTable::kCode), 20u);
    EXPECT_EQ(FindKey(table, FilesTable::kCode, 20).RowId, b);
    // A row's own value is not counted as a clash, so setting it again succeeds.
    EXPECT_TRUE(SetFieldValue(table, row(table, b), FilesTable::kCode, 20)); // its own value
    EXPECT_TRUE(SetFieldValue(table, row(table, b), FilesTable::kCode, 30));
    // RowId 0 means no row holds the key: the old key 20 has been taken out of the index.
    EXPECT_EQ(FindKey(table, FilesTable::kCode, 20).RowId, 0u);
    EXPECT_EQ(FindKey(table, FilesTable::kCode, 30).RowId, b);

    // "Index BTree non unique": the row moves from one list to the other.
    EXPECT_TRUE(SetFieldValue(table, row(table, a), FilesTable::kHash, 6));
    EXPECT_EQ(rowsOf(FindKey(table, FilesTable::kHash, 5)), std::vector<uint64_t>{b});
    EXPECT_EQ(rowsOf(FindKey(table, FilesTable::kHash, 6)), std::vector<uint64_t>{a});
}

// A row may stay in its run or start a new one, but not move into another
// file's run: the run would mix the rows of two files.
TEST_F(DBLiteFields, ARowNeverMovesIntoAnotherRun)
{
    // Rows a1 and a2 share owner 1 and form one run; b1 alone has owner 2.
    DBLiteTable& table = open("TR", RunsTable::fields());
    const uint64_t a1 = insert(table, RunsTable::data(1, 0));
    const uint64_t a2 = insert(table, RunsTable::data(1, 0));
    const uint64_t b1 = insert(table, RunsTable::data(2, 0));
    const DBLiteWriteSection section(table);
    EXPECT_TRUE(SetFieldValue(table, row(table, a2), RunsTable::kOwner, 1)); // the second row of its own run
    EXPECT_FALSE(SetFieldValue(table, row(table, a2), RunsTable::kOwner, 2));
    EXPECT_EQ(rowsOf(FindKey(table, RunsTable::kOwner, 1)), (std::vector<uint64_t>{a1, a2}));
    EXPECT_EQ(rowsOf(FindKey(table, RunsTable::kOwner, 2)), std::vector<uint64_t>{b1});
    // Owner 3 belongs to no row yet, so a2 can leave its run and start a new one.
    EXPECT_TRUE(SetFieldValue(table, row(table, a2), RunsTable::kOwner, 3));
    EXPECT_EQ(rowsOf(FindKey(table, RunsTable::kOwner, 1)), std::vector<uint64_t>{a1});
    EXPECT_EQ(rowsOf(FindKey(table, RunsTable::kOwner, 3)), std::vector<uint64_t>{a2});
}

// The length prefix counts two bytes per UTF-16 unit plus two for the closing character. For
// example, 49 kept units give 49·2+2 = 100, and an empty text gives 2.
TEST_F(DBLiteFields, TextsKeepWhatTheirFieldHoldsAndNeverHalfASurrogatePair)
{
    const QString pair = QString::fromUcs4(U"\U0001F600"); // two UTF-16 units
    struct Case {
        uint32_t field;
        QString text;
        QString kept;
        int prefix; // -1: a field without prefix
    };
    const QString sixty(60, QLatin1Char('x'));
    const QString fortyEight(48, QLatin1Char('y'));
    // A short field keeps at most 49 units and the long field 299. The fixed field keeps 9 units
    // and has no prefix.
    const Case cases[] = {
        {TextsTable::kShort1, sixty, sixty.left(49), 100},
        {TextsTable::kShort1, QString(), QString(), 2},
        {TextsTable::kShort1, fortyEight + pair, fortyEight, 98},      // unit 49 would be the high half
        {TextsTable::kShort1, QString(47, 'z') + pair, QString(47, 'z') + pair, 100},
        {TextsTable::kLong, QString(400, 'w'), QString(299, 'w'), 600},
        {TextsTable::kFixed, QStringLiteral("0123456789AB"), QStringLiteral("012345678"), -1},
        {TextsTable::kFixed, QString(8, 'f') + pair, QString(8, 'f'), -1},
    };
    DBLiteTable& table = open("TT", TextsTable::fields());
    uint32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        // Each case writes into a new row of the same table, with its own number from 1 upward.
        DBLiteRowInsert insertion(table, 0, false);
        uint8_t* at = insertion.Row();
        ASSERT_NE(at, nullptr);
        uint8_t* cursor = nullptr;
        WriteFieldValue(table, at, cursor, TextsTable::kNumber, ++number);
        // The number write moved the cursor; resetting it makes the text writes walk from the
        // start of the row.
        cursor = nullptr;
        for (uint32_t field = TextsTable::kShort1; field <= TextsTable::kFixed; ++field)
            SetFieldText(table, at, &cursor, field, field == c.field ? c.text : QString());
        // Only the kept units grow the row past its all-empty size. For example, 49 units add 2·49
        // = 98 bytes. The fixed field adds nothing, since its size does not depend on its text.
        EXPECT_EQ(cursor, at + 16 + TextsTable::size(0, 0, 0) + 2 * (c.prefix > 0 ? (c.prefix - 2) / 2 : 0));
        if (c.prefix >= 0) {
            const uint8_t* field = GetFieldAddress(table, at, c.field);
            // The long field has a 16-bit little-endian prefix, because 600 would not fit in a
            // byte; the short fields have a one-byte prefix.
            EXPECT_EQ(c.field == TextsTable::kLong ? dblite::loadLE<uint16_t>(field) : field[0], c.prefix);
        }
        cursor = nullptr;
        for (uint32_t field = TextsTable::kShort1; field <= TextsTable::kFixed; ++field)
            EXPECT_EQ(GetFieldText(table, at, &cursor, field), field == c.field ? c.kept : QString()) << field;
        // With no cursor, the read walks the earlier fields from the row's start and must reach
        // the same text.
        EXPECT_EQ(GetFieldText(table, at, nullptr, c.field), c.kept);
        EXPECT_FALSE(insertion.End());
    }
}

// A row sized for short texts takes a long one only up to its own end: the
// row placed right after it keeps its bytes.
TEST_F(DBLiteFields, ATextStopsAtTheEndOfItsRow)
{
    DBLogCapture log;
    DBLiteTable& table = open("TT", TextsTable::fields());
    uint64_t first;
    {
        DBLiteRowInsert insertion(table, TextsTable::size(2, 0, 0), false);
        first = table.FileMap().RowId(insertion.Row());
        ASSERT_FALSE(insertion.End());
    }
    // Row ids are file offsets, so the next row begins right after the first row's header and
    // data.
    const uint64_t next = insert(table, std::vector<uint8_t>(832, 0x5A), 0);
    ASSERT_EQ(next, first + 16 + uint64_t(TextsTable::size(2, 0, 0)));

    const DBLiteWriteSection section(table);
    uint8_t* at = row(table, first);
    uint8_t* cursor = nullptr;
    // Room for 15 characters up to the row's end, the 15th the first half of a pair.
    const QString fourteen(14, QLatin1Char('a'));
    // Only the 14 plain characters fit, since the 15th unit would be half a pair. The three later
    // fields no longer fit, are not written and are logged.
    SetFieldText(table, at, &cursor, TextsTable::kShort1,
                 fourteen + QString::fromUcs4(U"\U0001F600") + QStringLiteral("bcdefgh"));
    SetFieldText(table, at, &cursor, TextsTable::kShort2, QStringLiteral("more"));
    SetFieldText(table, at, &cursor, TextsTable::kLong, QStringLiteral("more"));
    SetFieldText(table, at, &cursor, TextsTable::kFixed, QStringLiteral("more"));
    EXPECT_LE(cursor, at + 16 + TextsTable::size(2, 0, 0));
    EXPECT_EQ(GetFieldText(table, at, nullptr, TextsTable::kShort1), fourteen);
    const uint8_t* following = row(table, next);
    // The following row's header is still marked in use, and every one of its data bytes below is
    // still 0x5A.
    EXPECT_EQ(dblite::RowHeader(const_cast<uint8_t*>(following)).State(), dblite::kRowInUse);
    for (int i = 16; i < 16 + 832; ++i)
        ASSERT_EQ(following[i], 0x5A) << i;
    EXPECT_GE(log.count(QStringLiteral("Text cut at the end of its row")), 1);
    EXPECT_GE(log.count(QStringLiteral("Text field outside its row not written")), 1);
}

TEST_F(DBLiteFields, ABrokenLengthPrefixReadsAsAnEmptyTextAndIsLogged)
{
    DBLogCapture log;
    DBLiteTable& table = open("TT", TextsTable::fields());
    uint64_t id;
    {
        // Every text holds "abc", so each text prefix is 3·2+2 = 8.
        DBLiteRowInsert insertion(table, TextsTable::size(3, 3, 3), false);
        uint8_t* cursor = nullptr;
        for (uint32_t field = TextsTable::kShort1; field <= TextsTable::kFixed; ++field)
            SetFieldText(table, insertion.Row(), &cursor, field, QStringLiteral("abc"));
        id = table.FileMap().RowId(insertion.Row());
        ASSERT_FALSE(insertion.End());
    }
    const DBLiteReadSection section(table);
    uint8_t* at = row(table, id);
    const int32_t extent = 16 + TextsTable::size(3, 3, 3);
    struct Case {
        uint8_t prefix;
        const char* why;
    };
    for (const Case c : {Case{101, "beyond the stored size"}, Case{0, "no closing character"}}) {
        SCOPED_TRACE(c.why);
        // Offset 24 is the first short text's prefix byte.
        at[24] = c.prefix;
        uint8_t* cursor = nullptr;
        const QString first = GetFieldText(table, at, &cursor, TextsTable::kShort1);
        if (c.prefix == 0) {
            EXPECT_EQ(first, QString()); // an empty text; the next one starts right after the prefix
            EXPECT_EQ(cursor, at + 25);
            continue;
        }
        // A prefix of 101, larger than any short field's 100, sends the cursor to the row's end,
        // so every later field reads empty.
        EXPECT_EQ(first, QString());
        EXPECT_EQ(cursor, at + extent);
        EXPECT_EQ(GetFieldText(table, at, &cursor, TextsTable::kShort2), QString());
        // Without a cursor the walk to a later field meets the broken prefix too.
        EXPECT_EQ(GetFieldAddress(table, at, TextsTable::kLong), nullptr);
        EXPECT_EQ(GetFieldText(table, at, nullptr, TextsTable::kLong), QString());
    }
    // Restoring 8 makes the first text readable again. The second text's prefix sits at offset 33,
    // which is 24 plus its own prefix byte plus 8.
    at[24] = 8;
    // Past the row's end: the second text claims more than the row holds.
    at[33] = 99;
    uint8_t* cursor = nullptr;
    EXPECT_EQ(GetFieldText(table, at, &cursor, TextsTable::kShort1), QStringLiteral("abc"));
    EXPECT_EQ(GetFieldText(table, at, &cursor, TextsTable::kShort2), QString());
    // At least three of these reads meet a length that does not fit and log it.
    EXPECT_GE(log.count(QStringLiteral("Text length beyond its field or row read as empty")), 3);
}

TEST_F(DBLiteFields, FieldAddressesAgreeWhicheverWayTheyAreFound)
{
    DBLiteTable& table = open("TT", TextsTable::fields());
    DBLiteRowInsert insertion(table, 0, false);
    uint8_t* at = insertion.Row();
    uint8_t* cursor = nullptr;
    const QString texts[] = {QStringLiteral("ab"), QStringLiteral("cdef"), QStringLiteral("g"), QStringLiteral("hi")};
    for (uint32_t field = TextsTable::kShort1; field <= TextsTable::kFixed; ++field)
        SetFieldText(table, at, &cursor, field, texts[field - TextsTable::kShort1]);

    // A field's address is its prefix; passing true gives its text, one byte further on for a
    // short field.
    EXPECT_EQ(GetFieldAddress(table, at, TextsTable::kShort1), at + 24);
    EXPECT_EQ(GetFieldAddress(table, at, TextsTable::kShort1, nullptr, true), at + 25);
    // The second short text starts 6 bytes on: a 1-byte prefix, 4 bytes for "ab" and a 2-byte
    // closing character.
    EXPECT_EQ(GetFieldAddress(table, at, TextsTable::kShort2), at + 24 + 1 + 6);
    const uint8_t* longText = GetFieldAddress(table, at, TextsTable::kLong);
    // 11 bytes past the second short text's prefix: a 1-byte prefix, 8 bytes for "cdef" and 2 for
    // the closing character.
    EXPECT_EQ(longText, at + 24 + 7 + 11);
    // A known earlier field address can be the walk's starting point, and the result is the same.
    EXPECT_EQ(GetFieldAddress(table, at, TextsTable::kLong, at + 31), longText);
    // The fixed field follows the long field's 2-byte prefix and the 4 bytes that "g" and its
    // closing character take.
    EXPECT_EQ(GetFieldAddress(table, at, TextsTable::kFixed, longText), longText + 2 + 4);
    EXPECT_EQ(GetFieldAddress(table, at, TextsTable::kLong, nullptr, true), longText + 2);
    // An unknown field number and a null row both give null rather than an address.
    EXPECT_EQ(GetFieldAddress(table, at, 99), nullptr);
    EXPECT_EQ(GetFieldAddress(table, nullptr, 0), nullptr);
    EXPECT_FALSE(insertion.End());
}

TEST_F(DBLiteFields, RowDataStayInsideTheRow)
{
    DBLogCapture log;
    DBLiteTable& table = open("TT", TextsTable::fields());
    const int32_t size = TextsTable::size(0, 0, 0);
    std::vector<uint8_t> data(size_t(size), 0x11);
    const uint64_t first = insert(table, data, size);
    const uint64_t next = insert(table, std::vector<uint8_t>(832, 0x5A));

    const DBLiteWriteSection section(table);
    // Reading more than the row holds gives its bytes and zeros after them.
    std::vector<uint8_t> buffer(100, 0xEE);
    // Only the row's own size is copied and answered; the other bytes of the 100-byte buffer are
    // zeroed, not left at 0xEE.
    EXPECT_EQ(GetRowData(table, row(table, first), buffer.data(), 100), uint32_t(size));
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + size), data);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + size, buffer.end()), std::vector<uint8_t>(100 - size, 0));
    EXPECT_EQ(GetRowData(table, row(table, first), buffer.data()), uint32_t(size));

    // Writing more drops the excess.
    SetRowData(table, row(table, first), std::vector<uint8_t>(100, 0x22).data(), 100, false);
    // The excess is dropped: the row's last data byte is written, while the next row's size and
    // first byte are unchanged, and the cut is logged once.
    EXPECT_EQ(row(table, first)[16 + size - 1], 0x22);
    EXPECT_EQ(dblite::RowHeader(row(table, next)).DataSize(), 832);
    EXPECT_EQ(row(table, next)[16], 0x5A);
    EXPECT_EQ(log.count(QStringLiteral("Row data longer than the row")), 1);
    EXPECT_EQ(GetRowData(table, nullptr, buffer.data(), 4), 0u);
}

} // namespace
