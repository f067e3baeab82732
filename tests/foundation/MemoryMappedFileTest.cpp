/*
 * Exercises a reader that maps a sliding window of a file. Opening sets a mapped size, cut by an
 * optional limit, a window size counted in 64 KiB units, and the offset of the last window. Each
 * Map call answers from the current view or remaps at the 64 KiB boundary below the request. The
 * tests check this arithmetic, the exceptions raised when opening or mapping fails (carrying path
 * and system code), that a failed reader is closed and refuses further maps, and that read-write
 * views write back only windows that changed.
 */
#include "foundation/MemoryMappedFile.h"

#include "foundation/HashTestFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zt::test::patternBytes;
using zt::test::readSpan;
using zt::test::TempHome;
using zt::test::writeBytes;
using zt::test::writeSparse;

// The granule that view offsets are rounded down to and that window sizes are counted in.
constexpr uint64_t kUnit = 65536;

// One Map call and what it must answer, in order on one reader.
struct MapCase {
    uint64_t offset;
    uint64_t size;
    uint64_t available;
    bool remapped;
    uint64_t viewOffset; // after the call
    const char* what;
};

TEST(MemoryMappedFile, WindowsAnswerFromTheViewOrMoveToTheGranuleBelow)
{
    TempHome home;
    const QString path = home.path() + "/data.bin";
    const QByteArray data = patternBytes(1000000);
    writeBytes(path, data);

    TMemoryMappedFile reader;
    // Two units give a 131072-byte window. The last window starts at 917504, the smallest multiple
    // of 65536 at or above 1000000 - 131072 = 868928.
    reader.Open(path, TMappedAccess::ReadOnly, 0, 2);
    EXPECT_TRUE(reader.bOpened());
    EXPECT_EQ(reader.FileSize(), 1000000);
    EXPECT_EQ(reader.MapSize(), 1000000u);
    EXPECT_EQ(reader.WindowSize(), 2 * kUnit);
    EXPECT_EQ(reader.LastWindowOffset(), 917504u);

    // Traces: 131000 + 100 passes the view's end at 131072, so the view moves down to 65536. Size
    // 0 asks for a whole window and gets its rest from 70000: 131072 - 4464 = 126608. The last
    // byte moves the view to 983040, leaving 1 byte before the end.
    const MapCase cases[] = {
        {0, 100, 100, true, 0, "first request maps a view"},
        {1000, 5000, 5000, false, 0, "inside the view: no remap"},
        {131000, 100, 100, true, kUnit, "crosses the view's end: moves to the granule below"},
        {70000, 0, 2 * kUnit - (70000 - kUnit), true, kUnit, "size 0 asks a window; cut at the new view's end"},
        {999999, 0, 1, true, 983040, "last byte"},
        {1000000, 10, 0, false, 983040, "at the mapped size: nothing, view kept"},
    };
    const uint8_t* viewBase = nullptr;
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TMappedWindow w = reader.Map(c.offset, c.size);
        EXPECT_EQ(w.Available, c.available);
        EXPECT_EQ(w.bRemapped, c.remapped);
        EXPECT_EQ(reader.ViewOffset(), c.viewOffset);
        if (c.available == 0) {
            EXPECT_EQ(w.pData, nullptr);
            continue;
        }
        ASSERT_NE(w.pData, nullptr);
        EXPECT_EQ(std::memcmp(w.pData, data.constData() + c.offset, c.available), 0);
        // Recovers the view's base from the returned pointer, so a call without a remap can be
        // checked to land in the same view as the previous one.
        const uint8_t* base = w.pData - (c.offset - reader.ViewOffset());
        if (!c.remapped) {
            EXPECT_EQ(base, viewBase) << "a pointer into the same view";
        }
        viewBase = base;
    }
}

struct WindowCase {
    uint64_t fileSize;
    uint64_t sizeLimit;
    int32_t units;
    uint64_t mapSize;
    uint64_t windowSize;
    uint64_t lastWindowOffset;
};

