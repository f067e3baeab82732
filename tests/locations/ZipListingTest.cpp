/*
 * Checks the parser for the tool's "l" listing. ParseListingLine classifies one table row as File,
 * Folder or Malformed and fills a TZipItem for files. ParseListing finds the table between rule
 * lines and collects only the file rows, counting odd lines as malformed instead of stopping. row
 * lays a line out in the tool's fixed columns, so each case changes only the field it tests.
 */
#include "locations/ZipListing.h"
#include "support/CalendarTimes.h"
#include "sysinfo/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

using zt::test::fileTime;

// One line of the table as the tool prints it: a value wider than its
// column is printed whole and pushes the rest to the right.
QString row(const QString& date, const QString& attributes, const QString& size, const QString& packed,
            const QString& name)
{
    // The columns are a 19-character date, attributes, size and packed size right-justified to 12,
    // then two spaces and the name. rightJustified pads but never cuts, so a 13-digit size fills
    // 13 characters and pushes the name one column to the right.
    return date + u' ' + attributes + u' ' + size.rightJustified(12) + u' ' + packed.rightJustified(12) +
           QStringLiteral("  ") + name;
}

const QString kDate = QStringLiteral("2019-05-06 07:08:09");
// The dash runs of 19, 5, 12, 12 and 24 match the column widths the tool prints.
const QString kRule =
    QStringLiteral("------------------- ----- ------------ ------------  ------------------------");

