/*
 * Exercises the libheif wrapper in heif: loading the shared library by name and its answer codes,
 * reading the stored size and rotation into a MediaInfoRecord, and decoding into a TBitmapEx whose
 * rows are compared byte for byte with heif-convert's output. LoadRessources must succeed before
 * GetInfo or Decode can answer 0, and a failed load leaves them answering 1. The last tests decode
 * a file whose name is not valid UTF-8, and decode from eight threads under each lock scope held
 * in Settings.HeifCS.
 */
#include "DecodeTestSupport.h"

#include "decode/Heif.h"
#include "decode/MediaInfoRecord.h"
#include "platform/FileNames.h"
#include "settings/Settings.h"
#include "support/ByteNamedTempDir.h"

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <thread>

namespace {

QString turnFixture(int turns)
{
    return zt::test::testDataPath(QStringLiteral("decode/turn%1.heic").arg(turns));
}

bool loadLibrary()
{
    // Without an argument the default library is loaded; 0 means it loaded.
    return heif::LoadRessources() == 0;
}

// heif-convert's picture as rows of R, G, B(, A) bytes; empty without the tools.
QByteArray referencePixels(const QString& heic, bool alpha)
{
    QTemporaryDir dir;
    const QString png = dir.path() + QStringLiteral("/reference.png");
    bool found = false;
    decodetest::runTool(QStringLiteral("heif-convert"), {heic, png}, &found);
    // Without heif-convert or the PNG it should write, no reference exists and the caller skips.
    if (!found || !QFile::exists(png))
        return {};
    return decodetest::runTool(QStringLiteral("convert"),
                               {png, QStringLiteral("-depth"), QStringLiteral("8"),
                                alpha ? QStringLiteral("rgba:-") : QStringLiteral("rgb:-")});
}

// The bitmap's pixels top row first, in the reference's byte order.
QByteArray pixelsOf(const TBitmapEx& b)
{
    QByteArray out;
    for (int y = 0; y <= b.MaxY; ++y) {
        // Bitmap rows lie bottom-up in memory: output row 0 is read from memory row MaxY, row 1
        // from MaxY - 1, and so on.
        const uint8_t* row = b.ScanBase + ptrdiff_t(b.MaxY - y) * b.RowStride;
        for (int x = 0; x <= b.MaxX; ++x, row += b.BytesPerPixel) {
            // The bitmap holds B, G, R(, A); writing bytes 2, 1, 0 gives R, G, B in the reference
            // dump's order, with alpha kept last. A 24 x 16 picture at 3 bytes per pixel gives
            // 1152 bytes.
            out.append(char(row[2]));
            out.append(char(row[1]));
            out.append(char(row[0]));
            if (b.BytesPerPixel == 4)
                out.append(char(row[3]));
        }
    }
    return out;
}

} // namespace

TEST(Heif, LoadingAnswersByWhatTheLibraryHolds)
{
    MediaInfoRecord record;
    TBitmapEx bitmap;
    EXPECT_EQ(heif::LoadRessources("libheif-absent.so.0"), 1);
    EXPECT_EQ(heif::GetInfo(turnFixture(0), record), 1);
    EXPECT_EQ(heif::Decode(turnFixture(0), bitmap, pf8bit), 1);
    // A library without the HEIF functions.
    EXPECT_EQ(heif::LoadRessources("libz.so.1"), 2);
    EXPECT_EQ(heif::Decode(turnFixture(0), bitmap, pf24bit), 1);
    ASSERT_TRUE(loadLibrary());
    // With the library loaded, an 8-bit target format is refused with 2 and the bitmap is left
    // empty.
    EXPECT_EQ(heif::Decode(turnFixture(0), bitmap, pf8bit), 2);
    EXPECT_TRUE(bitmap.Empty());
}

