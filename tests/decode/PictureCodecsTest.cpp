/*
 * Tests the picture codecs against command-line tools: JPEG decoding at each libjpeg scale against
 * djpeg, PNG loading of nine colour types and depths against ImageMagick's convert, and saving to
 * JPEG and PNG with read-back, alpha flipping and clean failure. readPpm turns djpeg's PPM output
 * into the B, G, R order that JpegImage holds, so both are compared as whole vectors. The last
 * test copies a bitmap's alpha into a PngImage and normalises PNGs to colour type 6 with alpha or
 * 2 without. Each tool-based test skips when its tool is missing.
 */
#include "DecodeTestSupport.h"

#include "decode/BitmapEx.h"
#include "decode/BitmapExFiles.h"
#include "platform/JpegImage.h"
#include "platform/PlatformError.h"
#include "platform/PngImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace decodetest;

namespace {

// The pixels of a binary PPM (P6) as B, G, R rows, with its size.
bool readPpm(const QByteArray& ppm, int& width, int& height, std::vector<uint8_t>& bgr)
{
    // The four header fields, magic, width, height and maximum value, lie well within 64 bytes;
    // simplified() collapses newlines and runs of blanks so that split(' ') yields them one by
    // one.
    const QList<QByteArray> fields = ppm.left(64).simplified().split(' ');
    if (fields.size() < 4 || fields[0] != "P6")
        return false;
    width = fields[1].toInt();
    height = fields[2].toInt();
    // The header ends after the maximum value and one blank.
    qsizetype at = 0;
    // Each pass skips leading whitespace, then one token; after four passes at rests on the single
    // whitespace byte that ends the header, which the next step passes over.
    for (int seen = 0; seen < 4; ++seen) {
        while (at < ppm.size() && QChar(ppm[at]).isSpace())
            ++at;
        while (at < ppm.size() && !QChar(ppm[at]).isSpace())
            ++at;
    }
    ++at;
    // Three bytes per pixel, so a 41 x 29 picture needs 3567 bytes.
    const size_t count = size_t(width) * size_t(height) * 3;
    // Output shorter than the header promises is refused, so the copy below never reads past the
    // data.
    if (ppm.size() - at < qsizetype(count))
        return false;
    bgr.resize(count);
    for (size_t i = 0; i < count; i += 3) {
        // Swaps each R, G, B triple to B, G, R, the order of JpegImage's Bgr.
        bgr[i] = uint8_t(ppm[at + qsizetype(i) + 2]);
        bgr[i + 1] = uint8_t(ppm[at + qsizetype(i) + 1]);
        bgr[i + 2] = uint8_t(ppm[at + qsizetype(i)]);
    }
    return true;
}

} // namespace

TEST(PictureCodecs, JpegScalesMatchDjpeg)
{
    for (const QString& name : {QStringLiteral("pattern.jpg"), QStringLiteral("pattern-progressive.jpg")}) {
        const QString path = zt::test::testDataPath(QStringLiteral("decode/") + name);
        const QByteArray bytes = fixture(name);
        // Each denominator is passed both to djpeg's -scale and to LoadFromMemory, and each is
        // checked in quality and in speed mode.
        for (const int denom : {1, 2, 4, 8}) {
            for (const auto performance : {platform::JpegPerformance::Quality, platform::JpegPerformance::Speed}) {
                const bool quality = performance == platform::JpegPerformance::Quality;
                QStringList arguments {QStringLiteral("-scale"), QStringLiteral("1/%1").arg(denom), QStringLiteral("-pnm")};
                // Speed mode is compared against djpeg run with the fast DCT and -nosmooth.
                if (!quality)
                    arguments << QStringLiteral("-dct") << QStringLiteral("fast") << QStringLiteral("-nosmooth");
                bool found = false;
                const QByteArray ppm = runTool(QStringLiteral("djpeg"), arguments << path, &found);
                if (!found)
                    GTEST_SKIP() << "djpeg is not installed";
                int width = 0, height = 0;
                std::vector<uint8_t> expected;
                ASSERT_TRUE(readPpm(ppm, width, height, expected));

                platform::JpegImage jpeg;
                jpeg.LoadFromMemory(bytesOf(bytes), size_t(bytes.size()), denom, performance);
                EXPECT_EQ(jpeg.Width, width) << name.toStdString() << " 1/" << denom;
                EXPECT_EQ(jpeg.Height, height) << name.toStdString() << " 1/" << denom;
                // djpeg's fast path is the same decoder with the same options.
                EXPECT_EQ(jpeg.Bgr, expected) << name.toStdString() << " 1/" << denom << (quality ? " quality" : " speed");
            }
        }
    }
}