TEST(ZipListingLine, ReadsTheFixedColumns)
{
    // 604 characters, far past the 24 dashes over the name column, to show that names are not cut
    // at the rule's width.
    const QString longName = QString(600, u'n') + QStringLiteral(".bin");
    struct Case {
        const char* what;
        QString line;
        ZipLineKind kind;
        FILETIME time;
        int64_t size;
        QString folder;
        QString name;
    };
    // The FILETIME expected for kDate, built from the same calendar fields.
    const FILETIME t = fileTime(2019, 5, 6, 7, 8, 9);
    // Rows with the D attribute are folders. A blank date, or one the calendar lacks like
    // 2019-02-30, gives time 0 but still a File. A blank size gives -1. Blanks inside the folder
    // are kept. Letters in a size or date, a missing name or a line too short for the columns make
    // the row Malformed.
    const Case cases[] = {
        {"root file", row(kDate, "....A", "100000", "100038", "big.bin"), ZipLineKind::File, t, 100000, "", "big.bin"},
        {"nested, no packed size", row(kDate, "....A", "6", "", "photos/2019/a.jpg"), ZipLineKind::File, t, 6,
         "photos/2019", "a.jpg"},
        {"folder", row(kDate, "D....", "0", "0", "photos"), ZipLineKind::Folder, 0, 0, "", ""},
        {"blank date", row(QString(19, u' '), ".....", "10", "10", "a/b.txt"), ZipLineKind::File, 0, 10, "a", "b.txt"},
        {"date the calendar lacks", row("2019-02-30 07:08:09", ".....", "1", "1", "x"), ZipLineKind::File, 0, 1, "",
         "x"},
        {"13-digit sizes", row(kDate, ".....", "1234567890123", "1234567890000", "disk/huge.iso"),
         ZipLineKind::File, t, 1234567890123LL, "disk", "huge.iso"},
        {"blank size", row(kDate, ".....", "", "", "stream"), ZipLineKind::File, t, -1, "", "stream"},
        {"name with blanks and Unicode", row(kDate, ".....", "12", "12", "  Été ü/ñandú .txt"), ZipLineKind::File, t,
         12, "  Été ü", "ñandú .txt"},
        {"name of any length", row(kDate, ".....", "3", "3", "deep/" + longName), ZipLineKind::File, t, 3, "deep",
         longName},
        {"no name", row(kDate, ".....", "3", "3", ""), ZipLineKind::Malformed, 0, 0, "", ""},
        {"letters in the size", row(kDate, ".....", "12ab", "1", "x"), ZipLineKind::Malformed, 0, 0, "", ""},
        {"letters in the date", row("2019-0x-06 07:08:09", ".....", "1", "1", "x"), ZipLineKind::Malformed, 0, 0, "",
         ""},
        {"short line", "Warnings: 1", ZipLineKind::Malformed, 0, 0, "", ""},
        {"empty line", "", ZipLineKind::Malformed, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TZipItem item;
        ASSERT_EQ(ParseListingLine(c.line, item), c.kind);
        // Only File rows are checked field by field. For Folder and Malformed rows only the
        // returned kind matters.
        if (c.kind != ZipLineKind::File)
            continue;
        EXPECT_EQ(item.LastWriteTime, c.time);
        EXPECT_EQ(item.Size, c.size);
        EXPECT_EQ(item.Folder, c.folder);
        EXPECT_EQ(item.FileName, c.name);
    }
}

TEST(ZipListing, FindsTheTableAndKeepsEveryGoodLine)
{
    // Imitates the tool's full output: banner and header lines before the first rule, a stray line
    // inside the table, and a summary row after the closing rule. Lines are joined with CR LF.
    const QString output = QStringList{
        "",
        "7-Zip (z) 26.02 (x64) : Copyright (c) 1999-2026 Igor Pavlov",
        "Listing archive: t.7z",
        "--",
        "Path = t.7z",
        "   Date      Time    Attr         Size   Compressed  Name",
        kRule,
        row(kDate, "D....", "0", "0", "photos"),
        row(kDate, "....A", "5", "5", "photos/a.jpg"),
        "garbage that the tool never prints",
        row(kDate, "....A", "7", "", "photos/b.jpg"),
        kRule,
        row(kDate, "", "12", "5", "2 files, 1 folders"),
        row(kDate, "....A", "9", "9", "after the table"),
    }.join("\r\n");
    // Only rows between the first and second rule count. The folder row gives no item, the garbage
    // line is collected as malformed, and both rows after the closing rule are ignored even though
    // one looks like a file.
    const ZipListing listing = ParseListing(output);
    EXPECT_TRUE(listing.hasTable);
    ASSERT_EQ(listing.items.size(), 2) << "one odd line must not lose the lines after it";
    EXPECT_EQ(listing.items[0].FileName, "a.jpg");
    EXPECT_EQ(listing.items[1].FileName, "b.jpg");
    EXPECT_EQ(listing.malformedLines, QStringList{"garbage that the tool never prints"});
}

TEST(ZipListing, TablesWithoutEntriesOrWithoutEnd)
{
    // Only folders: a table, and no item.
    ZipListing listing = ParseListing(kRule + "\n" + row(kDate, "D....", "0", "0", "empty") + "\n" + kRule + "\n");
    // hasTable is true with no items, which is what sets an empty archive apart from output that
    // is no listing.
    EXPECT_TRUE(listing.hasTable);
    EXPECT_TRUE(listing.items.isEmpty());

    // No closing rule: the entries run to the last line.
    listing = ParseListing(kRule + "\n" + row(kDate, ".....", "1", "1", "a") + "\n" +
                           row(kDate, ".....", "2", "2", "b"));
    ASSERT_EQ(listing.items.size(), 2);
    EXPECT_EQ(listing.items[1].Size, 2);

    // Only a line feed ends a line: a name keeps a carriage return, also
    // at its end, unless the table's lines end in CR LF.
    listing = ParseListing(kRule + "\n" + row(kDate, ".....", "1", "1", "c\rr.dat") + "\n" +
                           row(kDate, ".....", "2", "2", "end\r") + "\n" + kRule);
    // With LF endings, a carriage return stays in a name both inside it and at its end.
    ASSERT_EQ(listing.items.size(), 2);
    EXPECT_EQ(listing.items[0].FileName, "c\rr.dat");
    EXPECT_EQ(listing.items[1].FileName, "end\r");
    // When the rule line ends in CR LF, the trailing CR of each line is dropped, yet the CR inside
    // "c\rr.dat" stays.
    listing = ParseListing(kRule + "\r\n" + row(kDate, ".....", "1", "1", "c\rr.dat") + "\r\n" + kRule + "\r\n");
    ASSERT_EQ(listing.items.size(), 1);
    EXPECT_EQ(listing.items[0].FileName, "c\rr.dat");

    // A NUL ends the text.
    listing = ParseListing(kRule + "\n" + row(kDate, ".....", "1", "1", "a") + QChar(0) + "\n" +
                           row(kDate, ".....", "2", "2", "b"));
    // The NUL after "a" ends the text, so row "b" is never read.
    ASSERT_EQ(listing.items.size(), 1);
    EXPECT_EQ(listing.items[0].FileName, "a");

    // No table at all: not a listing.
    listing = ParseListing("ERROR: t.7z : Cannot open the file as archive\n");
    // An error message has no rule line, so no table is found.
    EXPECT_FALSE(listing.hasTable);
}

} // namespace
