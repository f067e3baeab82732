/*
 * Checks the picture loaders against byte buffers. A PNG masked by XOR with a repeated key is read
 * from disk and refused while masked, then decoded once XorBuffer has applied the same key. Bytes
 * that are no picture leave both the image and the buffer untouched.
 */
#include "foundation/widgets/CharCryptPictures.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <cstring>

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    image.save(&device, format);
    return bytes;
}

// Replaces the buffer's bytes with a fresh copy. Clear runs first, so each fill starts from an
// emptied buffer, and the new array is left in the buffer with its size.
void fill(sByteBuffer& buffer, const QByteArray& bytes)
{
    buffer.Clear();
    buffer.data = new uint8_t[size_t(bytes.size())];
    std::memcpy(buffer.data, bytes.constData(), size_t(bytes.size()));
    buffer.size = int32_t(bytes.size());
}

TEST(CharCryptPictures, MaskedThemePictureLoadsOnceUnmasked)
{
    zt::test::TempHome home;
    QImage original(3, 2, QImage::Format_ARGB32);
    original.fill(QColor(10, 200, 30, 128));
    const QByteArray key("theme key");
    QByteArray masked = encoded(original, "PNG");
    // Byte i is XORed with key[i % 9], so byte 9 uses the key's first character again; XOR applied
    // twice with the same key gives back the PNG bytes.
    for (qsizetype i = 0; i < masked.size(); ++i)
        masked[i] = char(masked[i] ^ key[i % key.size()]);
    const QString path = home.path() + "/0-imFiles.pngx";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(masked);
    file.close();

    sByteBuffer buffer;
    ASSERT_EQ(ReadFileToBuffer(buffer, path), 0);
    QImage picture;
    EXPECT_EQ(LoadGraphicFromBuffer(buffer, picture, "PNG"), 1) << "still masked";
    XorBuffer(buffer, key);
    ASSERT_EQ(LoadGraphicFromBuffer(buffer, picture, "PNG"), 0);
    EXPECT_EQ(picture.size(), QSize(3, 2));
    EXPECT_EQ(picture.pixelColor(2, 1), QColor(10, 200, 30, 128));
}

TEST(CharCryptPictures, BytesThatAreNoPictureLeaveEverythingAsItWas)
{
    QImage picture(1, 1, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QByteArray bmp = encoded(picture, "BMP");
    sByteBuffer buffer;
    fill(buffer, bmp);
    QImage loaded;
    EXPECT_EQ(LoadPictureFromBuffer(buffer, loaded), 0) << "the format is found from the bytes";
    EXPECT_EQ(loaded.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(LoadGraphicFromBuffer(buffer, loaded, "PNG"), 1) << "a BMP is no PNG";

    const QByteArray garbage("not a picture at all");
    fill(buffer, garbage);
    EXPECT_EQ(LoadPictureFromBuffer(buffer, loaded), 1);
    EXPECT_EQ(loaded.pixelColor(0, 0), QColor(Qt::red)) << "the image keeps its picture";
    // A failed load must not touch the buffer either: its bytes still equal the garbage put in.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data), buffer.size), garbage);

    sByteBuffer empty;
    EXPECT_EQ(LoadPictureFromBuffer(empty, loaded), 1);
}

} // namespace
