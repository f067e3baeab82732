// The comparison on fingerprints decoded from clips that ffmpeg makes: a
// moving source and the copies a collection holds of it match it; a mirrored
// copy and another source do not.

#include "similarity/ScanFileVideoCompare.h"

#include "decode/AVcodecVideoPlan.h"
#include "model/ScanItemMediaValues.h"
#include "similarity/ScanFileVideo.h"
#include "similarity/ScanFileVideoClipFixture.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

class VideoCompareClipTest : public VideoClipFixture {
protected:
    void TearDown() override
    {
        // The items go first, while the worker and cache that the base teardown releases still
        // exist.
        items.clear();
        VideoClipFixture::TearDown();
    }

    // 30 s of three seeded generators one after the other.
    static QString Source(const QString& name, int seed)
    {
        // Every input is 192 x 144 at 25 frames per second; the seed changes each generator's
        // pattern.
        const QString size = QStringLiteral("s=192x144:r=25");
        const QString filters = QStringLiteral("[0:v][1:v][2:v]concat=n=3:v=1:a=0,format=yuv420p[v]");
        return Clip(
            name,
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-t"), QStringLiteral("10"),
             QStringLiteral("-i"), QStringLiteral("life=%1:seed=%2:ratio=0.2:mold=10").arg(size).arg(seed),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-t"), QStringLiteral("10"),
             QStringLiteral("-i"), QStringLiteral("life=%1:seed=%2:ratio=0.5").arg(size).arg(seed + 100),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-t"), QStringLiteral("10"),
             QStringLiteral("-i"),
             QStringLiteral("cellauto=%1:seed=%2:rule=%3:scroll=1").arg(size).arg(seed).arg(30 + seed),
             QStringLiteral("-filter_complex"), filters, QStringLiteral("-map"), QStringLiteral("[v]"),
             QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-crf"), QStringLiteral("16")});
    }

    static QString Copy(const QString& source, const QString& name, const QStringList& arguments)
    {
        QStringList all;
        // A leading -ss and its value go before -i, so the copy starts that far into the source;
        // all other arguments follow the input.
        if (arguments.value(0) == QStringLiteral("-ss"))
            all << arguments.mid(0, 2) << QStringLiteral("-i") << source << arguments.mid(2);
        else
            all << QStringLiteral("-i") << source << arguments;
        return Clip(name, all);
    }

    // The file's item with its fingerprint decoded and prepared for comparing.
    TScanItem& Fingerprinted(const QString& path)
    {
        const QFileInfo file(path);
        // The items sit behind unique pointers in the vector, so the references returned stay
        // valid as more items are added.
        items.push_back(Make(file.absolutePath(), file.fileName(), uint64_t(file.size())));
        TScanItem& item = *items.back();
        item.CreateSubHash();
        ScanFileVideo::RetrieveData(*work, item);
        TVideoSubHash& fingerprint = *item.VideoSubHash();
        // The segment plan and the timestamp maps come from the item's duration and the level 3
        // row, which is the level the comparer below uses.
        auto plan = std::make_shared<sVideoSegments>();
        ComputeVideoSegments(*plan, int32_t(ItemDuration(item)));
        fingerprint.Segments = plan;
        const TVideoSensibility& row = VideoSensibility(3);
        PrepareVideoTimestampMaps(fingerprint, row.AlignMask, row.BucketMask, ItemDuration(item));
        return item;
    }

    std::vector<std::unique_ptr<TScanItem>> items;
};

TEST_F(VideoCompareClipTest, CopiesMatchTheirSourceAndDistractorsDoNot)
{
    const QString source = Source(QStringLiteral("source.mp4"), 11);
    struct Case {
        const char* name;
        const char* arguments; // separated by spaces
        bool similar;
    };
    const Case cases[] = {
        {"poor.mp4", "-c:v libx264 -crf 38", true},
        {"mpeg4.avi", "-c:v mpeg4 -q:v 8", true},
        {"half.mp4", "-vf scale=iw/2:ih/2 -c:v libx264", true},
        {"trim5.mp4", "-ss 5 -c:v libx264", true},
        {"mirror.mp4", "-vf hflip -c:v libx264", false},
    };
    // A single comparer at level 3, with the capacity TableCapacity gives for these arguments, is
    // reused for every pair.
    sVideoCompare comparer(3, sVideoCompare::TableCapacity(95000, 95000, 1000));
    TScanItem& original = Fingerprinted(source);
    // Without frames in the source's first map, every case below would compare nothing.
    ASSERT_FALSE(original.VideoSubHash()->FrameMaps[0].empty());
    for (const Case& c : cases) {
        // Arguments are split on single spaces, so no argument in a case may itself contain one.
        const QStringList arguments = QString::fromLatin1(c.arguments).split(u' ');
        TScanItem& copy = Fingerprinted(Copy(source, QString::fromLatin1(c.name), arguments));
        // The copy is the first side and the original the second; the re-encodings, the half-size
        // copy and the 5 s trim match, while the mirror does not.
        EXPECT_EQ(comparer.CompareVideos(copy, original), c.similar) << c.name;
    }
    TScanItem& other = Fingerprinted(Source(QStringLiteral("other.mp4"), 12));
    EXPECT_FALSE(comparer.CompareVideos(other, original));
}

} // namespace
