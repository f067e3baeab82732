// The general limits of key Misc as the modules that apply them see them.

#include "SettingsTestSupport.h"

#include "settings/SettingsLimits.h"

#include <gtest/gtest.h>

#include <limits>

using settingstest::SettingsFixture;
using SettingsLimitsTest = SettingsFixture;

// The highest count offered is the smaller of NumMaxThreadsX32 and the processor count: 24 with 8
// processors gives 8, with 32 gives 24; 0 and -3 are passed through, a negative result meaning an
// empty list.
TEST_F(SettingsLimitsTest, ThreadCountsOfferedAndTheScansLimit)
{
    struct Offer {
        int32_t setting;
        int32_t processors;
        int32_t highest; // negative: the list is empty
    };
    for (const Offer& c : {Offer{24, 8, 8}, Offer{24, 32, 24}, Offer{0, 8, 0}, Offer{-3, 8, -3}}) {
        Settings.NumMaxThreadsX32.store(c.setting);
        EXPECT_EQ(HighestOfferedThreadCount(c.processors), c.highest) << c.setting << " " << c.processors;
    }

    struct Limit {
        int32_t index; // -1: nothing chosen (an empty list)
        int32_t processors;
        int32_t threads;
    };
    // A chosen index is the limit as it is, e.g. 5 gives 5; index 0 or -1 means the processor
    // count, and the limit never goes below 1, even with 0 or -2 processors.
    for (const Limit& c : {Limit{5, 8, 5}, Limit{0, 8, 8}, Limit{-1, 8, 8}, Limit{0, 0, 1}, Limit{-1, -2, 1}})
        EXPECT_EQ(ScanThreadLimit(c.index, c.processors), c.threads) << c.index << " " << c.processors;
}

TEST_F(SettingsLimitsTest, CameraModelsWhoseEmbeddedPicturesAreNotUsed)
{
    struct Case {
        QByteArray list;
        const char* make;
        const char* model;
        bool excluded;
    };
    const QByteArray defaults = Settings.ETDMM.get();
    // The list holds "make:model|" entries and the match is case-sensitive text search: "DMC-FX1"
    // fails because "Panasonic:DMC-FX1|" is not there, while "sonic:DMC-FX12|" is found as the
    // tail of an entry. An empty list excludes nothing, and a UTF-8 list matches a make decoded
    // from UTF-8.
    const Case cases[] = {
        {defaults, "Panasonic", "DMC-FX12", true},
        {defaults, "Panasonic", "DMC-FX1", false}, // "Panasonic:DMC-FX1|" is not in the text
        {defaults, "sonic", "DMC-FX12", true},     // the tail of an entry matches
        {defaults, "panasonic", "DMC-FX12", false},
        {QByteArray(), "Panasonic", "DMC-FX12", false},
        {"Canon:EOS|L\xC3\xA4ica:M10|", "L\u00E4ica", "M10", true},
    };
    for (const Case& c : cases) {
        Settings.ETDMM.set(c.list);
        EXPECT_EQ(EmbeddedPictureExcluded(QString::fromUtf8(c.make), QString::fromUtf8(c.model)), c.excluded)
            << c.list.toStdString() << " / " << c.make << ":" << c.model;
    }
}

