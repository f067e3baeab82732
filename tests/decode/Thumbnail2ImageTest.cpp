/*
 * Checks how thumbnails are made from a picture file, with and without a matching entry in the XDG
 * thumbnail cache. Each test writes a picture into a temporary home. Some tests then add a cache
 * entry for it, whose PNG name is the MD5 hex of the file URI and whose Thumb::URI and
 * Thumb::MTime texts must match the file. The tests then check what GetThumbnail, CachedThumbnail
 * and ReadCachedThumbnail answer. The picture must be written before its entry, because the entry
 * copies the file's modification time.
 */
#include "DecodeTestSupport.h"

#include "decode/GetImage.h"
#include "decode/Thumbnail2Image.h"
#include "platform/FileNames.h"
#include "platform/FileUrl.h"
#include "platform/Locations.h"
#include "platform/PngImage.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <sys/stat.h>

#include <cstdio>

namespace {

// A 200x100 picture: blue, with a red left quarter; its alpha is opaque on
// the top half only, so a picture turned upside down shows.
QString writePicture(const QString& folder)
{
    // ARGB32 keeps the per-row alpha that qRgba sets, so the saved PNG carries it.
    QImage image(200, 100, QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            image.setPixel(x, y, qRgba(x < 50 ? 255 : 0, 0, x < 50 ? 0 : 255, y < 50 ? 255 : 0));
    const QString path = folder + QStringLiteral("/picture.png");
    EXPECT_TRUE(image.save(path));
    return path;
}

enum class Entry { Valid, StaleTime, OtherUri };

// A green entry of the cache's "normal" folder for `path`.
void writeCacheEntry(const QString& path, Entry entry)
{
    // The URI both names the entry (its MD5 hex) and is stored in it. OtherUri appends "x" and
    // StaleTime takes one second off the file's modification time, and either mismatch must make
    // the entry unusable.
    const QByteArray uri = platform::fileUrl(path);
    const QString folder = platform::xdgCacheHome() + QStringLiteral("/thumbnails/normal");
    QDir().mkpath(folder);
    QImage image(128, 64, QImage::Format_RGB32);
    image.fill(qRgb(0, 255, 0));
    const qint64 seconds = QFileInfo(path).lastModified().toSecsSinceEpoch();
    image.setText(QStringLiteral("Thumb::URI"),
                  QString::fromLatin1(entry == Entry::OtherUri ? uri + "x" : uri));
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(entry == Entry::StaleTime ? seconds - 1 : seconds));
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    ASSERT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

QRgb colourAt(const TBitmapEx& b, int x, int y)
{
    // Rows run bottom-up from ScanBase, so row y lies MaxY - y rows in: in a 64x32 bitmap, y = 2
    // is the 29th row stride. Bytes are blue, green, red.
    const uint8_t* p = b.ScanBase + ptrdiff_t(b.MaxY - y) * b.RowStride + x * b.BytesPerPixel;
    return qRgb(p[2], p[1], p[0]);
}

} // namespace

TEST(Thumbnail2Image, UsesOnlyACacheEntryValidForTheFile)
{
    zt::test::TempHome home;
    const QString path = writePicture(home.path());
    struct Case {
        Entry entry;
        bool used;
    };
    // The same file gives the same entry name each pass, so each case overwrites the entry of the
    // one before.
    for (const Case c : {Case{Entry::Valid, true}, Case{Entry::StaleTime, false}, Case{Entry::OtherUri, false}}) {
        writeCacheEntry(path, c.entry);
        TBitmapEx bitmap;
        ASSERT_EQ(GetThumbnail(path, &bitmap, nullptr, 128, 128, nullptr), 0);
        EXPECT_EQ(CachedThumbnail(path, 128, 128).isNull(), !c.used) << int(c.entry);
        // Scaled to 128 wide, the red quarter ends at x 32, so (100, 10) is blue unless the green
        // entry was used.
        EXPECT_EQ(colourAt(bitmap, 100, 10), c.used ? qRgb(0, 255, 0) : qRgb(0, 0, 255)) << int(c.entry);
    }
}

TEST(Thumbnail2Image, MakesAPictureInTheBoxWithoutACacheEntry)
{
    zt::test::TempHome home;
    const QString path = writePicture(home.path());
    TBitmapEx bitmap;
    ASSERT_EQ(GetThumbnail(path, &bitmap, nullptr, 64, 64, nullptr), 0);
    // The 200x100 picture keeps its 2:1 ratio inside the 64 box: 64x32.
    EXPECT_EQ(bitmap.MaxX + 1, 64);
    EXPECT_EQ(bitmap.MaxY + 1, 32);
    EXPECT_EQ(colourAt(bitmap, 2, 2), qRgb(255, 0, 0));

    platform::PngImage png;
    // With both a bitmap and a PNG target the call answers 1 and leaves the PNG empty.
    EXPECT_EQ(GetThumbnail(path, &bitmap, &png, 64, 64, nullptr), 1);
    EXPECT_EQ(png.Width, 0);
    EXPECT_EQ(GetThumbnail(path, nullptr, nullptr, 64, 64, nullptr), 0);
    // A file that is no picture gets no icon in its place.
    const QString text = home.path() + QStringLiteral("/notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture here\n");
    file.close();
    // A text file and a missing file both answer 2.
    EXPECT_EQ(GetThumbnail(text, &bitmap, nullptr, 64, 64, nullptr), 2);
    EXPECT_EQ(GetThumbnail(home.path() + QStringLiteral("/missing.png"), &bitmap, nullptr, 64, 64, nullptr), 2);
}

TEST(Thumbnail2Image, APngTargetKeepsItsAlphaTheRightWayUp)
{
    zt::test::TempHome home;
    const QString path = writePicture(home.path());
    platform::PngImage png;
    ASSERT_EQ(GetThumbnail(path, nullptr, &png, 100, 100, nullptr), 0);
    ASSERT_EQ(png.Width, 100);
    ASSERT_EQ(png.Height, 50);
    ASSERT_TRUE(png.HasAlpha());
    // PNG rows run top-down at row * width + column. Row 2 of 50 is in the opaque half and row 47
    // in the clear one, which an upside-down copy would swap.
    EXPECT_EQ(png.Alpha[size_t(2) * 100 + 50], 255);  // top rows opaque
    EXPECT_EQ(png.Alpha[size_t(47) * 100 + 50], 0);   // bottom rows clear
    // Three bytes per pixel, and offset 2 is red. Column 5 of 100 lies in the left quarter
    // (columns 0 to 24).
    EXPECT_EQ(png.Bgr[(size_t(2) * 100 + 5) * 3 + 2], 255); // red on the left
}

// The EXIF reader's preview stands in for a camera RAW file that no image
// reader takes; this one is stored a quarter turn clockwise from upright.
void turnedPreview(const QString&, TBitmapEx& target, const sGetImageOptions&, sGetImageResult& result)
{
    // Left half red, right half blue. Rotation 90 tells the caller to turn it back.
    QImage image(40, 20, QImage::Format_RGB888);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, x < 20 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    target.Assign(image);
    target.UpdateCache();
    result.Rotation = 90;
    result.Status = 1;
}

TEST(Thumbnail2Image, ACameraRawFileShowsItsEmbeddedPreviewUpright)
{
    zt::test::TempHome home;
    const QString path = home.path() + QStringLiteral("/photo.cr2");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A little-endian TIFF byte-order mark and offset, then 200 filler bytes.
    file.write(QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(200, '\x11'));
    file.close();
    SetExifPreviewDecoder(&turnedPreview);
    TBitmapEx bitmap;
    const int result = GetThumbnail(path, &bitmap, nullptr, 64, 64, nullptr);
    // Reset before any ASSERT can return early, so the decoder hook does not stay installed for
    // later tests.
    SetExifPreviewDecoder(nullptr);
    ASSERT_EQ(result, 0);
    bitmap.UpdateCache();
    // The 40x20 preview turned a quarter is 20x40, which fits the 64 box unscaled.
    EXPECT_EQ(bitmap.MaxX + 1, 20);
    EXPECT_EQ(bitmap.MaxY + 1, 40);
    // Turned back a quarter counter-clockwise, the left half lies below.
    EXPECT_EQ(colourAt(bitmap, 10, 35), qRgb(255, 0, 0));
    EXPECT_EQ(colourAt(bitmap, 10, 5), qRgb(0, 0, 255));
}

namespace {

enum class Kept { Valid, StaleTime, OtherUri, Damaged };

// An entry of `side` pixels wide in the cache folder `folder` for the file of
// raw name bytes `bytes`; the URI is spelt out here, byte by byte.
void writeEntryFor(const QByteArray& bytes, const char* folder, int side, Kept kept)
{
    // Percent-encodes every byte but '/', so a raw 0xE9 in the name becomes %E9 in the URI.
    const QByteArray uri = "file://" + bytes.toPercentEncoding("/");
    struct stat facts {};
    ASSERT_EQ(::stat(bytes.constData(), &facts), 0);
    const QString dir = platform::xdgCacheHome() + QStringLiteral("/thumbnails/") + QLatin1String(folder);
    QDir().mkpath(dir);
    const QString entry =
        dir + QLatin1Char('/') + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
        QStringLiteral(".png");
    if (kept == Kept::Damaged) {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A PNG signature followed by bytes that form no valid chunk.
        file.write("\x89PNG\r\n\x1a\n broken");
        return;
    }
    // Twice as wide as high, like the 600x300 picture.
    QImage image(side, side / 2, QImage::Format_RGB32);
    image.fill(qRgb(0, 255, 0));
    image.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(kept == Kept::OtherUri ? uri + "x" : uri));
    image.setText(QStringLiteral("Thumb::MTime"),
                  QString::number(kept == Kept::StaleTime ? facts.st_mtime - 1 : facts.st_mtime));
    ASSERT_TRUE(image.save(entry));
}

} // namespace

