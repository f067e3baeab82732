#include "DBLiteTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <chrono>
#include <thread>

using namespace zt::test;

namespace {

TEST(DBLiteTable, FixedFieldsLayout)
{
    DBLiteFixture db;
    auto table = db.table("TASH", {dbField(kTypeInteger32, 4), dbField(kTypeInteger32, 4)});
    EXPECT_EQ(table->FieldOffsets(), (std::vector<int32_t>{16, 20}));
    EXPECT_EQ(table->MinRowSize(), 24);
    EXPECT_EQ(table->MaxRowSize(), 24);
    EXPECT_EQ(table->DataSize(), 8);
    EXPECT_EQ(table->LastFixedOffsetField(), -1);
    EXPECT_EQ(table->FirstRowOffset(), 608u);
    EXPECT_EQ(table->NextFileSize(), 24000);
}

TEST(DBLiteTable, LengthPrefixedFieldsLayout)
{
    // 24 bytes of fixed fields, then seven texts with a 1-byte prefix.
    std::vector<DBLiteFieldDesc> fields;
    for (int i = 0; i < 4; ++i)
        fields.push_back(dbField(kTypeUnsigned32, 4));
    for (int i = 0; i < 4; ++i)
        fields.push_back(dbField(kTypeUnsigned16, 2));
    for (int i = 0; i < 7; ++i)
        fields.push_back(dbField(kTypeShortText, 100));
    DBLiteFixture db;
    auto table = db.table("TM", fields);
    EXPECT_EQ(table->FieldOffsets(),
              (std::vector<int32_t>{16, 20, 24, 28, 32, 34, 36, 38, 40, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(table->LastFixedOffsetField(), 8);
    EXPECT_EQ(table->MinRowSize(), 47);
    EXPECT_EQ(table->MaxRowSize(), -747);
    EXPECT_EQ(table->DataSize(), -731);
    // The file keeps the absolute figures.
    createTableFile(*table);
    const QByteArray bytes = readWholeFile(table->TableFilePath());
    ASSERT_GE(bytes.size(), 608);
    EXPECT_EQ(dblite::loadLE<uint16_t>(reinterpret_cast<const uint8_t*>(bytes.constData()) + 560), 47);
    EXPECT_EQ(dblite::loadLE<uint16_t>(reinterpret_cast<const uint8_t*>(bytes.constData()) + 562), 747);
    EXPECT_EQ(bytes.size(), 747000);
}

TEST(DBLiteTable, BuiltAndDestroyedWithoutTouchingAFile)
{
    DBLiteFixture db;
    {
        DBLiteDatabase database(db.folder());
        const DBLiteFieldDesc fields[] = {dbField(kTypeUnsigned64, 8)};
        DBLiteTable* first = database.AddTable(db.folder(), "TF", fields, 1, 9, false);
        DBLiteTable* second = database.AddTable(db.folder(), "TISH", fields, 1, 2, true);
        ASSERT_EQ(database.Tables().size(), 2u);
        EXPECT_EQ(database.Tables()[0].get(), first);
        EXPECT_EQ(database.Tables()[1].get(), second);
        EXPECT_EQ(first->TableFilePath(), db.folder() + "/TF.dbl");
        EXPECT_EQ(first->State(), DBLiteTable::kClosed);
        EXPECT_FALSE(first->TableFileExists());
        EXPECT_TRUE(second->ReuseFreeSpace());

        // One day number per process, whenever the table was built.
        EXPECT_EQ(first->DayNumber(), second->DayNumber());
        EXPECT_EQ(first->DayNumber(), DBLiteDayNumber());
        const auto today =
            std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()).time_since_epoch().count();
        EXPECT_LE(today - first->DayNumber(), 1);
        EXPECT_GE(today - first->DayNumber(), 0);
    }
    EXPECT_TRUE(QDir(db.folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST(DBLiteTable, WaitingWriterHoldsOffNewReaders)
{
    // Readers that keep overlapping must not starve an insertion: once a
    // writer waits, a new reader waits too.
    DBLiteRwLock lock;
    lock.lock_shared();
    std::thread writer([&] {
        lock.lock();
        lock.unlock();
    });
    // However late the writer is scheduled, once it waits no reader gets in;
    // a lock that lets readers pass a waiting writer never ends this loop.
    while (lock.try_lock_shared()) {
        lock.unlock_shared();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    lock.unlock_shared();
    writer.join();
}

} // namespace
