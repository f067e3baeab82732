#include "platform/PictureMemory.h"
#include "platform/PictureShrink.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTransform>

#include <algorithm>
#include <cstdlib>

namespace {

// Detail in every corner and every channel, alpha premultiplied.
QImage pattern(int width, int height, QImage::Format format)
{
    QImage picture(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int alpha = format == QImage::Format_RGB32 ? 255 : 128 + (x + y) % 128;
            const QColor colour(((x * 7) ^ (y * 3)) % 256, (x * 255) / std::max(1, width - 1),
                                (y * 255) / std::max(1, height - 1), alpha);
            picture.setPixel(x, y, qPremultiply(colour.rgba()));
        }
    return picture;
}

int worstChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// The kernel's THPeligible line of the mapping holding `address`: whether
// huge pages may back it; -1 when /proc/self/smaps does not tell.
int hugePageEligible(const void* address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const auto at = reinterpret_cast<quintptr>(address);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.contains(':' + QByteArray(" "))) {
            const quintptr from = line.left(dash).toULongLong(nullptr, 16);
            const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
            inside = from <= at && at < to;
        } else if (inside && line.startsWith("THPeligible:")) {
            return line.mid(12).trimmed().toInt();
        }
    }
    return -1;
}

} // namespace

TEST(PictureShrink, AveragesAsQtsSmoothScalingDoes)
{
    struct Case {
        QSize from;
        QSize to;
        QImage::Format format;
    };
    const Case cases[] = {
        {{300, 200}, {162, 108}, QImage::Format_RGB32},                 // the viewer's 1.85
        {{301, 199}, {100, 66}, QImage::Format_RGB32},                  // odd sizes, about 3
        {{640, 480}, {173, 130}, QImage::Format_ARGB32_Premultiplied}, // with alpha
        {{200, 100}, {200, 50}, QImage::Format_RGB32},                  // one side unchanged
        {{1000, 7}, {13, 1}, QImage::Format_RGB32},                     // a strip to a line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.width() << "x" << c.from.height() << " to " << c.to.width() << "x"
                                        << c.to.height());
        const QImage source = pattern(c.from.width(), c.from.height(), c.format);
        const QImage shrunk = platform::shrunkPicture(source, c.to);
        ASSERT_EQ(shrunk.size(), c.to);
        EXPECT_EQ(shrunk.format(), c.format);
        const QImage qt = source.scaled(c.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(worstChannelDifference(shrunk, qt.convertToFormat(c.format)), 3);
    }
}

TEST(PictureShrink, KeepsAPlainColourAndTheSameSizeExactly)
{
    QImage plain(97, 61, QImage::Format_RGB32);
    plain.fill(qRgb(200, 13, 255));
    const QImage shrunk = platform::shrunkPicture(plain, QSize(10, 7));
    for (int y = 0; y < shrunk.height(); ++y)
        for (int x = 0; x < shrunk.width(); ++x)
            ASSERT_EQ(shrunk.pixel(x, y), qRgb(200, 13, 255));
    const QImage source = pattern(97, 61, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(platform::shrunkPicture(source, source.size()), source);
}

TEST(PictureShrink, RowsHandedOverOneByOneMakeTheSamePicture)
{
    const QImage source = pattern(250, 170, QImage::Format_RGB32);
    QImage target(120, 81, QImage::Format_RGB32);
    platform::PictureShrinker shrinker(target, source.width(), source.height());
    for (int y = 0; y < source.height(); ++y)
        shrinker.AddRow(source.constScanLine(y));
    // Rows past the last change nothing.
    shrinker.AddRow(source.constScanLine(0));
    EXPECT_EQ(target, platform::shrunkPicture(source, QSize(120, 81)));
}

TEST(PictureShrink, RefusesToGrowAndPicturesOfOtherDepths)
{
    const QImage source = pattern(40, 30, QImage::Format_RGB32);
    EXPECT_TRUE(platform::shrunkPicture(source, QSize(41, 30)).isNull());
    EXPECT_TRUE(platform::shrunkPicture(source, QSize(0, 0)).isNull());
    EXPECT_TRUE(platform::shrunkPicture(source.convertToFormat(QImage::Format_RGB888), QSize(20, 15)).isNull());
    EXPECT_TRUE(platform::turnedPicture(source, 45).isNull());
    EXPECT_TRUE(platform::turnedPicture(QImage(), 90).isNull());
}

TEST(PictureShrink, TurnsAsQtsRotationDoes)
{
    // Sides over one tile and not a multiple of it.
    const QImage source = pattern(75, 41, QImage::Format_ARGB32_Premultiplied);
    for (const int degrees : {90, 180, 270, -90}) {
        SCOPED_TRACE(degrees);
        const QImage turned = platform::turnedPicture(source, degrees);
        EXPECT_EQ(turned, source.transformed(QTransform().rotate(degrees)));
    }
}

TEST(PictureMemory, LargePicturesAreOrdinaryPicturesThatDetachOnWrite)
{
    // 16 MB: past the size that gets memory of its own.
    QImage picture = platform::newPicture(2000, 2000, QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.bytesPerLine(), 8000);
    picture.fill(qRgb(1, 2, 3));
    QImage copy = picture;
    copy.setPixel(1999, 1999, qRgb(9, 9, 9));
    EXPECT_EQ(picture.pixel(1999, 1999), qRgb(1, 2, 3));
    EXPECT_EQ(copy.pixel(1999, 1999), qRgb(9, 9, 9));
    // Small ones and odd widths of other depths keep Qt's row layout.
    const QImage small = platform::newPicture(3, 2, QImage::Format_RGB888);
    EXPECT_EQ(small.bytesPerLine(), QImage(3, 2, QImage::Format_RGB888).bytesPerLine());
    const QImage wide = platform::newPicture(1000001, 3, QImage::Format_RGB888);
    EXPECT_EQ(wide.bytesPerLine(), QImage(1000001, 3, QImage::Format_RGB888).bytesPerLine());
    EXPECT_TRUE(platform::newPicture(0, 10, QImage::Format_RGB32).isNull());
}

// A window's backing store is Qt's own memory: the advice covers its whole
// huge pages and leaves its pixels as they were.
TEST(PictureMemory, QtsOwnPicturesCanBeAdvisedToHugePages)
{
    QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!enabled.open(QIODevice::ReadOnly) || enabled.readAll().contains("[never]"))
        GTEST_SKIP() << "this kernel gives no huge pages";
    QImage store(3840, 2160, QImage::Format_RGB32);
    store.fill(qRgb(7, 8, 9));
    const uchar* bits = store.constBits();
    const auto middle = bits + store.sizeInBytes() / 2;
    ASSERT_TRUE(platform::preferHugePages(bits, store.sizeInBytes()));
    EXPECT_EQ(hugePageEligible(middle), 1);
    EXPECT_EQ(store.pixel(0, 0), qRgb(7, 8, 9));
    EXPECT_EQ(store.pixel(3839, 2159), qRgb(7, 8, 9));
    // Less than one whole huge page: nothing to advise.
    const QImage small(500, 500, QImage::Format_RGB32);
    EXPECT_FALSE(platform::preferHugePages(small.constBits(), small.sizeInBytes()));
    EXPECT_FALSE(platform::preferHugePages(nullptr, 1 << 24));
}
