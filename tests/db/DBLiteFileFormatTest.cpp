#include "DBLiteTestSupport.h"

#include <gtest/gtest.h>

using namespace zt::test;

namespace {

// The 608 header bytes of a new table file, built by hand from the format.
QByteArray expectedHeader(const QString& name, uint16_t layout, uint16_t fields, uint16_t minRow, uint16_t maxRow)
{
    QByteArray bytes(608, '\0');
    bytes.replace(0, 4, "DBLT");
    bytes[4] = 3;
    bytes[5] = 'T';
    for (int i = 6; i < 24; ++i)
        bytes[i] = 'X';
    for (int i = 0; i < std::min<int>(name.size(), 260); ++i) {
        bytes[24 + 2 * i] = char(name.at(i).unicode() & 0xFF);
        bytes[25 + 2 * i] = char(name.at(i).unicode() >> 8);
    }
    bytes[552] = 'R';
    bytes[556] = char(layout & 0xFF);
    bytes[557] = char(layout >> 8);
    bytes[558] = char(fields & 0xFF);
    bytes[559] = char(fields >> 8);
    bytes[560] = char(minRow & 0xFF);
    bytes[561] = char(minRow >> 8);
    bytes[562] = char(maxRow & 0xFF);
    bytes[563] = char(maxRow >> 8);
    bytes.replace(600, 8, "<=DATA=>");
    return bytes;
}

TEST(DBLiteFileFormat, NewFileHasTheHeaderBytesAndIsCutToThemWhenClosedEmpty)
{
    DBLiteFixture db;
    // Largest row 32 bytes: a first growth step of 32,000 bytes.
    auto table = db.table("TA", {dbField(kTypeUnsigned64, 8), dbField(kTypeUnsigned64, 8)}, false, 0x0102);
    createTableFile(*table);

    const QByteArray created = readWholeFile(table->TableFilePath());
    ASSERT_EQ(created.size(), 32000);
    EXPECT_EQ(created.left(608), expectedHeader("TA", 0x0102, 2, 32, 32));
    EXPECT_EQ(created.mid(608), QByteArray(32000 - 608, '\0'));
    // A two-character name leaves offsets 28 to 543 all 0.
    EXPECT_EQ(created.mid(28, 544 - 28), QByteArray(544 - 28, '\0'));

    table->FileMap().OpenTableMap(0);
    EXPECT_EQ(table->DataEndOffset(), 608u);
    table->FileMap().CloseTableMap(int64_t(table->DataEndOffset()));
    EXPECT_EQ(readWholeFile(table->TableFilePath()), expectedHeader("TA", 0x0102, 2, 32, 32));
}

TEST(DBLiteFileFormat, LongNameIsCutTo260CharactersWithoutTerminator)
{
    // No file system takes a name that long, so the header is written into
    // memory: what counts is the bytes. Characters above 0xFF check the
    // little-endian order.
    const QString name = QString(259, QChar(0x00E9)) + QString(41, QChar(0x0100));
    QByteArray area(608, '\x5A');
    dblite::WriteInitialHeader(reinterpret_cast<uint8_t*>(area.data()), name, 4, 15, 47, 747);
    EXPECT_EQ(area, expectedHeader(name, 4, 15, 47, 747));
    EXPECT_EQ(area.mid(24 + 2 * 259, 2), QByteArray("\x00\x01", 2)); // the 260th character, then the record
}

TEST(DBLiteFileFormat, ClosedFileEndsAtTheLastRowsData)
{
    DBLiteFixture db;
    auto table = db.table("TB", {dbField(kTypeText, 984)}); // rows of 1000 bytes
    createTableFile(*table);
    table->FileMap().OpenTableMap(0);

    const uint64_t first = insertRow(*table, 984, 0x11);
    const uint64_t second = insertRow(*table, 984, 0x22);
    EXPECT_EQ(first, 608u);
    EXPECT_EQ(second, 1608u);
    EXPECT_EQ(table->DataEndOffset(), 2608u);
    table->FileMap().CloseTableMap(int64_t(table->DataEndOffset()));

    const QByteArray bytes = readWholeFile(table->TableFilePath());
    ASSERT_EQ(bytes.size(), 2608);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const dblite::TableHeader header(const_cast<uint8_t*>(data + 544));
    EXPECT_EQ(header.RowCount(), 2u);
    EXPECT_EQ(header.FirstRowId(), 608u);
    EXPECT_EQ(header.LastRowId(), 1608u);
    EXPECT_EQ(header.SearchRowId(), 1608u);
    // Row headers as stored: state, day, lock word, offsets both ways, data size.
    const dblite::RowHeader row1(const_cast<uint8_t*>(data + 608));
    const dblite::RowHeader row2(const_cast<uint8_t*>(data + 1608));
    EXPECT_EQ(data[608 + 1], 'C');
    EXPECT_EQ(row1.DayNumber(), table->DayNumber());
    EXPECT_EQ(row1.LockWord(), 0u);
    EXPECT_EQ(row1.PrevRowOff(), 0);
    EXPECT_EQ(row1.NextRowOff(), 1000);
    EXPECT_EQ(row1.DataSize(), 984);
    EXPECT_EQ(row2.PrevRowOff(), 1000);
    EXPECT_EQ(row2.NextRowOff(), 0);
    EXPECT_EQ(bytes.mid(608 + 16, 984), QByteArray(984, 0x11));
    EXPECT_EQ(bytes.mid(1608 + 16, 984), QByteArray(984, 0x22));

    // Reopened at its exact length, the first insertion grows it: 1.5 times
    // the first step, since the file is below it.
    table->FileMap().OpenTableMap(0);
    EXPECT_EQ(table->FileMap().MappingSize(), 2608);
    EXPECT_EQ(insertRow(*table, 984, 0x33), 2608u);
    EXPECT_EQ(table->FileMap().MappingSize(), 1500000);
    EXPECT_EQ(fileLength(table->TableFilePath()), 1500000);
    EXPECT_EQ(rowAt(*table, 608).DataSize(), 984);
    table->FileMap().CloseTableMap(int64_t(table->DataEndOffset()));
    EXPECT_EQ(fileLength(table->TableFilePath()), 3608);
}

} // namespace
