/*
 * Drives GetImage through its codec codes on real fixtures and on files made at run time. It
 * installs a fake EXIF preview decoder that answers a set status and counts its calls. Every test
 * uses the GetImageTest fixture, which resets the fake's globals and installs it in SetUp and
 * removes it in TearDown, so the hook does not outlive a test. The cases expect status 1 with a
 * filled target, 0 for unhandled codes with the target left alone, 3 for files no decoder reads,
 * and 2 for a PSD without a thumbnail. Some cases need external tools or the HEIF and FFmpeg
 * libraries and are skipped or left out without them.
 */
#include "DecodeTestSupport.h"

#include "decode/GetImage.h"
#include "decode/AVcodecLibraries.h"
#include "decode/Heif.h"
#include "filekinds/IdCardsDetect.h"
#include "foundation/ExceptionEx.h"
#include "settings/Settings.h"
#include "filekinds/IdCardsCard.h"
#include "support/TempHome.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Stands in for the EXIF reader's preview decoder: answers the status it
// is told and counts its calls.
int gPreviewStatus = 2;
int gPreviewCalls = 0;

// Status 1 fills the target with a 7 x 7 24-bit bitmap and reports that size. Any other status
// leaves the target untouched.
void fakePreview(const QString&, TBitmapEx& target, const sGetImageOptions&, sGetImageResult& result)
{
    ++gPreviewCalls;
    result.Status = gPreviewStatus;
    if (gPreviewStatus == 1) {
        target.SetPixelFormat(pf24bit);
        target.SetSize(7, 7);
        result.Width = 7;
        result.Height = 7;
    }
}

class GetImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gPreviewStatus = 2;
        gPreviewCalls = 0;
        SetExifPreviewDecoder(&fakePreview);
    }
    void TearDown() override { SetExifPreviewDecoder(nullptr); }

    static sGetImageResult load(const QString& path, uint32_t code, TBitmapEx& target, sGetImageOptions o = {})
    {
        // The given code overrides the options' eCodec. With a null card, only the options decide.
        o.eCodec = code;
        sGetImageResult result;
        GetImage(result, path, nullptr, target, &o);
        return result;
    }
    static QString data(const char* name) { return zt::test::testDataPath(QStringLiteral("decode/") + QLatin1String(name)); }

    QString writeText()
    {
        const QString path = dir.path() + QStringLiteral("/notes.txt");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no picture\n");
        return path;
    }

    zt::test::TempHome home;
    QTemporaryDir dir;
};

} // namespace

TEST_F(GetImageTest, EachCodeReachesItsDecoder)
{
    struct Case {
        uint32_t code;
        const char* file;
        int status;
        int width, height;
    };
    // A zero width means the reported width is checked against the target's MaxX + 1 instead,
    // except for code 16384, where it is not checked. Code 128 on the JPEG answers 2.
    const Case cases[] = {
        {1, "pattern.png", 1, 0, 0},  {2, "pattern.bmp", 1, 0, 0},   {8, "pattern.gif", 1, 0, 0},
        {64, "pattern.png", 1, 0, 0}, {16, "exif-thumb.psd", 1, 12, 8}, {128, "pattern.jpg", 2, 0, 0},
        {16384, "pattern.png", 1, 0, 0},
    };
    for (const Case& c : cases) {
        TBitmapEx target;
        const sGetImageResult r = load(data(c.file), c.code, target);
        EXPECT_EQ(r.Status, c.status) << c.code;
        if (c.status != 1)
            continue;
        EXPECT_FALSE(target.Empty()) << c.code;
        EXPECT_NE(target.ScanBase, nullptr) << c.code;
        if (c.width != 0) {
            // The PSD reports its own size, not its thumbnail's.
            EXPECT_EQ(r.Width, c.width) << c.code;
            EXPECT_EQ(r.Height, c.height) << c.code;
        } else if (c.code != 16384) {
            EXPECT_EQ(r.Width, target.MaxX + 1) << c.code;
        }
    }
    // The HEIF case runs only when its libraries load, which LoadRessources signals by returning
    // 0.
    if (heif::LoadRessources() == 0) {
        TBitmapEx target;
        const sGetImageResult r = load(data("turn1.heic"), 256, target);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Width, 16);
        EXPECT_EQ(r.Height, 24);
        EXPECT_EQ(target.PixelFormat(), pf24bit);
    }
    const QString text = writeText();
    for (const uint32_t code : {1u, 2u, 8u, 64u, 256u, 16384u}) {
        TBitmapEx target;
        EXPECT_EQ(load(text, code, target).Status, 3) << code;
    }
}

