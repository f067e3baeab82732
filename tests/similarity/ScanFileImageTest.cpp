// Image information read once per file from its headers and kept in the
// cache row: the readers the kind cards name, the values they store, the
// failures they mark, and the row that spares a second reading.

#include "similarity/ScanFileImage.h"

#include "db/DBLiteRowLock.h"
#include "decode/AVcodecTestSupport.h"
#include "decode/Heif.h"
#include "foundation/ExceptionEx.h"
#include "model/ScanItemCacheTestSupport.h"
#include "support/SystemRoot.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

using avcodectest::RunTool;
using scanitemtest::MessageOf;

// Overwrites bytes in place at the offset; the file keeps its length as long as the patch falls
// inside it.
void Patch(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(offset);
    file.write(bytes);
}

// Byte k holds bits 8k to 8k+7, so -30, which is 0xFFFFFFE2, is written as E2 FF FF FF.
QByteArray LittleEndian32(int32_t value)
{
    QByteArray bytes(4, 0);
    for (int k = 0; k < 4; ++k)
        bytes[k] = char((uint32_t(value) >> (8 * k)) & 0xff);
    return bytes;
}

// A PNG signature and header declaring any size, with no picture behind it.
QByteArray PngHeader(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType)
{
    // Eight signature bytes come first, then the IHDR chunk's length of 13 and its type; width and
    // height follow, big-endian.
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((v >> shift) & 0xff));
    // Depth and colour type are followed by seven zero bytes: the compression, filter and
    // interlace fields, then four bytes where the chunk's CRC sits.
    bytes.append(char(depth)).append(char(colourType)).append(QByteArray(7, 0));
    return bytes;
}

} // namespace

class ScanFileImageTest : public scanitemtest::CacheItemFixture {
protected:
    QString PathOf(const QString& name) const { return folder.path() + u'/' + name; }

    // Made by ImageMagick; `format` picks the output's own variant ("PNG32:").
    QString Convert(const QString& name, const QStringList& arguments, const QString& format = {})
    {
        const QString path = PathOf(name);
        // A file is made only when it is missing, so a name used twice within one test is
        // converted once.
        if (!QFile::exists(path))
            EXPECT_EQ(RunTool(QStringLiteral("convert"), arguments + QStringList{format + path}).exitCode, 0)
                << name.toStdString();
        return path;
    }
    // The committed 40 x 30 camera photograph with the EXIF orientation code.
    QString Photo(const QString& name, int orientation)
    {
        const QString path = PathOf(name);
        EXPECT_TRUE(QFile::copy(avcodectest::MediaFixture(QStringLiteral("photo.jpg")), path));
        // Owner write access lets exiftool overwrite the copy in place.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(RunTool(QStringLiteral("exiftool"),
                          {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
                           QStringLiteral("-Orientation=%1").arg(orientation), path})
                      .exitCode,
                  0);
        return path;
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = PathOf(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::unique_ptr<TScanItem> ItemOf(const QString& path)
    {
        // The item's name is the path relative to the folder, with the folder path and its slash
        // cut off.
        return Make(folder.path(), path.mid(folder.path().size() + 1), uint64_t(QFileInfo(path).size()));
    }

    QTemporaryDir folder;
};