TEST(MemoryMappedFile, SizeLimitAndWindowUnits)
{
    // Trace: with 16 units the window is 1048576 bytes, which covers a 1000000-byte mapping, so
    // the last window offset is 0. A limit of 4096 cuts the mapping to 4096 bytes.
    const WindowCase cases[] = {
        {102400, 0, 0, 102400, 2 * kUnit, 0},             // 0 units: one window for the whole mapping
        {102400, 0, 1, 102400, 2 * kUnit, 0},             // 1 unit is raised to 2
        {1000000, 0, 16, 1000000, 16 * kUnit, 0},         // the window covers the mapping
        {1000000, 0, 2, 1000000, 2 * kUnit, 917504},      // multiple of 64 KiB at or above 1000000 - 131072
        {1000000, 5000000, 16, 1000000, 16 * kUnit, 0},   // a limit above the size changes nothing
        {1000000, 4096, 16, 4096, 16 * kUnit, 0},
    };
    TempHome home;
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileSize << " limit " << c.sizeLimit << " units " << c.units);
        const QString path = home.path() + "/f" + QString::number(c.fileSize);
        writeBytes(path, patternBytes(qsizetype(c.fileSize)));
        TMemoryMappedFile reader;
        reader.Open(path, TMappedAccess::ReadOnly, c.sizeLimit, c.units);
        EXPECT_EQ(reader.MapSize(), c.mapSize);
        EXPECT_EQ(reader.WindowSize(), c.windowSize);
        EXPECT_EQ(reader.LastWindowOffset(), c.lastWindowOffset);
        // A request for the whole file gets no more than the smaller of mapping and window. An
        // offset at the mapped size gets nothing, even where the file is longer than the limit.
        const TMappedWindow whole = reader.Map(0, c.fileSize);
        EXPECT_EQ(whole.Available, std::min(c.mapSize, c.windowSize));
        EXPECT_EQ(reader.Map(c.mapSize, 1).pData, nullptr) << "past the limit reads as past the end";
    }
}

struct OpenFailure {
    const char* name;
    const char* message;
    int32_t code;
};

TEST(MemoryMappedFile, OpenFailuresNameThePathAndTheSystemCode)
{
    TempHome home;
    // Three cases fail when the file is opened. The empty file gets past that step and fails only
    // when its mapping is made.
    writeBytes(home.path() + "/empty", {});
    ASSERT_EQ(::mkdir((home.path() + "/folder").toUtf8().constData(), 0755), 0);
    const OpenFailure cases[] = {
        {"/missing", "CreateFile failed!", 2},
        {"/no/such/folder", "CreateFile failed!", 3},
        {"/folder", "CreateFile failed!", 5},
        {"/empty", "CreateFileMapping error", 1006},
    };
    for (const OpenFailure& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.path() + c.name;
        TMemoryMappedFile reader;
        // Open reports failure by raising; the reader stays closed but keeps the path it was
        // given.
        try {
            reader.Open(path, TMappedAccess::ReadOnly, 0, 16);
            ADD_FAILURE() << "opened";
        } catch (const ExceptionEx& e) {
            EXPECT_EQ(e.Message, QString::fromLatin1(c.message));
            EXPECT_EQ(e.ErrorCode, c.code);
            EXPECT_EQ(e.Dump, path);
            EXPECT_EQ(e.SourceFile, QStringLiteral("MemoryMappedFile"));
            EXPECT_EQ(e.FunctionName, QStringLiteral("Open"));
            EXPECT_EQ(e.Level, 4);
        }
        EXPECT_FALSE(reader.bOpened());
        EXPECT_EQ(reader.Path(), path);
    }
}

