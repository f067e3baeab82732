// Dark lists, reuse of identical files' results, the sampled hash and the
// hash algorithm as stored, and the viewer's cache.

#include "SettingsTestSupport.h"

#include "foundation/ContentHash.h"
#include "settings/SettingsContentReuse.h"
#include "settings/SettingsDarkLists.h"
#include "settings/SettingsViewer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>

using settingstest::SettingsFixture;
using SettingsCacheRulesTest = SettingsFixture;

namespace {
// One mebibyte, 1048576 bytes, the same figure as the default RecopyImage, RecopyAudio and
// BlockSize in the catalogue tables.
constexpr int64_t MiB = 1024 * 1024;
}

// DarkListHolds takes an extension as held only when it appears as a whole entry of the list, from
// an entry's start up to its closing "|".
TEST_F(SettingsCacheRulesTest, DarkListsHoldWholeEntriesOnly)
{
    // The cases below expect this to be the catalogue's default image list, which opens with
    // ".psp|" and ends with ".iiq|".
    const QByteArray images = DarkList(TDarkListKind::Image);
    struct Case {
        QByteArray list;
        const char* extension;
        bool held;
    };
    // ".ps" and "psp" both occur inside ".psp|", and ".gz|" inside ".tar.gz|", yet none is held,
    // so a match must begin and end on entry bounds. The extension is lowered but the list is not,
    // so ".TIF|" never holds ".tif". An empty extension is never held, even against a lone "|".
    const Case cases[] = {
        {images, ".psp", true},
        {images, ".PSP", true}, // the extension is compared in lower case
        {images, ".iiq", true}, // the last entry
        {images, ".ps", false},
        {images, "psp", false},
        {".tiff|", ".tif", false},
        {".tiff|", ".tiff", true},
        {".tar.gz|", ".gz", false},
        {".TIF|", ".tif", false},     // entries are taken as written
        {".jpg|.tif", ".tif", false}, // a last entry without its "|"
        {".jpg|.tif", ".jpg", true},
        {"", ".tif", false},
        {".tif|", "", false},
        {"|", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DarkListHolds(c.list, QString::fromLatin1(c.extension)), c.held)
            << c.list.toStdString() << " " << c.extension;

    // The video, text and document lists default to empty, so each is given its own value below to
    // show that DarkList reads the setting of the kind asked for.
    EXPECT_TRUE(DarkListHolds(DarkList(TDarkListKind::Audio), ".midi"));
    Settings.VideoDarkExt.set(".v|");
    Settings.TextDarkExt.set(".t|");
    Settings.DocDarkExt.set(".d|");
    EXPECT_EQ(DarkList(TDarkListKind::Video), QByteArray(".v|"));
    EXPECT_EQ(DarkList(TDarkListKind::Text), QByteArray(".t|"));
    EXPECT_EQ(DarkList(TDarkListKind::Doc), QByteArray(".d|"));
}

// With the default limit 1048576: a 500000-byte picture without a hash is hashed first, a 2 MiB
// one is analysed unless its hash is known, and a size equal to the limit is analysed, so only
// sizes strictly below the limit are hashed first. A limit of 0 means analysis even with a hash; a
// negative limit still allows a lookup by a known hash but never hashing first.
TEST_F(SettingsCacheRulesTest, ReuseOfAnIdenticalFilesResults)
{
    struct Case {
        const char* what;
        TMediaKind kind;
        int32_t limit;
        bool hasHash;
        int64_t size;
        TReusePlan plan;
    };
    const Case cases[] = {
        {"small picture: hash it first", TMediaKind::Image, 1048576, false, 500000, TReusePlan::HashThenLookUp},
        {"2 MiB picture without hash", TMediaKind::Image, 1048576, false, 2 * MiB, TReusePlan::Analyse},
        {"2 MiB picture with hash", TMediaKind::Image, 1048576, true, 2 * MiB, TReusePlan::LookUp},
        {"exactly the limit", TMediaKind::Audio, 1048576, false, MiB, TReusePlan::Analyse},
        {"video reuse off", TMediaKind::Video, 0, true, 10, TReusePlan::Analyse},
        {"negative limit, no hash", TMediaKind::Video, -1, false, 10, TReusePlan::Analyse},
        {"negative limit, hash", TMediaKind::Video, -1, true, 10, TReusePlan::LookUp},
    };
    for (const Case& c : cases) {
        // The full reset restores all three Recopy limits before each case, so only the case's own
        // kind has a changed limit.
        SetDefaultSettings(true);
        // Any kind other than Image and Video is checked against RecopyAudio.
        std::atomic<int32_t>& limit = c.kind == TMediaKind::Image   ? Settings.RecopyImage
                                      : c.kind == TMediaKind::Video ? Settings.RecopyVideo
                                                                    : Settings.RecopyAudio;
        limit.store(c.limit);
        EXPECT_EQ(ContentReusePlan(c.kind, c.hasHash, c.size), c.plan) << c.what;
    }
}

// The sampling values the content hashes use are the stored ones, with a
// chunk that cannot be empty.
TEST_F(SettingsCacheRulesTest, SampledHashLayoutFollowsTheStoredValues)
{
    // Loading on the fixture's first start stores and reads the catalogue defaults: BlockGapP0x
    // 52428800, P0y 10485760, P1x 1073741824, P1y 104857600.
    RegistryLoadStep1();
    struct Gap {
        uint64_t size;
        uint32_t gap;
    };
    // Up to P0x, 50 MiB, there is no gap; a size just past it gets a gap just above P0y; at P1x, 1
    // GiB, and beyond, as at 8 GiB, the gap stays at P1y.
    for (const Gap& c : {Gap{50 * MiB, 0}, Gap{50 * MiB + 65536, 10490880}, Gap{1024 * MiB, 104857600},
                         Gap{uint64_t(8) << 30, 104857600}})
        EXPECT_EQ(SampledHashGap(c.size, ReadHashSettings()), c.gap) << c.size;
    // A file counts as big only when strictly above BlockGapP0x: 50 MiB is not, one byte more is.
    EXPECT_FALSE(FileCountsAsBig(50 * MiB));
    EXPECT_TRUE(FileCountsAsBig(50 * MiB + 1));

    // Out-of-range values are stored and reloaded: a BlockSize of 0 is replaced by the default on
    // load, while a negative P0x and any P1y are kept as written.
    writeInt(key("CRC3"), "BlockSize", 0);
    writeInt(key("CRC3"), "BlockGapP0x", -1);
    writeInt(key("CRC3"), "BlockGapP1y", 2 * MiB);
    RegistryLoadStep1();
    const THashSettings stored = ReadHashSettings();
    EXPECT_EQ(stored.BlockSize, 1048576); // an empty chunk would never end
    EXPECT_EQ(stored.BlockGapP0x, -1);
    EXPECT_EQ(stored.BlockGapP1y, 2 * MiB);
    EXPECT_TRUE(FileCountsAsBig(0)); // signed: every file is above -1

    // The CRC3 values are restored only by the full reset, so the restore-defaults command must
    // leave this stored 65536 alone.
    writeInt(key("CRC3"), "BlockSize", 65536);
    RegistryLoadStep1();
    SetDefaultSettings(false);
    EXPECT_EQ(ReadHashSettings().BlockSize, 65536); // kept by the restore-defaults command
}

// HashAlgo as stored picks the algorithm: 1, 2 and 3 their own, any other
// value xxHash.
TEST_F(SettingsCacheRulesTest, StoredHashAlgorithmCodes)
{
    // A 10000-byte file in the fixture's home directory; its bytes follow i * 7 + 3, so they vary
    // along the file.
    const QString path = home.path() + QStringLiteral("/sample.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes(10000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + 3);
    file.write(bytes);
    file.close();

    RegistryLoadStep1();
    // Each call stores the code under Enable\HashAlgo, reloads so ReadHashSettings sees it, and
    // hashes the file's first block; the result is dereferenced as it comes back.
    const auto hashWith = [&](int32_t code) {
        writeInt(key("Enable"), "HashAlgo", code);
        RegistryLoadStep1();
        return *HashFirstBlock(path, uint64_t(bytes.size()), ReadHashSettings(), nullptr);
    };
    // Code 4 is HashAlgo's catalogue default, taken here as the xxHash reference.
    const uint64_t xxhash = hashWith(4);
    for (const int32_t other : {0, 5, -1})
        EXPECT_EQ(hashWith(other), xxhash) << other;
    // A set of four values shows that codes 1, 2, 3 and the xxHash result are pairwise different.
    const std::set<uint64_t> distinct = {xxhash, hashWith(1), hashWith(2), hashWith(3)};
    EXPECT_EQ(distinct.size(), 4u);
}

// A drop is due once the count reaches CacheNumFilesMax: 25 of 25 drops, 24 does not unless the
// pixels pass the byte limit, which happens between 16666665 and 16666666 pixels, 16666666 being
// 50000000 divided by 3 and rounded down. A limit of 0 drops at one entry but never from an empty
// cache, -1 sets no limit by number, and a byte limit of 2 or -9 drops as soon as one entry is
// held.
TEST_F(SettingsCacheRulesTest, ViewerCacheAndFitting)
{
    struct Drop {
        int32_t maxFiles;
        int32_t maxBytes;
        uint32_t count;
        int64_t pixels;
        bool drop;
    };
    const Drop drops[] = {
        {25, 50000000, 25, 0, true},        {25, 50000000, 24, 16666665, false},
        {25, 50000000, 24, 16666666, true}, {0, 50000000, 1, 0, true},
        {0, 50000000, 0, 0, false},         // an empty cache drops nothing
        {-1, 50000000, 100000, 0, false},   // no limit by number
        {25, 2, 1, 0, true},                {25, -9, 1, 0, true},
    };
    for (const Drop& c : drops) {
        // The settings are not reset between cases, so each case stores both limits.
        Settings.CacheNumFilesMax.store(c.maxFiles);
        Settings.CacheBytesMax.store(c.maxBytes);
        EXPECT_EQ(ViewerCacheMustDrop(c.count, c.pixels), c.drop) << c.maxFiles << " " << c.maxBytes << " " << c.count;
    }

    struct Fit {
        int32_t resize;
        QSize picture;
        QSize shown;
    };
    // With Resize 1 the picture is scaled down to fit the screen keeping its proportions:
    // 3000x1000 scales by 1920/3000 to 1920x640, 1000x3000 by 1080/3000 to 360x1080; 640x480
    // already fits and is not enlarged. With Resize 0 the picture keeps its size.
    const QSize screen(1920, 1080);
    const Fit fits[] = {
        {1, {1920, 1080}, {1920, 1080}}, {1, {3000, 1000}, {1920, 640}}, {1, {1000, 3000}, {360, 1080}},
        {1, {640, 480}, {640, 480}},     {0, {3000, 1000}, {3000, 1000}},
    };
    for (const Fit& c : fits) {
        Settings.Resize.store(c.resize);
        EXPECT_EQ(ViewerShownSize(c.picture, screen), c.shown) << c.picture.width() << "x" << c.picture.height();
        // The decoders' fit is Resize's, whatever the setting says.
        if (c.resize == 1) {
            Settings.Resize.store(0);
            EXPECT_EQ(ViewerFitSize(c.picture, screen), c.shown);
        }
    }
}
