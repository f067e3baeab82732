// Damaged and disguised files end their item failed with a message: never
// a crash, a hang or a picture-sized allocation for a size the file only
// claims. Mutants of small fixtures go through every route the same way.

#include "ScanFileImageDecodeTestSupport.h"

#include "support/HeapPeak.h"
#include "support/MutationDriver.h"

#include <QtEndian>

namespace {

using decodetest::RunTool;

class ScanFileImageDecodeDamaged : public decodetest::DecodeFixture {
protected:
    QString Small(const QString& name)
    {
        return Convert(name, Photograph(64, 48));
    }
    QString Heic(const QString& name)
    {
        const QString png = Small(QStringLiteral("for-") + name + QStringLiteral(".png"));
        const QString path = PathOf(name);
        EXPECT_EQ(RunTool(QStringLiteral("heif-enc"), {QStringLiteral("-o"), path, png}).exitCode, 0);
        return path;
    }
    QString Cut(const QString& name, const QString& whole, qsizetype keep)
    {
        return Write(name, Read(whole).left(keep));
    }
};

TEST_F(ScanFileImageDecodeDamaged, EachDamagedFileFailsWithItsMessage)
{
    QByteArray png = Read(Small(QStringLiteral("whole.png")));
    // A byte of the first chunk after the header changed: its checksum no longer holds.
    png[png.indexOf("IDAT") + 6] = char(png[png.indexOf("IDAT") + 6] ^ 0x55);
    QByteArray bmp = Read(Convert(QStringLiteral("whole.bmp"), Photograph(64, 48), QStringLiteral("BMP3:")));
    // The header claims 60000 x 60000 pixels over the file's few bytes.
    const uint32_t side = qToLittleEndian<uint32_t>(60000);
    bmp.replace(18, 4, reinterpret_cast<const char*>(&side), 4);
    bmp.replace(22, 4, reinterpret_cast<const char*>(&side), 4);
    QByteArray huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (int k = 0; k < 2; ++k)
        huge.append("\0\0\xea\x60", 4);
    huge.append("\x08\x02\0\0\0\0\0\0\0", 9);
    const QString heic = Heic(QStringLiteral("whole.heic"));

    const QString files[] = {
        Write(QStringLiteral("empty.png"), {}),
        Write(QStringLiteral("empty.jpg"), {}),
        Cut(QStringLiteral("cut.jpg"), Small(QStringLiteral("whole.jpg")), 600),
        Write(QStringLiteral("broken-chunk.png"), png),
        Write(QStringLiteral("lying.bmp"), bmp),
        Write(QStringLiteral("garbage.gif"), QByteArray(4000, '\x5a')),
        Cut(QStringLiteral("cut.heic"), heic, Read(heic).size() / 2),
        Write(QStringLiteral("huge.png"), huge),
        Write(QStringLiteral("text.jpg"), QByteArray("Dear reader,\nthis is no picture at all.\n").repeated(40)),
        Write(QStringLiteral("text.tif"), QByteArray("II*\0 nothing follows").repeated(3)),
        Write(QStringLiteral("text.webp"), QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16)),
    };
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        for (const int32_t jpegAlt : {0, 1}) {
            Settings.JpegAlt.store(jpegAlt);
            EXPECT_FALSE(Failure(path).isEmpty()) << "JpegAlt " << jpegAlt;
        }
    }
}

// A 24-bit BMP of `bytes` bytes with an information header stating the
// size; rows stored top-down for a negative height.
QByteArray StatingBmp(int32_t width, int32_t height, qsizetype bytes)
{
    QByteArray bmp("BM", 2);
    const auto put = [&bmp](uint32_t value, int size) {
        const uint32_t little = qToLittleEndian(value);
        bmp.append(reinterpret_cast<const char*>(&little), size);
    };
    put(uint32_t(bytes), 4);
    put(0, 4);
    put(54, 4); // the pixels' start
    put(40, 4);
    put(uint32_t(width), 4);
    put(uint32_t(height), 4);
    put(1, 2);
    put(24, 2);
    bmp.append(QByteArray(54 - bmp.size(), '\0'));
    return bmp + QByteArray(bytes - 54, '\x7f');
}

// A PNG signature and header stating the size, with no picture behind it.
QByteArray StatingPng(uint32_t width, uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const uint32_t side : {width, height}) {
        const uint32_t big = qToBigEndian(side);
        png.append(reinterpret_cast<const char*>(&big), 4);
    }
    return png.append("\x08\x02\0\0\0\0\0\0\0", 9);
}

// Files of a few hundred bytes whose headers state far more pixels than the
// resolution limit takes: refused for their size before a block of their
// pixels' size is taken. The BMP's sides keep its 32-bit pixels just inside
// the gigabyte the system's reader allows.
TEST_F(ScanFileImageDecodeDamaged, StatedSizesOverTheLimitAreRefusedBeforeTheirMemoryIsTaken)
{
    if (!zt::test::heapPeakMeasurable())
        GTEST_SKIP() << "the heap's peak is counted only in a sanitized build";
    constexpr int64_t kBound = 64 << 20;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"tall.bmp", StatingBmp(8, 33553914, 200)},
        {"tall-top-down.bmp", StatingBmp(8, -33553914, 200)},
        {"widest.png", StatingPng(4294967295u, 4294967295u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QString::fromLatin1(c.name), c.bytes);
        QString failure;
        const int64_t peak = zt::test::heapPeakDuring([&] { failure = Failure(path); });
        EXPECT_EQ(failure, QStringLiteral("Bad image dimension!"));
        EXPECT_LT(peak, kBound);
    }
}

// A bounded, seeded run: the same mutants every time.
TEST_F(ScanFileImageDecodeDamaged, MutantsOfEveryRouteEndInAFingerprintOrAFailure)
{
    const QString fixtures[] = {
        Small(QStringLiteral("mutant.png")), Small(QStringLiteral("mutant.jpg")),
        Small(QStringLiteral("mutant.gif")), Convert(QStringLiteral("mutant.bmp"), Photograph(64, 48), QStringLiteral("BMP3:")),
        Small(QStringLiteral("mutant.tif")), Small(QStringLiteral("mutant.webp")),
        Heic(QStringLiteral("mutant.heic")),
    };
    uint64_t seed = 9100;
    for (const QString& fixture : fixtures) {
        const QString target = PathOf(QStringLiteral("m-") + QFileInfo(fixture).fileName());
        for (const int32_t jpegAlt : {0, 1}) {
            Settings.JpegAlt.store(jpegAlt);
            zt::test::RunMutants(QFileInfo(fixture).fileName(), Read(fixture), 60, seed,
                                 [&](const uint8_t* data, size_t size) {
                                     Write(QFileInfo(target).fileName(),
                                           QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
                                     Failure(target);
                                 });
            seed += 1000;
        }
    }
}

} // namespace