TEST_F(ScanFileImageTest, StoresWhatTheHeadersGiveInItemAndRow)
{
    struct Case {
        QString path;
        uint32_t width, height, bits, orientation;
    };
    const QString bmp = Convert(QStringLiteral("topdown.bmp"),
                                {QStringLiteral("-size"), QStringLiteral("40x30"), QStringLiteral("xc:red")}, QStringLiteral("BMP3:"));
    // The same bitmap stored top row first says so by a negative height.
    Patch(bmp, 22, LittleEndian32(-30));
    // HEIF support must load before the HEIC case can be read.
    ASSERT_EQ(heif::LoadRessources(), 0);
    const QString heic = PathOf(QStringLiteral("turned.heic"));
    // Turned a quarter counter-clockwise: the stored size, code 8.
    ASSERT_TRUE(QFile::copy(zt::test::testDataPath(QStringLiteral("decode/turn1.heic")), heic));
    // Each case gives the width, height, bits and orientation to expect. huge.png declares a width
    // of 70000, which is stored as 65535, while its height of 60000 is kept. PNG32 gives 4 x 8
    // bits and PNG48 3 x 16. Orientation 6 stores the 40 x 30 photo as 30 x 40.
    const std::vector<Case> cases = {
        {heic, 24, 16, 24, 8},
        {Convert(QStringLiteral("layers.psd"), {QStringLiteral("-size"), QStringLiteral("30x20"),
                                                QStringLiteral("xc:green")}),
         30, 20, 16, 1}, // the channel depth, 16 as ImageMagick writes it
        {Convert(QStringLiteral("rgba.png"), {QStringLiteral("-size"), QStringLiteral("50x20"),
                                              QStringLiteral("xc:#ff000080")}, QStringLiteral("PNG32:")),
         50, 20, 32, 1},
        {Convert(QStringLiteral("rgb16.png"), {QStringLiteral("-size"), QStringLiteral("30x60"),
                                               QStringLiteral("gradient:red-blue")}, QStringLiteral("PNG48:")),
         30, 60, 48, 1},
        {Write(QStringLiteral("huge.png"), PngHeader(70000, 60000, 8, 2)), 65535, 60000, 24, 1},
        {bmp, 40, 30, 24, 1},
        {Photo(QStringLiteral("turned.jpg"), 6), 30, 40, 24, 6},
        {Photo(QStringLiteral("mirrored.jpg"), 2), 40, 30, 24, 2},
        // Without EXIF the frame header alone measures it.
        {Convert(QStringLiteral("plain.jpg"), {QStringLiteral("-size"), QStringLiteral("400x300"),
                                               QStringLiteral("xc:orange")}),
         400, 300, 24, 0},
        {Convert(QStringLiteral("still.gif"), {QStringLiteral("-size"), QStringLiteral("64x48"),
                                               QStringLiteral("xc:blue")}),
         64, 48, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto item = ItemOf(c.path);
        // With both callbacks null, the call reads the file and fills both the item's row image
        // and its cache row.
        ScanFileImage::RetrieveInfo(*item, nullptr, nullptr);
        // A row must have been taken for the item, and no lock may still hold it after the call.
        ASSERT_NE(item->RowId, 0u);
        EXPECT_FALSE(HeldByAnyone(item->RowId));
        const DBLiteFileRecord stored = Stored(item->RowId);
        // The same checks run on the item's in-memory row and on the row read back from the cache,
        // so the two must agree.
        for (const DBLiteFileRecord* record : {static_cast<const DBLiteFileRecord*>(&item->RowImage), &stored}) {
            EXPECT_EQ(record->Get(kTfWidth), c.width);
            EXPECT_EQ(record->Get(kTfHeight), c.height);
            EXPECT_EQ(record->Get(kTfBitsOrChannels), c.bits);
            EXPECT_EQ(record->Get(kTfOrientation), c.orientation);
            EXPECT_EQ(record->Get(kTfHasInfo), 1u);
        }
    }
}

TEST_F(ScanFileImageTest, ARowThatHoldsTheInformationSparesTheFile)
{
    const QString path = Convert(QStringLiteral("kept.png"), {QStringLiteral("-size"), QStringLiteral("50x20"),
                                                              QStringLiteral("xc:white")}, QStringLiteral("PNG24:"));
    // The first reading fills the cache row for this file.
    ScanFileImage::RetrieveInfo(*ItemOf(path), nullptr, nullptr);
    // The unchanged file: the row answers.
    const auto same = ItemOf(path);
    // A fresh item for the unchanged file gets its width and bits from the row, and the call
    // reports no message.
    EXPECT_EQ(MessageOf([&] { ScanFileImage::RetrieveInfo(*same, nullptr, nullptr); }), QString());
    EXPECT_EQ(same->RowImage.Get(kTfWidth), 50u);
    EXPECT_EQ(same->RowImage.Get(kTfBitsOrChannels), 24u);
    // Rewritten with its size and time restored, as a tag editor does: its
    // change time tells, and the row is not trusted for the new content.
    QFile file(path);
    const QDateTime written = QFileInfo(path).lastModified();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Filler of the same length replaces the picture, and the modification time is put back, so
    // both size and time still match the row.
    file.write(QByteArray(int(file.size()), 'x'));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    const auto again = ItemOf(path);
    // The file is read again and fails, so a message appears and the width is no longer 50.
    EXPECT_NE(MessageOf([&] { ScanFileImage::RetrieveInfo(*again, nullptr, nullptr); }), QString());
    EXPECT_NE(again->RowImage.Get(kTfWidth), 50u);
}

TEST_F(ScanFileImageTest, DamagedFilesFailTheItemAndFreeTheRow)
{
    QByteArray lyingBmp;
    {
        const QString good = Convert(QStringLiteral("good.bmp"), {QStringLiteral("-size"), QStringLiteral("20x20"),
                                                                  QStringLiteral("xc:red")}, QStringLiteral("BMP3:"));
        QFile file(good);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        lyingBmp = file.readAll();
    }
    // These copies are taken before the size field is falsified, so twobits.bmp and compressed.bmp
    // each fail on their own field only.
    QByteArray twoBits = lyingBmp;
    // Offset 28 is the bits-per-pixel field of the info header; a depth of 2 must be refused.
    twoBits[28] = 2;
    QByteArray compressed = lyingBmp;
    // Offset 30 is the info header's compression field; this value must be refused.
    compressed[30] = 14;
    // The file-size field at offset 2 now claims one byte more than the file holds.
    lyingBmp.replace(2, 4, LittleEndian32(int32_t(lyingBmp.size() + 1)));
    struct Case {
        QString path;
        QString message;
    };
    // Every case must fail with the given message; short.bmp keeps only 40 bytes, fewer than the
    // 54 that the two BMP headers take.
    const std::vector<Case> cases = {
        {Write(QStringLiteral("empty.png"), {}), QStringLiteral("LoadFromFile failed!")},
        {Write(QStringLiteral("text.png"), QByteArray(100, 'a')), QStringLiteral("LoadFromFile failed!")},
        {Write(QStringLiteral("zero.png"), PngHeader(0, 10, 8, 6)), QStringLiteral("Image with dimension(s)=0")},
        {Write(QStringLiteral("lying.bmp"), lyingBmp), QStringLiteral("File is not a BMP!")},
        {Write(QStringLiteral("twobits.bmp"), twoBits), QStringLiteral("File is not a BMP!")},
        {Write(QStringLiteral("compressed.bmp"), compressed), QStringLiteral("File is not a BMP!")},
        {Write(QStringLiteral("short.bmp"), lyingBmp.left(40)), QStringLiteral("File is not a BMP!")},
        {Write(QStringLiteral("text.jpg"), QByteArray(500, 't')), QStringLiteral("LoadFromFile failed!")},
        {Write(QStringLiteral("garbage.gif"), QByteArray(300, '\x17')), QStringLiteral("LoadFromFile failed!")},
        // No size anywhere: a RAW file is failed, never kept as 0 x 0.
        {Write(QStringLiteral("garbage.cr2"), QByteArray(300, '\x17')), QStringLiteral("Retrieve media dimension failed!")},
        {Write(QStringLiteral("cut.heic"), QByteArray(200, '\0')), QStringLiteral("Retrieve media dimension failed!")},
        {Convert(QStringLiteral("still.webp"), {QStringLiteral("-size"), QStringLiteral("30x30"),
                                                 QStringLiteral("xc:red")}),
         QStringLiteral("Avcodec not found!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto item = ItemOf(c.path);
        // Each failure must leave the item without info and the row's info flag clear; if a row
        // was taken, no lock may remain on it.
        EXPECT_EQ(MessageOf([&] { ScanFileImage::RetrieveInfo(*item, nullptr, nullptr); }), c.message);
        EXPECT_EQ(item->ProcessState(), kProcessNoInfo);
        EXPECT_EQ(item->RowImage.Get(kTfHasInfo), 0u);
        if (item->RowId != 0)
            EXPECT_FALSE(HeldByAnyone(item->RowId));
    }
}

TEST(ScanFileImagePng, DepthFollowsTheColourType)
{
    struct Case {
        uint8_t depth, type;
        int32_t bits;
    };
    // Bits per pixel are the depth times the channel count of the colour type: 6 has four
    // channels, 2 has three, 4 has two, and 0 and 3 have one, so 16/4 gives 32. Type 5 is not a
    // PNG colour type and yields 0.
    for (const Case& c : {Case{8, 6, 32}, Case{16, 2, 48}, Case{1, 0, 1}, Case{8, 3, 8}, Case{16, 4, 32},
                          Case{16, 6, 64}, Case{8, 5, 0}})
        EXPECT_EQ(ScanFileImage::PngBitsPerPixel(c.depth, c.type), c.bits) << int(c.depth) << "/" << int(c.type);
}