TEST(PictureCodecs, PngColourTypesMatchConvert)
{
    QTemporaryDir dir;
    const QString source = zt::test::testDataPath(QStringLiteral("decode/pattern.png"));
    struct Case {
        const char* what;
        QStringList options;
        bool alpha;
    };
    // Each case rewrites the same 41 x 29 source as one PNG colour type and bit depth; alpha tells
    // whether the written file keeps transparency.
    const Case cases[] = {
        {"grey 8", {"-colorspace", "Gray", "-alpha", "off", "-define", "png:color-type=0", "-depth", "8"}, false},
        {"grey 16", {"-colorspace", "Gray", "-alpha", "off", "-define", "png:color-type=0", "-depth", "16"}, false},
        {"RGB 8", {"-alpha", "off", "-define", "png:color-type=2", "-depth", "8"}, false},
        {"RGB 16", {"-alpha", "off", "-define", "png:color-type=2", "-depth", "16"}, false},
        {"palette", {"-alpha", "off", "-colors", "16", "-define", "png:color-type=3", "-depth", "8"}, false},
        {"grey + alpha 8", {"-colorspace", "Gray", "-define", "png:color-type=4", "-depth", "8"}, true},
        {"grey + alpha 16", {"-colorspace", "Gray", "-define", "png:color-type=4", "-depth", "16"}, true},
        {"RGBA 8", {"-define", "png:color-type=6", "-depth", "8"}, true},
        {"RGBA 16", {"-define", "png:color-type=6", "-depth", "16"}, true},
    };
    for (const Case& c : cases) {
        // Blanks in the case name become underscores, giving each case a file of its own.
        const QString file = dir.filePath(QString::fromLatin1(c.what).replace(' ', '_') + QStringLiteral(".png"));
        bool found = false;
        runTool(QStringLiteral("convert"), QStringList {source} << c.options << file, &found);
        if (!found)
            GTEST_SKIP() << "ImageMagick is not installed";
        // convert dumps the written PNG reduced to 8 bits as raw B, G, R, A bytes, 41 x 29 x 4 =
        // 4756 of them, the same layout ScanLine holds.
        const QByteArray bgra = runTool(QStringLiteral("convert"), {file, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("bgra:-")});

        TBitmapEx b;
        b.LoadPngFile(file);
        ASSERT_EQ(b.Width(), 41) << c.what;
        // Every colour type, grey and palette included, loads as 32-bit.
        ASSERT_EQ(b.PixelFormat(), pf32bit);
        ASSERT_EQ(bgra.size(), 41 * 29 * 4) << c.what;
        int worst = 0;
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 41; ++x)
                for (int i = 0; i < 4; ++i) {
                    const int want = uint8_t(bgra[(y * 41 + x) * 4 + i]);
                    const int got = b.ScanLine(y)[x * 4 + i];
                    worst = std::max(worst, std::abs(want - got));
                }
        const bool sixteen = QString::fromLatin1(c.what).endsWith(QStringLiteral("16"));
        // Both sides reduce 16-bit files to 8 bits and their roundings may differ by one, while
        // 8-bit files must match exactly.
        EXPECT_LE(worst, sixteen ? 1 : 0) << c.what;
        if (!c.alpha) {
            // Without alpha the loader fills the alpha byte with 255, checked here on the first
            // pixel.
            EXPECT_EQ(b.ScanLine(0)[3], 255) << c.what << ": a picture without alpha is opaque";
        }
    }
}

