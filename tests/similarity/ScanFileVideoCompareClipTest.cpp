// The comparison on fingerprints decoded from clips that ffmpeg makes: a
// moving source and the copies a collection holds of it match it; a mirrored
// copy and another source do not.

#include "similarity/ScanFileVideoCompare.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecTestSupport.h"
#include "decode/AVcodecVideoPlan.h"
#include "engine/ScanParams.h"
#include "foundation/Crashfiles.h"
#include "model/ScanItemCacheTestSupport.h"
#include "model/ScanItemMediaValues.h"
#include "settings/ProgramKey.h"
#include "settings/Settings.h"
#include "similarity/ScanFileVideo.h"
#include "similarity/ScanFileVideoWork.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace {

class VideoCompareClipTest : public scanitemtest::CacheItemFixture {
protected:
    static void SetUpTestSuite()
    {
        ffmpeg = new avcodectest::ScopedFfmpeg;
        clips = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        delete clips;
        delete ffmpeg;
        clips = nullptr;
        ffmpeg = nullptr;
    }

    void SetUp() override
    {
        CacheItemFixture::SetUp();
        ASSERT_TRUE(ffmpeg->Loaded());
        device.Kind = skVideo;
        crash = std::make_unique<TCrashFiles>(ProgramRegistryKey());
        work = std::make_unique<TScanFileVideoWork>(params, &stop, crash.get());
        ASSERT_TRUE(work->CreateAVcodec());
    }

    void TearDown() override
    {
        work.reset();
        crash.reset();
        items.clear();
        CacheItemFixture::TearDown();
    }

    // 30 s of three generators one after the other, each following its seed.
    static QString Source(const QString& name, int seed)
    {
        const QString size = QStringLiteral("s=192x144:r=25");
        const QString filters = QStringLiteral("[0:v][1:v][2:v]concat=n=3:v=1:a=0,format=yuv420p[v]");
        return avcodectest::MakeOnceIn(
            clips->path(), name,
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-t"), QStringLiteral("10"),
             QStringLiteral("-i"), QStringLiteral("life=%1:seed=%2:ratio=0.2:mold=10").arg(size).arg(seed),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-t"), QStringLiteral("10"),
             QStringLiteral("-i"), QStringLiteral("sierpinski=%1:seed=%2:jump=40").arg(size).arg(seed),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-t"), QStringLiteral("10"),
             QStringLiteral("-i"), QStringLiteral("cellauto=%1:seed=%2:rule=%3:scroll=1").arg(size).arg(seed).arg(30 + seed),
             QStringLiteral("-filter_complex"), filters, QStringLiteral("-map"), QStringLiteral("[v]"),
             QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-crf"), QStringLiteral("16")});
    }

    static QString Copy(const QString& source, const QString& name, const QStringList& arguments)
    {
        QStringList all;
        if (arguments.value(0) == QStringLiteral("-ss"))
            all << arguments.mid(0, 2) << QStringLiteral("-i") << source << arguments.mid(2);
        else
            all << QStringLiteral("-i") << source << arguments;
        return avcodectest::MakeOnceIn(clips->path(), name, all);
    }

    // The file's item with its fingerprint decoded and prepared for comparing.
    TScanItem& Fingerprinted(const QString& path)
    {
        const QFileInfo file(path);
        items.push_back(Make(file.absolutePath(), file.fileName(), uint64_t(file.size())));
        TScanItem& item = *items.back();
        item.CreateSubHash();
        ScanFileVideo::RetrieveData(*work, item);
        TVideoSubHash& fingerprint = *item.VideoSubHash();
        auto plan = std::make_shared<sVideoSegments>();
        ComputeVideoSegments(*plan, int32_t(ItemDuration(item)));
        fingerprint.Segments = plan;
        const TVideoSensibility& row = VideoSensibility(3);
        PrepareVideoTimestampMaps(fingerprint, row.AlignMask, row.BucketMask, ItemDuration(item));
        return item;
    }

    static inline avcodectest::ScopedFfmpeg* ffmpeg = nullptr;
    static inline QTemporaryDir* clips = nullptr;
    ScanParams params;
    std::atomic<bool> stop{false};
    std::unique_ptr<TCrashFiles> crash;
    std::unique_ptr<TScanFileVideoWork> work;
    std::vector<std::unique_ptr<TScanItem>> items;
};

TEST_F(VideoCompareClipTest, CopiesMatchTheirSourceAndDistractorsDoNot)
{
    const QString source = Source(QStringLiteral("source.mp4"), 11);
    const QString x264 = QStringLiteral("libx264");
    struct Case {
        QString name;
        QStringList arguments;
        bool similar;
    };
    const Case cases[] = {
        {QStringLiteral("poor.mp4"), {QStringLiteral("-c:v"), x264, QStringLiteral("-crf"), QStringLiteral("38")}, true},
        {QStringLiteral("mpeg4.avi"), {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
                                       QStringLiteral("8")}, true},
        {QStringLiteral("half.mp4"), {QStringLiteral("-vf"), QStringLiteral("scale=iw/2:ih/2"), QStringLiteral("-c:v"), x264},
         true},
        {QStringLiteral("trim5.mp4"), {QStringLiteral("-ss"), QStringLiteral("5"), QStringLiteral("-c:v"), x264}, true},
        {QStringLiteral("mirror.mp4"), {QStringLiteral("-vf"), QStringLiteral("hflip"), QStringLiteral("-c:v"), x264},
         false},
    };
    sVideoCompare comparer(3, sVideoCompare::TableCapacity(95000, 95000, 1000));
    TScanItem& original = Fingerprinted(source);
    ASSERT_FALSE(original.VideoSubHash()->FrameMaps[0].empty());
    for (const Case& c : cases) {
        TScanItem& copy = Fingerprinted(Copy(source, c.name, c.arguments));
        EXPECT_EQ(comparer.CompareVideos(copy, original), c.similar) << c.name.toStdString();
    }
    TScanItem& other = Fingerprinted(Source(QStringLiteral("other.mp4"), 12));
    EXPECT_FALSE(comparer.CompareVideos(other, original));
}

} // namespace
