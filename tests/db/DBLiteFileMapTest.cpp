/*
 * Exercises the table file mapping: how a requested mapping size becomes fixed-size views and file
 * growth, how each thread keeps its own record of mapped views, how the row walk steps across view
 * ends, and how growth follows a 1.5-times series. Every test creates the table file first and
 * pairs each OpenTableMap with a CloseTableMap. Closing with -1 leaves the file length as it is,
 * while closing with DataEndOffset cuts the file after the last row.
 */
#include "DBLiteTestSupport.h"

#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <QFile>

#include <stdexcept>
#include <thread>

using namespace zt::test;

namespace {

// The view size. The dump further down shows it as 655360, so two views span 1,310,720 bytes.
constexpr int64_t V = dblite::kViewSize;

std::unique_ptr<DBLiteTable> createdTable(DBLiteFixture& db, const QString& name = "TV")
{
    auto table = db.table(name, {dbField(kTypeText, 984)}); // rows of 1000 bytes, first step 1,000,000
    createTableFile(*table);
    return table;
}

TEST(DBLiteFileMap, ViewFiguresFollowTheMappingSize)
{
    DBLiteFixture db;
    auto table = createdTable(db);
    DBLiteFileMap& map = table->FileMap();
    const QString path = table->TableFilePath();
    struct Case {
        int64_t requested;
        int64_t mapped;
        int64_t fileAfter;
        int64_t views;
        uint32_t lastView;
    };
    // Requesting 0 maps the whole file: 1,000,000 bytes is one full view of 655,360 plus a last
    // view of 344,640. A request above the file length grows the file to it: 2*V+100 gives
    // 1,310,820 bytes in three views, the last one 100 bytes. A later, smaller request keeps that
    // length, so asking for 2*V maps two full views.
    const Case cases[] = {
        {0, 1000000, 1000000, 2, uint32_t(1000000 - V)},
        {500000, 500000, 1000000, 1, 500000},        // smaller: a warning, only that much mapped
        {2 * V + 100, 2 * V + 100, 2 * V + 100, 3, 100}, // larger: the file grows
        {2 * V, 2 * V, 2 * V + 100, 2, uint32_t(V)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        map.OpenTableMap(c.requested);
        EXPECT_EQ(map.MappingSize(), c.mapped);
        EXPECT_EQ(map.ViewCount(), c.views);
        EXPECT_EQ(map.LastViewSize(), c.lastView);
        EXPECT_EQ(map.ViewSize(), uint32_t(V));
        EXPECT_EQ(fileLength(path), c.fileAfter);
        map.CloseTableMap(-1);
        EXPECT_EQ(fileLength(path), c.fileAfter);
    }
}

TEST(DBLiteFileMap, ViewsArePerThreadAndMappedOnce)
{
    DBLiteFixture db;
    auto table = createdTable(db);
    DBLiteFileMap& map = table->FileMap();
    map.OpenTableMap(2 * V + 100);
    // MapViewCount counts real view mappings, so asking for view 0 twice on one thread moves it by
    // one only.
    const uint32_t opened = map.MapViewCount();

    DBLiteView& mine = map.MapView(0);
    map.MapView(0);
    EXPECT_EQ(map.MapViewCount(), opened + 1);
    // An empty table's first row position is marked as an empty free row.
    const dblite::RowHeader first(mine.ViewAddress + 608);
    EXPECT_EQ(first.State(), 'L');
    EXPECT_EQ(first.NextRowOff(), 0);
    EXPECT_EQ(first.DataSize(), 0);

    // Another thread has a record of its own; until it registers it has none.
    uint8_t* otherAddress = nullptr;
    bool unregisteredRefused = false;
    // This thread starts with no record, so MapView throws out_of_range and UnregisterView answers
    // 1, against 0 at the end for the registered main thread. It can map a view only after
    // RegisterView.
    std::thread other([&] {
        try {
            map.MapView(1);
        } catch (const std::out_of_range&) {
            unregisteredRefused = true;
        }
        EXPECT_EQ(map.UnregisterView(), 1);
        map.RegisterView();
        otherAddress = map.MapView(1).ViewAddress;
    });
    other.join();
    EXPECT_TRUE(unregisteredRefused);
    // The other thread's record outlives the thread itself, so two threads still count as
    // registered after the join.
    EXPECT_EQ(map.RegisteredThreads(), 2u);
    EXPECT_NE(otherAddress, nullptr);
    EXPECT_EQ(mine.ViewIndex, 0);
    EXPECT_EQ(mine.ViewAddress, map.MapView(0).ViewAddress);

    // No view past the file's end: it would fault when touched.
    EXPECT_THROW(map.MapView(3), ExceptionEx);
    // Only views 0 to 2 exist. View 2 holds just the last 100 bytes past 2*V.
    EXPECT_EQ(map.MapView(2).ViewLength, 100u);

    QString dump;
    map.DumpViews(dump);
    // There are six lines: four of figures, then one per registered thread in no fixed order, so
    // the main thread's line is looked for in either of the last two. Its ViewID is 2, the view it
    // mapped last here, beginning at 2*V = 1,310,720 and ending 100 bytes on.
    const QStringList lines = dump.split("\r\n");
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "MapViewSize=\t\t655360  LastMapViewSize=100  # Views=3");
    EXPECT_TRUE(lines[1].startsWith("# MapViewOfFile=\t"));
    EXPECT_TRUE(lines[2].startsWith("pMapH=\t\t\t0x"));
    EXPECT_EQ(lines[3], "# Threads registered=\t2");
    const QString own =
        QStringLiteral("# ThreadID \t\t0x:%1 ViewID=2 BeginView=1310720(20) SizeView=100 EndView=1310820 pMap=0x")
            .arg(QString::number(platform::currentThreadId(), 16).toUpper());
    EXPECT_TRUE(lines[4].startsWith(own) || lines[5].startsWith(own)) << dump.toStdString();

    EXPECT_EQ(map.UnregisterView(), 0);
    EXPECT_EQ(map.RegisteredThreads(), 1u);
    map.CloseTableMap(-1);
}

TEST(DBLiteFileMap, NextRowCrossesViewsOnlyWhenAsked)
{
    DBLiteFixture db;
    auto table = createdTable(db);
    DBLiteFileMap& map = table->FileMap();
    map.OpenTableMap(0);
    // 654 rows of 1000 bytes fill view 0 up to 752 bytes before its end;
    // the next one starts view 1 and the row before keeps next offset 0.
    std::vector<uint64_t> ids;
    for (int i = 0; i < 656; ++i)
        ids.push_back(insertRow(*table, 984, uint8_t(i)));
    // Row 653 sits at 608 + 653,000 = 653,608 and ends at 654,608. The 752 bytes left before V =
    // 655,360 cannot hold a 1,000-byte row, so row 654 starts exactly at V and no row straddles
    // the boundary.
    EXPECT_EQ(ids[653], uint64_t(608 + 653 * 1000));
    EXPECT_EQ(ids[654], uint64_t(V));
    EXPECT_EQ(ids[655], uint64_t(V + 1000));
    EXPECT_EQ(rowAt(*table, ids[653]).NextRowOff(), 0);
    EXPECT_EQ(rowAt(*table, ids[654]).PrevRowOff(), 0);

    // With false the walk stops at the view's end. With true it maps the next view, makes it
    // current and returns that view's first row, which lies at the view's own address.
    uint8_t* endOfView0 = map.RowAddress(ids[653]);
    EXPECT_EQ(map.NextRow(endOfView0, false), nullptr);
    uint8_t* crossed = map.NextRow(endOfView0, true);
    EXPECT_EQ(map.CurrentView().ViewIndex, 1);
    EXPECT_EQ(crossed, map.CurrentView().ViewAddress);
    EXPECT_EQ(map.RowId(crossed), uint64_t(V));
    uint8_t* last = map.NextRow(crossed, true);
    EXPECT_EQ(map.RowId(last), ids[655]);
    // After the last row both forms return null, which is what ends the full walk below.
    EXPECT_EQ(map.NextRow(last, false), nullptr);
    EXPECT_EQ(map.NextRow(last, true), nullptr);

    // A whole walk from the first row meets every row once, in order.
    uint8_t* row = map.RowAddress(608);
    size_t seen = 0;
    for (; row; row = map.NextRow(row, true)) {
        ASSERT_LT(seen, ids.size());
        EXPECT_EQ(map.RowId(row), ids[seen]);
        EXPECT_EQ(row[16], uint8_t(seen));
        ++seen;
    }
    EXPECT_EQ(seen, ids.size());
    map.CloseTableMap(int64_t(table->DataEndOffset()));
    // Two 1,000-byte rows lie in view 1, so the cut file ends at V + 2,000.
    EXPECT_EQ(fileLength(table->TableFilePath()), V + 2000);
}

TEST(DBLiteFileMap, GrowthFollowsTheSeriesAndKeepsTheRows)
{
    struct Case {
        int64_t size;
        int32_t extendId;
        int64_t next;
    };
    // First step 32,000 bytes: 32,000, 48,000, 72,000, 108,000, ... 1,230,187.
    const Case cases[] = {{0, 0, 32000},      {20000, 1, 48000},     {32000, 1, 48000},
                          {48000, 2, 72000},  {50000, 3, 108000},    {820125, 9, 1230187},
                          {820126, 10, 1845281}};
    DBLiteFixture db;
    auto table = db.table("TG", {dbField(kTypeUnsigned64, 8), dbField(kTypeUnsigned64, 8)});
    createTableFile(*table);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // DBLiteExtendId gives one more than the first step that covers the size, and NextFileSize
        // is the step with that number. For example, 50,000 is above step 1 (48,000) but within
        // step 2 (72,000), so the id is 3 and the next size is step 3, 108,000. Step 10 is 32,000
        // * 1.5^10 = 1,845,281.25, truncated once at the end; truncating every step would give
        // 1,845,280.
        EXPECT_EQ(DBLiteExtendId(c.size, 32000), c.extendId);
        if (c.size != 0) {
            // Size 0 is not opened here, since requesting 0 maps the whole file instead of that
            // size.
            table->FileMap().OpenTableMap(c.size);
            EXPECT_EQ(table->NextFileSize(), c.next);
            table->FileMap().CloseTableMap(-1);
        }
    }

