/*
 * Checks the viewer's pure helpers against worked numbers in an 800 x 600 area with 16-pixel bars:
 * zoom factors and layouts, message and edge marker positions, the key map, how a decoded picture
 * is reduced and turned, and the picture cache's file and pixel limits. The layout and marker
 * tests are tables run one case at a time under SCOPED_TRACE. The cache tests read the global
 * Settings limits, so each one sets the limits it needs and TearDown puts back 25 files and
 * 50,000,000 bytes.
 */
#include "decode/MediaInfoRecord.h"
#include "model/ScanItem.h"
#include "model/ScanItemTestSupport.h"
#include "settings/Settings.h"
#include "ui/dialogs/ViewerCache.h"
#include "ui/dialogs/ViewerDecode.h"
#include "ui/dialogs/ViewerGeometry.h"
#include "ui/dialogs/ViewerKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

namespace {

constexpr int kBar = 16;
const QSize kArea(800, 600);

TEST(ViewerGeometry, ZoomFactorsRunFromOneToFiveAndThreeQuarters)
{
    EXPECT_FLOAT_EQ(ViewerZoomFactor(1), 1.00f);
    EXPECT_FLOAT_EQ(ViewerZoomFactor(2), 1.25f);
    // The values fit a quarter per level above 1: level 11 gives 1 + 10 × 0.25 = 3.5.
    EXPECT_FLOAT_EQ(ViewerZoomFactor(11), 3.50f);
    EXPECT_FLOAT_EQ(ViewerZoomFactor(kViewerZoomMax), 5.75f);
}

TEST(ViewerGeometry, ZoomLayouts)
{
    struct Case {
        const char* name;
        QSize picture;
        int32_t level;
        bool centre;
        QPoint oldPos;
        QRect image;
        bool hBar;
        bool vBar;
        QPoint pos;
    };
    // The zoom scales the picture after it has been shrunk to fit, and small pictures are not
    // enlarged first. For example, 1600 x 300 fits as 800 x 150, and level 2's 1.25 makes that
    // 1000 x 187. The width overflows 800, so the bar leaves a height of 584 and the top is (584 −
    // 187) / 2 = 198. The range of 200 is centred at 100, which puts the image at x = −100.
    const Case cases[] = {
        // Level 1 never enlarges, and centres what is smaller than the area.
        {"small at level 1", {400, 300}, 1, false, {}, {200, 150, 400, 300}, false, false, {0, 0}},
        {"wide shrinks to fit", {1600, 600}, 1, false, {}, {0, 150, 800, 300}, false, false, {0, 0}},
        {"small at level 2", {400, 300}, 2, true, {}, {150, 112, 500, 375}, false, false, {0, 0}},
        // The width alone overflows: one bar, the picture centred across the rest.
        {"one bar", {1600, 300}, 2, true, {}, {-100, 198, 1000, 187}, true, false, {100, 0}},
        {"both bars centred", {400, 300}, 20, true, {}, {-758, -570, 2300, 1725}, true, true, {758, 570}},
        // Without centring the positions carry over, clamped to the ranges.
        {"positions clamped", {400, 300}, 20, false, {5000, -3}, {-1516, 0, 2300, 1725}, true, true, {1516, 0}},
        {"positions kept", {400, 300}, 20, false, {40, 60}, {-40, -60, 2300, 1725}, true, true, {40, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With both bars the view is 784 x 584. At 5.75, 400 x 300 becomes 2300 x 1725, with
        // ranges 1516 and 1141, centred at 758 and 570 (the half rounds down). Clamping sends 5000
        // to 1516 and −3 to 0.
        const TViewerLayout layout = ViewerZoomLayout(c.picture, kArea, c.level, c.centre, c.oldPos, kBar);
        EXPECT_EQ(layout.Image, c.image);
        EXPECT_EQ(layout.HBar, c.hBar);
        EXPECT_EQ(layout.VBar, c.vBar);
        EXPECT_EQ(QPoint(layout.HPos, layout.VPos), c.pos);
        // The horizontal range is the image width minus the view width, and a vertical bar narrows
        // the view by kBar: 2300 − 784 = 1516. Without a horizontal bar the range is 0.
        EXPECT_EQ(layout.HMax, c.hBar ? c.image.width() - (kArea.width() - (c.vBar ? kBar : 0)) : 0);
    }
}

TEST(ViewerGeometry, MessageSitsHalfWayDownAndCentredAcross)
{
    // The y is half the height, rounded down, so 1057 gives 528. The x is half of what the message
    // width leaves across the area.
    EXPECT_EQ(ViewerMessagePos(kArea, kViewerMessageWidth), QPoint(151, 300));
    EXPECT_EQ(ViewerMessagePos({1920, 1057}, kViewerMessageWidth), QPoint(711, 528));
}

TEST(ViewerGeometry, EdgeMarkersKeepClearOfTheBars)
{
    struct Case {
        TViewerEdge edge;
        bool hBar;
        bool vBar;
        QRect rect;
    };
    // Top and left markers ignore the bars. The bottom marker is 2 tall and the right one 4 wide,
    // and each moves in by kBar when its side has a bar: 600 − 16 − 2 = 582 and 800 − 16 − 4 =
    // 780.
    const Case cases[] = {
        {veTop, false, false, {0, 0, 800, 4}},
        {veTop, true, true, {0, 0, 800, 4}},
        {veBottom, false, false, {0, 598, 800, 2}},
        {veBottom, true, false, {0, 582, 800, 2}},
        {veLeft, true, true, {0, 0, 4, 600}},
        {veRight, false, false, {796, 0, 4, 600}},
        {veRight, false, true, {780, 0, 4, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edge) * 10 + int(c.hBar) * 2 + int(c.vBar));
        EXPECT_EQ(ViewerEdgeMarkerRect(c.edge, kArea, c.hBar, c.vBar, kBar), c.rect);
    }
}

TEST(ViewerGeometry, KeysMapToCommands)
{
    using C = TViewerCommand;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        C command;
    };
    const Qt::KeyboardModifiers none;
    // Shift on Home or Up and Alt on Down still give the plain command, while Control turns the
    // arrows into scrolling. Minus zooms out only with the keypad modifier, and Shift with plus or
    // a plain equals sign resets the zoom.
    const Case cases[] = {
        {Qt::Key_Escape, none, C::Escape},
        {Qt::Key_Space, none, C::Close},
        {Qt::Key_PageUp, none, C::FirstGroup},
        {Qt::Key_PageDown, none, C::LastGroup},
        {Qt::Key_End, none, C::LastFile},
        {Qt::Key_Home, Qt::ShiftModifier, C::FirstFile},
        {Qt::Key_Left, none, C::Left},
        {Qt::Key_Left, Qt::ControlModifier, C::ScrollLeft},
        {Qt::Key_Up, Qt::ShiftModifier, C::Up},
        {Qt::Key_Up, Qt::ControlModifier, C::ScrollUp},
        {Qt::Key_Right, none, C::Right},
        {Qt::Key_Right, Qt::ControlModifier, C::ScrollRight},
        {Qt::Key_Down, Qt::AltModifier, C::Down},
        {Qt::Key_Down, Qt::ControlModifier, C::ScrollDown},
        {Qt::Key_P, Qt::ControlModifier, C::Play},
        {Qt::Key_Plus, Qt::KeypadModifier, C::ZoomIn},
        {Qt::Key_Minus, Qt::KeypadModifier, C::ZoomOut},
        {Qt::Key_Plus, Qt::ShiftModifier, C::ZoomReset},
        {Qt::Key_Equal, none, C::ZoomReset},
        {Qt::Key_Minus, none, C::None},
        {Qt::Key_A, none, C::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(MapViewerKey(c.key, c.modifiers), c.command);
    }
}

TEST(ViewerGeometry, LargePicturesAreReducedToTheScreenWhileResizeIsOn)
{
    QImage wide(8000, 2000, QImage::Format_Grayscale8);
    wide.fill(0x80);
    Settings.Resize = 1;
    // With Resize on, the picture is scaled by the smaller ratio to the screen. 8000 x 2000 takes
    // 1920 / 8000 = 0.24 and becomes 1920 x 480. 1000 x 2160 takes 1080 / 2160 = 0.5 and becomes
    // 500 x 1080. 100 x 50 already fits and is left as it is.
    EXPECT_EQ(FinishViewerPicture(wide, 1, {1920, 1080}).size(), QSize(1920, 480));
    QImage tall(1000, 2160, QImage::Format_Grayscale8);
    tall.fill(0x80);
    EXPECT_EQ(FinishViewerPicture(tall, 1, {1920, 1080}).size(), QSize(500, 1080));
    EXPECT_EQ(FinishViewerPicture(wide.copy(0, 0, 100, 50), 1, {1920, 1080}).size(), QSize(100, 50));
    Settings.Resize = 0;
    EXPECT_EQ(FinishViewerPicture(wide, 1, {1920, 1080}).size(), QSize(8000, 2000));
    // Settings is a global, so Resize is left at 1 for the tests that follow.
    Settings.Resize = 1;
}

TEST(ViewerGeometry, RotationsTurnThePictureUpright)
{
    // A 4 x 2 picture whose top-left pixel is marked.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    struct Case {
        int32_t angle;
        uint8_t orientation;
        QSize size;
        QPoint marked;
    };
    // AngleToOrientation gives an EXIF orientation code, and FinishViewerPicture turns the picture
    // by it. −90 maps like 270, and 180 sends the marked corner to (3, 1).
    const Case cases[] = {
        {0, 1, {4, 2}, {0, 0}},
        // Counter-clockwise: the top-left corner goes to the bottom-left.
        {90, 8, {2, 4}, {0, 3}},
        {270, 6, {2, 4}, {1, 0}},
        {-90, 6, {2, 4}, {1, 0}},
        {180, 3, {4, 2}, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const uint8_t orientation = AngleToOrientation(c.angle);
        EXPECT_EQ(orientation, c.orientation);
        const QImage turned = FinishViewerPicture(picture, orientation, {1920, 1080});
        ASSERT_EQ(turned.size(), c.size);
        // pixel() on an RGB32 image includes an opaque alpha byte, so only the colour bits are
        // compared.
        EXPECT_EQ(turned.pixel(c.marked) & 0xFFFFFF, 0xFFFFFFu);
    }
}

class ViewerCacheTest : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        for (int i = 0; i < 30; ++i)
            items.push_back(Make(QStringLiteral("/p"), QStringLiteral("%1.jpg").arg(i)));
        // In the order the cache drops them.
        for (const auto& item : items)
            order.push_back(item.get());
        std::sort(order.begin(), order.end());
        Settings.CacheNumFilesMax = 25;
        Settings.CacheBytesMax = 50000000;
    }
    void TearDown() override
    {
        Settings.CacheNumFilesMax = 25;
        Settings.CacheBytesMax = 50000000;
        ScanItemFixture::TearDown();
    }
    static QImage Picture(int side)
    {
        QImage picture(side, side, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        return picture;
    }

    std::vector<std::unique_ptr<TScanItem>> items;
    std::vector<const TScanItem*> order;
};

TEST_F(ViewerCacheTest, KeepsTheFileCountDroppingTheLowestAddressesFirst)
{
    static_assert(std::is_same_v<decltype(TViewerPictureCache().CachedPixels()), int64_t>);
    TViewerPictureCache cache;
    for (const TScanItem* item : order)
        cache.Put(item, Picture(10));
    // Thirty puts against a limit of 25 drop the five lowest addresses, which leaves 25 pictures
    // of 10 x 10 = 100 pixels each.
    EXPECT_EQ(cache.Count(), 25u);
    EXPECT_EQ(cache.CachedPixels(), 25 * 100);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(cache.Find(order[i]) != nullptr, i >= 5) << i;
}

TEST_F(ViewerCacheTest, NoRoomKeepsTheNewestAndMinusOneSetsNoLimit)
{
    // A limit of 0 still keeps one picture, the last one put: order[20] survives, not the earlier
    // order[7] or order[3].
    Settings.CacheNumFilesMax = 0;
    TViewerPictureCache newest;
    for (const TScanItem* item : {order[7], order[3], order[20]})
        newest.Put(item, Picture(10));
    EXPECT_EQ(newest.Count(), 1u);
    EXPECT_NE(newest.Find(order[20]), nullptr);

    Settings.CacheNumFilesMax = -1;
    TViewerPictureCache unlimited;
    for (const TScanItem* item : order)
        unlimited.Put(item, Picture(10));
    EXPECT_EQ(unlimited.Count(), 30u);
}

TEST_F(ViewerCacheTest, OnlyTheNewestPictureMayExceedThePixelBudget)
{
    // Two 400-pixel pictures make 800, which is under the budget, so the 900-pixel third is added
    // with nothing dropped and the sum reaches 1700.
    Settings.CacheBytesMax = 3 * 1000; // 1000 pixels
    TViewerPictureCache cache;
    cache.Put(order[0], Picture(20));
    cache.Put(order[1], Picture(20));
    cache.Put(order[2], Picture(30));
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_EQ(cache.CachedPixels(), 1700);
    // Room is made first: the sum drops below the budget before the next.
    cache.Put(order[3], Picture(10));
    // Before order[3] goes in, the sum of 1700 is brought under 1000 by dropping the lowest
    // addresses. Dropping order[0] leaves 1300 and dropping order[1] leaves 900; then order[3]'s
    // 100 is added.
    EXPECT_EQ(cache.CachedPixels(), 900 + 100);
    EXPECT_EQ(cache.Find(order[0]), nullptr);
    EXPECT_EQ(cache.Find(order[1]), nullptr);
    // A file cached again counts once.
    cache.Put(order[3], Picture(20));
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.CachedPixels(), 400);
}

} // namespace