TEST_F(SettingsLimitsTest, MediaFileSizesAMediaSearchTakes)
{
    struct Case {
        TMediaKind kind;
        int64_t size;
        bool taken;
    };
    // Image sizes are taken from 128 to 100000000 inclusive, audio and video from 10240;
    // 5000000000 bytes, past 32 bits, is still a video. Size 0 is refused, while -1 is taken for
    // both images and video.
    const Case cases[] = {
        {TMediaKind::Image, 128, true},        {TMediaKind::Image, 127, false},
        {TMediaKind::Image, 100000000, true},  {TMediaKind::Image, 100000001, false},
        {TMediaKind::Image, 0, false},         {TMediaKind::Image, -1, true},
        {TMediaKind::Video, 10239, false},     {TMediaKind::Video, 5000000000, true},
        {TMediaKind::Audio, 10240, true},      {TMediaKind::Audio, 10239, false},
        {TMediaKind::Audio, 0, false},         {TMediaKind::Video, -1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaFileSizeAccepted(c.kind, c.size), c.taken) << int(c.kind) << " " << c.size;

    // Unlike FileSizeSlowMax, a zero ImageFileSizeMax lifts no limit: every image size is then
    // refused.
    Settings.ImageFileSizeMax.store(0);
    EXPECT_FALSE(MediaFileSizeAccepted(TMediaKind::Image, 1));
    EXPECT_FALSE(MediaFileSizeAccepted(TMediaKind::Image, 128));
}

TEST_F(SettingsLimitsTest, ImageDimensionsForAFingerprint)
{
    struct Case {
        int32_t pixelSizeMin;
        int64_t width;
        int64_t height;
        bool fingerprinted;
        bool embeddedUsable;
    };
    // With ImagePixelSizeMin 8 a 24x24 picture is fingerprinted and 23 on one side is not; with
    // 30, 30x30 passes and 29 fails. 10000x5000 is exactly the default ImageResolutionMax of
    // 50000000 pixels and passes, 10001x5000 does not. 100000x100000 is 10^10 pixels, past 32
    // bits, and 4294967295 squared is past 64 bits; both are refused rather than wrapping to a
    // small product, while an embedded picture of any of these sizes stays usable.
    const Case cases[] = {
        {8, 24, 24, true, true},          {8, 23, 500, false, false},     {30, 29, 40, false, false},
        {30, 30, 30, true, true},         {8, 10000, 5000, true, true},   {8, 10001, 5000, false, true},
        {8, 100000, 100000, false, true}, // the product does not wrap
        // The largest sides a PNG header can state, and more: beyond 64 bits.
        {8, 4294967295, 4294967295, false, true},
        {8, std::numeric_limits<int64_t>::max(), 24, false, true},
    };
    for (const Case& c : cases) {
        Settings.ImagePixelSizeMin.store(c.pixelSizeMin);
        EXPECT_EQ(ImageDimensionsAccepted(c.width, c.height), c.fingerprinted) << c.width << "x" << c.height;
        EXPECT_EQ(EmbeddedPictureLargeEnough(c.width, c.height), c.embeddedUsable) << c.width << "x" << c.height;
    }
}

TEST_F(SettingsLimitsTest, PortableDeviceSizeWindowAndRetry)
{
    // Default window is FileSizeSlowMin 0 to FileSizeSlowMax 104857600, both ends inclusive.
    TSizeWindow window = PortableFileSizeWindow();
    EXPECT_TRUE(window.holds(0));
    EXPECT_TRUE(window.holds(104857600));
    EXPECT_FALSE(window.holds(104857601));

    // A maximum of 0 widens the window to the int64 maximum, so 1 TiB fits, while the minimum of
    // 10 still refuses 9 bytes.
    Settings.FileSizeSlowMax.store(0);
    Settings.FileSizeSlowMin.store(10);
    window = PortableFileSizeWindow();
    EXPECT_EQ(window.Max, std::numeric_limits<int64_t>::max());
    EXPECT_TRUE(window.holds(int64_t(1) << 40));
    EXPECT_FALSE(window.holds(9));

    struct Retry {
        int32_t seconds;
        int64_t elapsedMs;
        bool again;
    };
    // A retry is allowed while the elapsed time stays below the setting in seconds: with 2, 1999
    // ms retries and 2000 ms does not; 0 never retries.
    for (const Retry& c : {Retry{0, 0, false}, Retry{2, 1999, true}, Retry{2, 2000, false}}) {
        Settings.WPDRetryDurationOnBusy.store(c.seconds);
        EXPECT_EQ(PortableDeviceRetryAllowed(c.elapsedMs), c.again) << c.seconds << " " << c.elapsedMs;
    }
}

// The stored placement applies as it is while it lies on a screen, and is
// brought back onto one otherwise.
TEST_F(SettingsLimitsTest, MainWindowPlacementStaysOnAScreen)
{
    const QRect current(100, 100, 800, 600);
    const QList<QRect> one = {QRect(0, 0, 1920, 1080)};
    const QList<QRect> two = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* what;
        int32_t left, top, width, height;
        QList<QRect> screens;
        QRect expected;
    };
    // Unplaced, the 800x600 window is centred on the first screen: (1920 - 800) / 2 = 560, (1080 -
    // 600) / 2 = 240; on a 640x480 screen it takes nine tenths, 576x432, centred at 32, 24. A
    // window past an edge is moved back inside the screen it most lies on, e.g. left 5000 becomes
    // 1920 - 800 = 1120, and top 900 on the 1024-high second screen becomes 424; on no screen it
    // goes to the nearest, ending at 3200 - 800 = 2400. A size larger than the screen is cut to
    // it, and with no screens the stored place stays.
    const Case cases[] = {
        {"never placed: centred on the first screen", -1, -1, -1, -1, two, QRect(560, 240, 800, 600)},
        {"never placed: a stored size, centred", -1, -1, 1000, 700, one, QRect(460, 190, 1000, 700)},
        {"never placed on a small screen: nine tenths of it", -1, -1, -1, -1, {QRect(0, 0, 640, 480)},
         QRect(32, 24, 576, 432)},
        {"never placed: the screen's own offset", -1, -1, -1, -1, {QRect(0, 32, 1366, 736)}, QRect(283, 100, 800, 600)},
        {"stored size as it is", 50, 40, 1000, 700, one, QRect(50, 40, 1000, 700)},
        {"only the left edge", 50, -1, -1, -1, one, QRect(50, 100, 800, 600)},
        {"off to the right", 5000, 10, -1, -1, one, QRect(1120, 10, 800, 600)},
        {"above the top", 10, -500, -1, -1, one, QRect(10, 0, 800, 600)},
        {"larger than the screen", 0, 0, 3000, 2000, one, QRect(0, 0, 1920, 1080)},
        {"on the second screen", 2000, 100, -1, -1, two, QRect(2000, 100, 800, 600)},
        {"mostly on the second screen", 2200, 900, -1, -1, two, QRect(2200, 424, 800, 600)},
        {"nearest screen when on none", 4000, 100, -1, -1, two, QRect(2400, 100, 800, 600)},
        {"a width below 1 keeps the current one", 10, 10, 0, -5, one, QRect(10, 10, 800, 600)},
        {"no screens known", 5000, 5000, -1, -1, {}, QRect(5000, 5000, 800, 600)},
    };
    for (const Case& c : cases) {
        Settings.AppliLeft.store(c.left);
        Settings.AppliTop.store(c.top);
        Settings.AppliWidth.store(c.width);
        Settings.AppliHeight.store(c.height);
        EXPECT_EQ(StoredWindowGeometry(current, c.screens), c.expected) << c.what;
    }
}