    // Rows of 32 bytes across several growths and many views.
    table->FileMap().OpenTableMap(0);
    // 608 = 19 * 32 and V = 20,480 * 32, so 32-byte rows end exactly at each view's end. 1,600,608
    // bytes reach into a third view and past the 1,230,187 step, which makes the mapping the next
    // step.
    const int rows = 50000; // 1.6 MB: three views
    for (int i = 0; i < rows; ++i)
        insertRow(*table, 16, uint8_t(i * 7));
    // 32-byte rows leave no gap at any view's end: the data ends at 1,600,608,
    // within the series' step 32,000 * 1.5^10 (truncated).
    EXPECT_EQ(table->FileMap().MappingSize(), 1845281);
    EXPECT_EQ(table->Header().RowCount(), uint64_t(rows));
    DBLiteFileMap& map = table->FileMap();
    int walked = 0;
    // Byte 31 of each row is its last data byte, holding i * 7 modulo 256 from the insertion.
    for (uint8_t* row = map.RowAddress(608); row; row = map.NextRow(row, true), ++walked)
        ASSERT_EQ(row[16 + 15], uint8_t(walked * 7));
    EXPECT_EQ(walked, rows);
    map.CloseTableMap(int64_t(table->DataEndOffset()));
    EXPECT_EQ(fileLength(table->TableFilePath()), 608 + 32 * int64_t(rows));
}

} // namespace
