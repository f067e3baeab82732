/*
 * Decodes small PNG files through the FFmpeg wrapper into a grid sampler and checks what reaches
 * the grid and the recorded picture information. The fixture widens the size settings for each
 * test and restores them afterwards; the wrapper feeds the sampler, which fills the hasher's 24 x
 * 24 grid.
 */
#include "similarity/ScanFileImageGrid.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecTestSupport.h"
#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace {

using avcodectest::RunTool;

// The sampler behind the FFmpeg frame conversion, as a worker wires it.
class ImageGridFfmpeg : public avcodectest::FfmpegSuite {
protected:
    void SetUp() override
    {
        FfmpegSuite::SetUp();
        Settings.ImagePixelSizeMin.store(8);
        Settings.ImageResolutionMax.store(50000000);
    }
    void TearDown() override
    {
        Settings.ImagePixelSizeMin.store(savedMin);
        Settings.ImageResolutionMax.store(savedMax);
    }

    // Read when the fixture is built, before SetUp overwrites them.
    int32_t savedMin = Settings.ImagePixelSizeMin.load();
    int32_t savedMax = Settings.ImageResolutionMax.load();
    TImageHash hasher;
    // Members initialise in declaration order, so the hasher exists before the sampler binds it,
    // and the sampler before the wrapper.
    TImageGridSampler sampler{hasher, 0, 0};
    TAVcodec wrapper{nullptr, &sampler};
};

// White above, black below: the grid's row 0 is the picture's bottom, in
// colour and in grey alike.
TEST_F(ImageGridFfmpeg, DecodedPicturesReachTheGridBottomRowFirst)
{
    struct Case {
        const char* name;
        const char* type;
    };
    for (const Case& c : {Case{"colour.png", "PNG24:"}, Case{"grey.png", "PNG8:"}}) {
        SCOPED_TRACE(c.name);
        const QString path = FilePath(QString::fromLatin1(c.name));
        // The one -size serves both canvases, so -append stacks two 240 x 80 halves into 240 x
        // 160.
        ASSERT_EQ(RunTool(QStringLiteral("convert"),
                          {QStringLiteral("-size"), QStringLiteral("240x80"), QStringLiteral("xc:white"),
                           QStringLiteral("xc:black"), QStringLiteral("-append"),
                           QString::fromLatin1(c.type) + path})
                      .exitCode,
                  0);
        MediaInfoRecord record;
        wrapper.BeginFile(path, path);
        ASSERT_EQ(wrapper.ProcessImage(FF_PNG, false, true, &record, nullptr), 0);
        EXPECT_EQ(sampler.InfoWidth(), 240);
        EXPECT_EQ(sampler.InfoHeight(), 160);
        EXPECT_EQ(sampler.InfoRotation(), 0);
        EXPECT_EQ(sampler.InfoCodecId(), AV_CODEC_ID_PNG);
        const sMatrixI& grid = hasher.Grid();
        for (int32_t j = 0; j < 24; ++j) {
            EXPECT_EQ(grid[0][j], 0) << j;
            EXPECT_GT(grid[23][j], 0) << j;
        }
        // Each half fills 288 of the 576 cells; 264 = 288 − 24 allows one seam row to fall between
        // bins.
        EXPECT_GE(sampler.Histogram()[0], 264u);
        EXPECT_GE(sampler.Histogram()[63], 264u);
    }
}

} // namespace