TEST_F(GetImageTest, UnhandledCodesLeaveTheTargetAlone)
{
    // Codes 0, 1024, 2048, 4096 and 3 answer 0 and leave the target at 5 x 3 with the same pixel
    // buffer.
    for (const uint32_t code : {0u, 1024u, 2048u, 4096u, 3u}) {
        TBitmapEx target;
        target.SetPixelFormat(pf24bit);
        target.SetSize(5, 3);
        const uint8_t* pixels = target.ScanBase;
        const sGetImageResult r = load(data("pattern.png"), code, target);
        EXPECT_EQ(r.Status, 0) << code;
        EXPECT_EQ(target.MaxX, 4) << code;
        EXPECT_EQ(target.ScanBase, pixels) << code;
    }
    TBitmapEx target;
    sGetImageOptions o;
    // With bPsdThumbnail 0, code 16 is not handled: status 0, and the target stays empty.
    o.bPsdThumbnail = 0;
    EXPECT_EQ(load(data("exif-thumb.psd"), 16, target, o).Status, 0);
    EXPECT_TRUE(target.Empty());
}

TEST_F(GetImageTest, APsdWithoutThumbnailAnswers2)
{
    const QString psd = dir.path() + QStringLiteral("/plain.psd");
    bool found = false;
    decodetest::runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("6x4"), QStringLiteral("xc:red"), psd}, &found);
    if (!found)
        GTEST_SKIP() << "convert missing";
    TBitmapEx target;
    EXPECT_EQ(load(psd, 16, target).Status, 2);
    // A PSD with no thumbnail answers 2, while a missing file answers 3.
    EXPECT_EQ(load(dir.path() + QStringLiteral("/missing.psd"), 16, target).Status, 3);
}

TEST_F(GetImageTest, JpegScaleFollowsTheWantedMinimum)
{
    const QString jpeg = dir.path() + QStringLiteral("/large.jpg");
    bool found = false;
    decodetest::runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("4000x3000"), QStringLiteral("xc:gray"), jpeg}, &found);
    if (!found)
        GTEST_SKIP() << "convert missing";
    struct Case {
        int minWidth;
        uint32_t flags;
        int width, height;
    };
    // Worked on 4000 x 3000 with MinHeight 375. With flags 1, width 500 takes 1/8, giving 500 x
    // 375; 501 is more than 1/8 gives, so 1/4 gives 1000 x 750; 2001 is more than 1/2 gives, so
    // the full size is used. Flags 0 keeps the full size, and flags 3 with no width gives 1/8.
    for (const Case c : {Case{500, 1, 500, 375}, Case{501, 1, 1000, 750}, Case{501, 0, 4000, 3000},
                         Case{2001, 1, 4000, 3000}, Case{0, 3, 500, 375}}) {
        sGetImageOptions o;
        o.MinWidth = c.minWidth;
        o.MinHeight = 375;
        o.JpegFlags = c.flags;
        TBitmapEx target;
        const sGetImageResult r = load(jpeg, 4, target, o);
        EXPECT_EQ(r.Status, 1) << c.minWidth;
        EXPECT_EQ(r.Width, c.width) << c.minWidth;
        EXPECT_EQ(r.Height, c.height) << c.minWidth;
        EXPECT_EQ(target.MaxX + 1, c.width) << c.minWidth;
    }
}

