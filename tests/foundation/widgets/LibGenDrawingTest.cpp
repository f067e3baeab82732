/*
 * Tests the drawing helpers: the arithmetic that centres a block of lines in a rectangle, where
 * drawn lines actually land, and how list pictures are painted in each mode. The painting tests
 * render onto plain images and read back single pixels or the bounding box of the dark pixels.
 */
#include "foundation/widgets/LibGenDrawing.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPainter>

namespace {

TEST(LibGenDrawing, LinesAreCentredWithHalvesTruncatedTowardZero)
{
    const QRect rect(10, 20, 101, 50);
    // Each x is rect.left + (101 - width) / 2, so 40 gives 30 and 0 gives 50. Each later line sits
    // lineHeight + gap = 17 below the last. An empty list gives no origins.
    EXPECT_EQ(CenteredLineOrigins({}, 12, rect, 5), QList<QPoint>());
    // Block: 3 lines of 12 with 2 gaps of 5 = 46; (50 - 46) / 2 = 2.
    EXPECT_EQ(CenteredLineOrigins({40, 101, 0}, 12, rect, 5),
              (QList<QPoint>{{10 + 30, 22}, {10, 22 + 17}, {10 + 50, 22 + 34}}));
    // Wider and taller than the rectangle: -19 / 2 and -7 / 2 truncate to -9 and -3.
    EXPECT_EQ(CenteredLineOrigins({120}, 57, rect, 0), (QList<QPoint>{{10 - 9, 20 - 3}}));
}

// The rows and columns that hold any dark pixel.
QRect inkBounds(const QImage& image)
{
    // A null QRect grows with each dark pixel united into it and stays invalid when none is found,
    // which the blank check below relies on.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(LibGenDrawing, CenteredLinesLandInTheMiddle)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter canvas(&image);
        canvas.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        DrawCenteredLines(canvas, QStringLiteral("No duplicates\r\nfound!\r\n"), image.rect(), 5);
    }
    const QRect ink = inkBounds(image);
    ASSERT_TRUE(ink.isValid());
    EXPECT_NEAR(ink.center().x(), 150, 4);
    EXPECT_NEAR(ink.center().y(), 100, 6) << "two lines: the break at the end starts none";

    QImage blank(50, 50, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QPainter canvas(&blank);
    DrawCenteredLines(canvas, QString(), blank.rect(), 5);
    EXPECT_FALSE(inkBounds(blank).isValid());
}

class DrawImageListItemTest : public ::testing::Test {
protected:
    // Blue canvas; each call draws picture 0 into a 4 x 4 rectangle at (2, 2).
    QRgb drawnPixel(const QImage& picture, int32_t mode, int32_t index = 0)
    {
        QImage canvasImage(8, 8, QImage::Format_ARGB32);
        canvasImage.fill(QColor(0, 0, 255));
        {
            QPainter canvas(&canvasImage);
            DrawImageListItem({picture}, index, canvas, QRect(2, 2, 4, 4), mode);
        }
        EXPECT_EQ(canvasImage.pixel(0, 0), qRgb(0, 0, 255)) << "outside the rectangle";
        // (3, 3) lies inside the 4 x 4 target rectangle, so it shows what the mode painted there.
        return canvasImage.pixel(3, 3);
    }

    static QImage filled(const QColor& colour)
    {
        QImage picture(2, 2, QImage::Format_ARGB32);
        picture.fill(colour);
        return picture;
    }
};

TEST_F(DrawImageListItemTest, ModesBlendOrDrawPlainly)
{
    const QImage halfRed = filled(QColor(255, 0, 0, 128));
    const QImage clear = filled(Qt::transparent);
    const QImage opaqueRed = filled(QColor(255, 0, 0));

    EXPECT_EQ(drawnPixel(halfRed, 0), qRgb(255, 0, 0)) << "mode 0 ignores partial alpha";
    EXPECT_EQ(drawnPixel(clear, 0), qRgb(0, 0, 255)) << "mode 0 leaves transparent pixels out";
    // Half-alpha red over blue: 255 * 128 / 255 gives about 128 red, and 255 * 127 / 255 gives
    // about 127 blue.
    const QRgb blended = drawnPixel(halfRed, 1);
    EXPECT_NEAR(qRed(blended), 128, 2);
    EXPECT_NEAR(qBlue(blended), 127, 2);
    EXPECT_EQ(drawnPixel(halfRed, 2), blended) << "a translucent picture is blended";
    EXPECT_EQ(drawnPixel(opaqueRed, 2), qRgb(255, 0, 0));
    EXPECT_EQ(drawnPixel(opaqueRed, 1), qRgb(255, 0, 0));
    EXPECT_EQ(drawnPixel(opaqueRed, 0, 1), qRgb(0, 0, 255)) << "an index outside the list draws nothing";
    EXPECT_EQ(drawnPixel(opaqueRed, 0, -1), qRgb(0, 0, 255));

    // HasTranslucentPixel is true only when some pixel has alpha below 255. An image without an
    // alpha channel does not count, and one pixel at 254 is enough.
    EXPECT_FALSE(HasTranslucentPixel(opaqueRed));
    EXPECT_FALSE(HasTranslucentPixel(QImage(3, 3, QImage::Format_RGB32)));
    QImage onePixel = opaqueRed;
    onePixel.setPixelColor(1, 1, QColor(255, 0, 0, 254));
    EXPECT_TRUE(HasTranslucentPixel(onePixel));
}

} // namespace