TEST(MemoryMappedFile, FileShortenedByAnotherProcessRaisesInsteadOfCrashing)
{
    TempHome home;
    const QString path = home.path() + "/shrinking.bin";
    const QByteArray data = patternBytes(4 << 20);
    writeBytes(path, data);

    TMemoryMappedFile reader;
    reader.Open(path, TMappedAccess::ReadOnly, 0, 16);
    const TMappedWindow first = reader.Map(0, 0);
    ASSERT_EQ(first.Available, 16 * kUnit);
    // The file is cut to 1 MiB while it is still mapped.
    ASSERT_EQ(::truncate(path.toUtf8().constData(), 1 << 20), 0);

    // The first window is 16 × 65536 = 1 MiB and 4096 lies inside it, so no remap happens and the
    // already mapped bytes are served.
    EXPECT_EQ(std::memcmp(reader.Map(4096, 4096).pData, data.constData() + 4096, 4096), 0)
        << "the window already read stays readable";
    try {
        // 2 MiB lies past the new end, so the remap fails. The reader closes itself before
        // raising, which is why the later Map also raises.
        reader.Map(2 << 20, 0);
        ADD_FAILURE() << "a window past the new end was served";
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.Message, QStringLiteral("MapViewOfFile failed!!"));
        EXPECT_EQ(e.FunctionName, QStringLiteral("Map"));
        EXPECT_EQ(e.Dump, path);
        EXPECT_EQ(e.ErrorCode, 38);
    }
    EXPECT_FALSE(reader.bOpened()) << "closed before raising";
    EXPECT_EQ(reader.Path(), path);
    EXPECT_THROW(reader.Map(0, 1), ExceptionEx) << "a closed reader serves nothing";
}

TEST(MemoryMappedFile, WholeFileWindowTooLargeRaisesWithoutAllocating)
{
    TempHome home;
    const QString path = home.path() + "/huge.bin";
    // With 0 units the window is the whole mapping, here one byte over kMaxViewSize, so Map must
    // raise instead of trying to map it.
    writeSparse(path, kMaxViewSize + 1, kMaxViewSize);
    TMemoryMappedFile reader;
    reader.Open(path, TMappedAccess::ReadOnly, 0, 0);
    try {
        reader.Map(0, 0);
        ADD_FAILURE() << "mapped";
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.Message, QStringLiteral("MapViewOfFile failed!!"));
        EXPECT_EQ(e.ErrorCode, 14);
    }
}

TEST(MemoryMappedFile, ReadWriteWritesBackChangedWindowsOnly)
{
    TempHome home;
    const QString path = home.path() + "/rw.bin";
    const QByteArray data = patternBytes(3 * kUnit);
    const QByteArray pathBytes = path.toUtf8();

    // Untouched windows leave the file and its modification time alone.
    writeBytes(path, data);
    // Sets both file times to a fixed past second, so an unwanted write-back would show up as a
    // newer modification time.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, pathBytes.constData(), old, 0), 0);
    {
        TMemoryMappedFile reader;
        reader.Open(path, TMappedAccess::ReadWrite, 0, 2);
        // Both windows are mapped read-write but never written before Close.
        reader.Map(0, 0);
        reader.Map(2 * kUnit, 0);
        reader.Close();
    }
    struct stat st {};
    ASSERT_EQ(::stat(pathBytes.constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

    // Changes reach the file when the window moves and when the reader closes.
    QByteArray expected = data;
    {
        TMemoryMappedFile reader;
        reader.Open(path, TMappedAccess::ReadWrite, 0, 2);
        std::memcpy(reader.Map(10, 4).pData, "ABCD", 4);
        // Mapping at 131079 leaves the first view, and that move writes ABCD to the file before
        // Close is called.
        std::memcpy(reader.Map(2 * kUnit + 7, 3).pData, "XYZ", 3);
        EXPECT_EQ(readSpan(path, 10, 14), QByteArray("ABCD")) << "written when the window moved";
        reader.Close();
    }
    expected.replace(10, 4, "ABCD");
    expected.replace(2 * kUnit + 7, 3, "XYZ");
    EXPECT_EQ(readSpan(path, 0, uint64_t(data.size())), expected);

    // Read-only windows are scratch: the file never changes.
    {
        TMemoryMappedFile reader;
        reader.Open(path, TMappedAccess::ReadOnly, 0, 2);
        // Writing through a read-only window and then moving it must leave the file as the
        // read-write pass left it.
        std::memcpy(reader.Map(0, 4).pData, "____", 4);
        reader.Map(2 * kUnit, 0);
    }
    EXPECT_EQ(readSpan(path, 0, uint64_t(data.size())), expected);
}

} // namespace