// heif-info shows the picture as turned; the record keeps the stored sides
// and the turn beside them.
TEST(Heif, InfoGivesStoredSizeAndTurn)
{
    ASSERT_TRUE(loadLibrary());
    for (int turns = 0; turns <= 3; ++turns) {
        MediaInfoRecord record;
        ASSERT_EQ(heif::GetInfo(turnFixture(turns), record), 0) << turns;
        EXPECT_EQ(record.Width, 24) << turns;
        EXPECT_EQ(record.Height, 16) << turns;
        // Rotation is in degrees, 90 per quarter turn, so turn3.heic gives 270.
        EXPECT_EQ(record.Rotation, 90 * turns) << turns;
        EXPECT_EQ(record.BitsPerPixel, 24) << turns;
        bool found = false;
        const QByteArray info = decodetest::runTool(QStringLiteral("heif-info"), {turnFixture(turns)}, &found);
        if (found) {
            // Odd turns swap the sides heif-info prints, while the record above keeps 24 x 16 for
            // every turn.
            const QByteArray shown = turns % 2 == 0 ? "image: 24x16" : "image: 16x24";
            EXPECT_TRUE(info.contains(shown)) << turns << info.constData();
        }
    }
    MediaInfoRecord record;
    // A file that is no HEIF answers 3, apart from the library codes 1 and 2.
    EXPECT_EQ(heif::GetInfo(zt::test::testDataPath(QStringLiteral("decode/pattern.png")), record), 3);
}

TEST(Heif, DecodesThePixelsOfTheReferenceTool)
{
    ASSERT_TRUE(loadLibrary());
    for (int turns = 0; turns <= 3; ++turns) {
        for (const TPixelFormat format : {pf24bit, pf32bit}) {
            const QByteArray expected = referencePixels(turnFixture(turns), format == pf32bit);
            // GTEST_SKIP ends the whole test, so missing tools skip every remaining turn and
            // format.
            if (expected.isEmpty())
                GTEST_SKIP() << "heif-convert or convert missing";
            TBitmapEx bitmap;
            ASSERT_EQ(heif::Decode(turnFixture(turns), bitmap, format), 0) << turns;
            EXPECT_EQ(bitmap.PixelFormat(), format);
            // Decode applies the turn: odd turns give a bitmap 16 pixels wide.
            EXPECT_EQ(bitmap.MaxX + 1, turns % 2 == 0 ? 24 : 16) << turns;
            EXPECT_EQ(pixelsOf(bitmap), expected) << turns << " " << int(format);
        }
    }
}

// The library reads the file by its own bytes: a name that is no valid
// UTF-8 is still found.
TEST(Heif, NamesInAnyEncodingAreFound)
{
    ASSERT_TRUE(loadLibrary());
    zt::test::ByteNamedTempDir dir;
    // The name is built as raw bytes and written through std::ofstream, so its odd byte reaches
    // the file system without any QString conversion.
    const QByteArray bytes = QFile::encodeName(dir.path()) + QByteArray("/caf\xe9.heic");
    {
        std::ofstream out(bytes.toStdString(), std::ios::binary);
        const QByteArray content = decodetest::fixture(QStringLiteral("turn1.heic"));
        out.write(content.constData(), content.size());
        ASSERT_TRUE(out.good());
    }
    // The calls then go through the QString the application would hold, and both must reach the
    // same file.
    const QString path = platform::nameFromBytes(bytes);
    MediaInfoRecord record;
    EXPECT_EQ(heif::GetInfo(path, record), 0);
    TBitmapEx bitmap;
    EXPECT_EQ(heif::Decode(path, bitmap, pf24bit), 0);
}

TEST(Heif, EveryLockScopeGivesThePicturesOnEightThreads)
{
    ASSERT_TRUE(loadLibrary());
    TBitmapEx single;
    ASSERT_EQ(heif::Decode(turnFixture(3), single, pf24bit), 0);
    // One single-threaded decode gives the pixels that every thread's result must equal.
    const QByteArray expected = pixelsOf(single);
    for (const int scope : {0, 1, 2}) {
        Settings.HeifCS.store(scope);
        std::vector<QByteArray> results(8);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < results.size(); ++i) {
            // Each thread decodes four times and keeps its last pixels; a failed decode returns
            // early and leaves its slot empty, which the comparison below reports.
            threads.emplace_back([&results, i] {
                for (int round = 0; round < 4; ++round) {
                    TBitmapEx b;
                    if (heif::Decode(turnFixture(3), b, pf24bit) != 0)
                        return;
                    results[i] = pixelsOf(b);
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        for (const QByteArray& r : results)
            EXPECT_EQ(r, expected) << scope;
    }
    // Leaves the setting at 0 rather than the last scope tried, for tests that run later in the
    // same process.
    Settings.HeifCS.store(0);
}