TEST(PictureCodecs, SavesReadBackAndFailCleanly)
{
    QTemporaryDir dir;
    TBitmapEx picture;
    picture.LoadPngFile(zt::test::testDataPath(QStringLiteral("decode/pattern.png")));
    ASSERT_EQ(picture.PixelFormat(), pf32bit);

    const QString jpeg = dir.filePath(QStringLiteral("thumb.jpg"));
    // identify's %Q reports the saved quality, printed with the 41 x 29 size.
    ASSERT_TRUE(SaveToJpegFile(picture, jpeg, 80));
    bool found = false;
    const QByteArray quality = runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q %w %h"), jpeg}, &found);
    if (found) {
        EXPECT_EQ(quality.trimmed(), QByteArray("80 41 29"));
    }

    const QString png = dir.filePath(QStringLiteral("thumb.png"));
    // Mode 0 writes the picture as it is, so every row, alpha included, reads back byte for byte,
    // 41 x 4 bytes per row.
    ASSERT_TRUE(SaveToPngFile(picture, png, 0));
    TBitmapEx back;
    back.LoadPngFile(png);
    ASSERT_EQ(back.Width(), picture.Width());
    for (int y = 0; y < picture.Height(); ++y)
        EXPECT_EQ(std::memcmp(back.ScanLine(y), picture.ScanLine(y), size_t(picture.Width()) * 4), 0) << "row " << y;

    // Flipped alpha: row y takes the alpha of row MaxY - y.
    ASSERT_TRUE(SaveToPngFile(picture, png, 1));
    back.LoadPngFile(png);
    // Byte 3 + 4 x 9 is the alpha of pixel 9; after the flip, row 0 holds what row MaxY had.
    EXPECT_EQ(back.ScanLine(0)[3 + 4 * 9], picture.ScanLine(picture.MaxY)[3 + 4 * 9]);

    // A read-only folder: false, and no file or temporary left behind.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkdir(locked));
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
        EXPECT_FALSE(SaveToJpegFile(picture, locked + QStringLiteral("/a.jpg"), 80));
        EXPECT_FALSE(SaveToPngFile(picture, locked + QStringLiteral("/a.png"), 0));
        // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
        // also fails the check.
        EXPECT_TRUE(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    }
    // A missing folder fails the same way (root ignores folder modes).
    EXPECT_FALSE(SaveToJpegFile(picture, dir.filePath(QStringLiteral("missing/a.jpg")), 80));
    EXPECT_FALSE(SaveToPngFile(picture, dir.filePath(QStringLiteral("missing/a.png")), 0));
    TBitmapEx empty;
    // An empty bitmap fails without creating a file.
    EXPECT_FALSE(SaveToJpegFile(empty, dir.filePath(QStringLiteral("empty.jpg")), 80));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty.jpg"))));

    // Loading reports failure by throwing PlatformError, both for a missing file and for a file
    // that is JPEG rather than PNG.
    EXPECT_THROW(back.LoadPngFile(dir.filePath(QStringLiteral("nothing.png"))), platform::PlatformError);
    EXPECT_THROW(back.LoadPngFile(jpeg), platform::PlatformError);
}

TEST(PictureCodecs, AlphaCopyIntoPng)
{
    TBitmapEx bitmap;
    // A 3 x 2 32-bit pattern and a PNG of the same size, so the copy can succeed.
    fillPattern(bitmap, pf32bit, 3, 2);
    platform::PngImage png;
    png.Create(3, 2);
    EXPECT_EQ(CopyAlphaToPng(png, bitmap, false), 0);
    ASSERT_TRUE(png.HasAlpha());
    // png.Alpha holds one byte per pixel, row-major and top row first: index 3 + 2 is row 1,
    // column 2, matching byte 3 + 8 of bitmap row 1.
    EXPECT_EQ(png.Alpha[0], bitmap.ScanLine(0)[3]);
    EXPECT_EQ(png.Alpha[3 + 2], bitmap.ScanLine(1)[3 + 8]);
    EXPECT_EQ(CopyAlphaToPng(png, bitmap, true), 0);
    // With the flip, row 0 takes the alpha of row 1, the last row of this two-row bitmap.
    EXPECT_EQ(png.Alpha[0], bitmap.ScanLine(1)[3]);

    platform::PngImage other;
    other.Create(2, 2);
    EXPECT_EQ(CopyAlphaToPng(other, bitmap, false), 1) << "sizes differ";
    TBitmapEx colour;
    fillPattern(colour, pf24bit, 2, 2);
    // Both refusals answer 1 and leave the target without alpha.
    EXPECT_EQ(CopyAlphaToPng(other, colour, false), 1) << "not 32-bit";
    EXPECT_FALSE(other.HasAlpha());

    platform::PngImage normal;
    NormalizePng(png, normal);
    // A PNG with alpha normalises to colour type 6, RGBA, and one without to type 2, RGB.
    EXPECT_EQ(normal.ColorType, 6);
    NormalizePng(other, normal);
    EXPECT_EQ(normal.ColorType, 2);
    EXPECT_FALSE(normal.HasAlpha());
}
