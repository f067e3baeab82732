// The frame hasher behind the decoder's video pass, on clips that ffmpeg
// makes from its test sources.

#include "decode/AVcodecFramesTestSupport.h"
#include "decode/AVcodecVideo.h"
#include "similarity/Videohash.h"

#include <bit>
#include <set>

using namespace avcodectest;

namespace {

class VideoHashClipTest : public FramesFixture {
protected:
    void SetUp() override
    {
        FramesFixture::SetUp();
        device.Kind = skVideo;
        wrapper->VideoHash = std::make_unique<TVideoHasher>();
    }

    QString Clip(const QString& name, const QString& source)
    {
        return MakeClip(name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                               QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
                               QStringLiteral("3")});
    }

    const TVideoFrameMap& Fingerprint(const QString& path)
    {
        const QFileInfo file(path);
        items.push_back(Make(file.absolutePath(), file.fileName(), uint64_t(file.size())));
        TScanItem& item = *items.back();
        item.CreateSubHash();
        sVideoInfo info;
        EXPECT_EQ(wrapper->ProcessVideo(item, info, false, false, 0), 0);
        return item.VideoSubHash()->FrameMaps[0];
    }
};

TEST_F(VideoHashClipTest, DecodedFramesGiveUsableRepeatableHashes)
{
    const QString path = Clip(QStringLiteral("moving.mp4"), QStringLiteral("testsrc2=size=160x120:rate=4:duration=8"));
    const TVideoFrameMap first = Fingerprint(path);
    ASSERT_GE(first.size(), 2U);
    std::set<uint32_t> distinct;
    for (const auto& [time, entry] : first) {
        EXPECT_EQ(FrameHashStatus(entry.Hash), 1) << time;
        distinct.insert(entry.Hash);
    }
    EXPECT_GE(distinct.size(), 2U) << "the picture moves";

    const TVideoFrameMap again = Fingerprint(path);
    ASSERT_EQ(again.size(), first.size());
    for (auto a = first.begin(), b = again.begin(); a != first.end(); ++a, ++b) {
        EXPECT_EQ(a->first, b->first);
        EXPECT_EQ(a->second.Hash, b->second.Hash);
    }
}

TEST_F(VideoHashClipTest, ABlackClipHasNoFrameHashes)
{
    const QString path = Clip(QStringLiteral("black.mp4"), QStringLiteral("color=c=black:size=160x120:rate=4:duration=4"));
    EXPECT_TRUE(Fingerprint(path).empty());
}

} // namespace