// Codes 4, 32 and 512 try their decoders in turn; the last one run gives
// the answer.
TEST_F(GetImageTest, ChainsFallBackInTheirOrder)
{
    const QString jpeg = data("pattern.jpg");
    const QString text = writeText();
    struct Case {
        uint32_t code;
        bool textFile;
        uint8_t previewFirst;
        uint8_t previewAllowed;
        int previewStatus;
        int status;
        int previewCalls;
    };
    const Case cases[] = {
        {4, false, 1, 1, 2, 1, 1},  // preview unsuitable: the full JPEG
        {4, false, 1, 1, 1, 1, 1},  // preview taken
        {4, false, 1, 0, 1, 1, 0},  // preview not allowed
        {4, true, 0, 1, 2, 2, 1},   // JPEG fails, preview after it
        {4, true, 0, 0, 1, 3, 0},
        {32, false, 1, 1, 2, 1, 1},
        {32, true, 0, 1, 1, 1, 1},
        {512, false, 1, 1, 2, 1, 1}, // the shell's picture
        {512, true, 1, 1, 2, 3, 2},  // nothing reads it: the last decoder's failure; the desktop's picture asked the preview too
        {512, true, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // The fake's status and count are globals, so they are set again for each case.
        gPreviewStatus = c.previewStatus;
        gPreviewCalls = 0;
        sGetImageOptions o;
        o.bPreviewFirst = c.previewFirst;
        o.bPreviewAllowed = c.previewAllowed;
        TBitmapEx target;
        const sGetImageResult r = load(c.textFile ? text : jpeg, c.code, target, o);
        EXPECT_EQ(r.Status, c.status) << c.code << " " << int(c.previewFirst) << int(c.previewAllowed) << c.previewStatus;
        EXPECT_EQ(gPreviewCalls, c.previewCalls) << c.code;
    }
}

TEST_F(GetImageTest, WithoutOptionsTheCardsCodeAndDefaultsApply)
{
    IdCard card;
    card.eCodecHash = 4;
    card.eCodecViewer = 1;
    gPreviewStatus = 2;
    TBitmapEx target;
    sGetImageResult result;
    // With no options, the card's codes apply: one preview call answering 2, then the picture
    // loads.
    GetImage(result, data("pattern.jpg"), &card, target, nullptr);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(gPreviewCalls, 1);
}

// The FFmpeg path catches nothing: without the libraries the wrapper's
// exception reaches the caller, and no fall-back runs after it.
TEST_F(GetImageTest, FfmpegPicturesAndTheWrappersException)
{
    // With the libraries freed, code 8192 throws ExceptionEx out of GetImage.
    FreeRessources();
    TBitmapEx target;
    EXPECT_THROW(load(data("pattern.png"), 8192, target), ExceptionEx);
    // The libraries must load before the real decode.
    ASSERT_EQ(InstallAndLoadLib(), 0);
    IdCard card;
    card.FF = FF_PNG;
    sGetImageOptions o;
    o.eCodec = 8192;
    // Small pictures are refused by the scan's size limits: one it takes.
    const QString png = dir.path() + QStringLiteral("/still.png");
    bool found = false;
    decodetest::runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("400x300"), QStringLiteral("xc:navy"), png}, &found);
    if (!found)
        GTEST_SKIP() << "convert missing";
    // The size limits are global settings: they are widened for the 400 x 300 PNG and put back
    // before the checks run.
    const int32_t savedMin = Settings.ImagePixelSizeMin.load();
    const int32_t savedMax = Settings.ImageResolutionMax.load();
    Settings.ImagePixelSizeMin.store(8);
    Settings.ImageResolutionMax.store(50000000);
    sGetImageResult result;
    GetImage(result, png, &card, target, &o);
    Settings.ImagePixelSizeMin.store(savedMin);
    Settings.ImageResolutionMax.store(savedMax);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Width, 400);
    EXPECT_EQ(target.MaxX + 1, 400);
    // The reported codec id is the one GetImageCodecId gives for the card's FF_PNG.
    EXPECT_EQ(result.CodecId, GetImageCodecId(FF_PNG));
    // The libraries are freed again, as they were at the start of the test.
    FreeRessources();
}
