#include "DBLiteTestSupport.h"

#include "db/DBLiteSettings.h"
#include "platform/WinErrors.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QFile>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zt::test;

namespace {

std::unique_ptr<DBLiteTable> smallTable(DBLiteFixture& db, const QString& name = "TS")
{
    // Rows of 24 bytes: a new file is 24,000 bytes.
    return db.table(name, {dbField(kTypeInteger32, 4), dbField(kTypeInteger32, 4)});
}

// Runs `body` in a child process on this process's table file (the child's
// own steps make another one) and answers its exit status.
int inChildProcess(const QString& path, const std::function<int(const QString&)>& body)
{
    return runInChild(QFile::encodeName(path).toStdString(), [&](const std::string& held) {
        return body(QFile::decodeName(QByteArray::fromStdString(held)));
    });
}

int errorCodeOf(const std::function<void()>& call)
{
    try {
        call();
        return 0;
    } catch (const ExceptionEx& e) {
        return e.ErrorCode & 0xFF;
    }
}

TEST(DBLiteFileFailure, TableHeldByAnotherProcessIsBusyAndLeftAlone)
{
    DBLiteFixture db;
    auto table = smallTable(db);
    createTableFile(*table);
    const QString path = table->TableFilePath();
    table->FileMap().OpenTableMap(0);
    insertRow(*table, 8, 0x5A);
    const QByteArray before = readWholeFile(path);

    EXPECT_EQ(inChildProcess(path, [](const QString& held) {
                  DBLiteFileMap other(held, 608);
                  return errorCodeOf([&] { other.OpenTableMap(0); });
              }),
              int(platform::kErrorSharingViolation));
    // Creating over it is refused before the file is emptied.
    EXPECT_EQ(inChildProcess(path, [](const QString& held) {
                  DBLiteFileMap other(held, 608);
                  return errorCodeOf([&] { other.CreateTableMap(24000); });
              }),
              int(platform::kErrorSharingViolation));
    EXPECT_EQ(readWholeFile(path), before);

    // Closing releases the file.
    table->FileMap().CloseTableMap(int64_t(table->DataEndOffset()));
    EXPECT_EQ(inChildProcess(path, [](const QString& held) {
                  DBLiteFileMap other(held, 608);
                  return errorCodeOf([&] { other.OpenTableMap(0); });
              }),
              0);
}

TEST(DBLiteFileFailure, ShortOrTornFileIsRefusedWithoutAFault)
{
    DBLiteFixture db;
    auto table = db.table("TT", {dbField(kTypeText, 984)});
    createTableFile(*table);
    DBLiteFileMap& map = table->FileMap();
    const QString path = table->TableFilePath();

    // A file too short for its headers.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("DBLT\x03T") + QByteArray(94, 'X'));
    }
    try {
        map.OpenTableMap(0);
        FAIL() << "a 100-byte table file was opened";
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.Message, "DBlite error: Table file too short.");
    }
    EXPECT_FALSE(map.IsOpen());
    EXPECT_EQ(fileLength(path), 100);

    // Rows whose header leads past the file's end, and a chain that leaves
    // its view, give errors instead of reads or writes outside the mapping.
    createTableFile(*table);
    map.OpenTableMap(0);
    insertRow(*table, 984, 1);
    insertRow(*table, 984, 2);
    map.CloseTableMap(int64_t(table->DataEndOffset()));
    map.OpenTableMap(0);
    table->Header().SetLastRowId(5000);
    EXPECT_THROW(map.RowAddress(5000), ExceptionEx);
    dblite::RowHeader(map.RowAddress(608)).SetNextRowOff(2600);
    EXPECT_THROW(map.NextRow(map.RowAddress(608), true), ExceptionEx);
    map.CloseTableMap(-1);
}

// Limits the size of files this process may write, so that a "full disk" can
// be had anywhere; the signal it raises is ignored, as the call then fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(DBLiteFileFailure, FullDiskIsAnErrorAndTheTableStaysUsable)
{
    DBLiteFixture db;
    auto table = smallTable(db);
    {
        FileSizeLimit limit(10000);
        try {
            createTableFile(*table);
            FAIL() << "a 24,000-byte file was created under a 10,000-byte limit";
        } catch (const ExceptionEx& e) {
            EXPECT_EQ(e.Message, "Error creating table (CreateFileMapping)");
            EXPECT_NE(e.ErrorCode, 0);
        }
        EXPECT_FALSE(table->FileMap().IsOpen());
    }

    createTableFile(*table);
    table->FileMap().OpenTableMap(0);
    int inserted = 0;
    {
        FileSizeLimit limit(30000);
        try {
            for (; inserted < 2000; ++inserted)
                insertRow(*table, 8, uint8_t(inserted));
            FAIL() << "the file grew past its size limit";
        } catch (const ExceptionEx& e) {
            EXPECT_EQ(e.Message, "Error Opening table (CreateFileMapping)");
        }
    }
    EXPECT_EQ(inserted, (24000 - 608) / 24);
    EXPECT_EQ(table->FileMap().MappingSize(), 24000);
    EXPECT_EQ(table->Header().RowCount(), uint64_t(inserted));

    // Room again: the same insertion now grows the file.
    insertRow(*table, 8, 0xEE);
    EXPECT_EQ(table->FileMap().MappingSize(), 36000);
    int walked = 0;
    DBLiteFileMap& map = table->FileMap();
    for (uint8_t* row = map.RowAddress(608); row; row = map.NextRow(row, true), ++walked)
        EXPECT_EQ(row[16], walked < inserted ? uint8_t(walked) : 0xEE);
    EXPECT_EQ(walked, inserted + 1);
    map.CloseTableMap(int64_t(table->DataEndOffset()));
}

TEST(DBLiteFileFailure, SizeCeilingStopsGrowthCleanly)
{
    DBLiteFixture db;
    auto table = smallTable(db);
    createTableFile(*table);
    table->FileMap().OpenTableMap(0);
    const int64_t saved = DBLiteMaxFileSize.exchange(30000);
    int inserted = 0;
    try {
        for (; inserted < 2000; ++inserted)
            insertRow(*table, 8, 1);
        ADD_FAILURE() << "the file grew past the ceiling";
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.Message, "DBlite error: Table file size limit reached.");
    }
    DBLiteMaxFileSize.store(saved);
    // Grown to the ceiling, not past it, and every row that fitted is there.
    EXPECT_EQ(table->FileMap().MappingSize(), 30000);
    EXPECT_EQ(inserted, (30000 - 608) / 24);
    EXPECT_EQ(table->Header().RowCount(), uint64_t(inserted));
    table->FileMap().CloseTableMap(int64_t(table->DataEndOffset()));
}

TEST(DBLiteFileFailure, ExistenceAndDeletion)
{
    DBLiteFixture db;
    auto table = smallTable(db);
    const QString path = table->TableFilePath();
    EXPECT_FALSE(table->TableFileExists());
    EXPECT_TRUE(table->DeleteObject());

    QFile(path).open(QIODevice::WriteOnly); // empty: counts as absent, and stays
    EXPECT_FALSE(table->TableFileExists());
    EXPECT_TRUE(table->DeleteObject());
    EXPECT_TRUE(QFile::exists(path));

    createTableFile(*table);
    EXPECT_TRUE(table->TableFileExists());
    EXPECT_TRUE(table->DeleteObject());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