TEST(Thumbnail2Image, TheCacheAnswerTellsAnEntryLargeEnoughFromASmallerOrADamagedOne)
{
    using C = TCachedThumbnail;
    struct Case {
        const char* what;
        const char* folder;
        int entrySide;
        Kept kept;
        int side;
        C::TResult result;
        int width; // of the image answered
    };
    // "larger folder fitted" expects the 512 x-large entry scaled down to 256. "only smaller"
    // expects LowQuality with the 128-wide normal entry as it is.
    const Case cases[] = {
        {"valid", "large", 256, Kept::Valid, 256, C::Found, 256},
        {"larger folder fitted", "x-large", 512, Kept::Valid, 256, C::Found, 256},
        {"stale time", "large", 256, Kept::StaleTime, 256, C::Missing, 0},
        {"other URI", "large", 256, Kept::OtherUri, 256, C::Missing, 0},
        {"only smaller", "normal", 128, Kept::Valid, 256, C::LowQuality, 128},
        {"small picture at its own size", "normal", 90, Kept::Valid, 256, C::Found, 90},
        {"damaged", "large", 256, Kept::Damaged, 256, C::Damaged, 0},
    };
    // The second name holds byte 0xE9, which is not valid UTF-8 on its own. So the path is made
    // with nameFromBytes and the file is written through fopen on the raw bytes.
    for (const char* name : {"picture.png", "bild\xe9.png"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + name);
            // A new temporary home for each case, so no case starts with another's files.
            zt::test::TempHome home;
            const QByteArray bytes = QFile::encodeName(home.path()) + '/' + name;
            const QString path = platform::nameFromBytes(bytes);
            {
                QImage picture(600, 300, QImage::Format_RGB32);
                picture.fill(Qt::blue);
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                picture.save(&buffer, "PNG");
                std::FILE* file = std::fopen(bytes.constData(), "wb");
                ASSERT_NE(file, nullptr);
                std::fwrite(png.constData(), 1, size_t(png.size()), file);
                std::fclose(file);
            }
            writeEntryFor(bytes, c.folder, c.entrySide, c.kept);
            const C answer = ReadCachedThumbnail(path, c.side);
            EXPECT_EQ(answer.Result, c.result);
            EXPECT_EQ(answer.Image.width(), c.width);
            // EntryPath is filled only when the entry is damaged.
            EXPECT_EQ(answer.EntryPath.isEmpty(), c.result != C::Damaged);
        }
    }
}
