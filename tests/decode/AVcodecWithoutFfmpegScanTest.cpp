// Without avcodec the program still searches for identical files: a whole
// headless scan of a tree of media and other files finds the same groups as
// with FFmpeg loaded, and the log says once why media is off.

#include "AVcodecTestSupport.h"
#include "decode/AVcodec.h"
#include "decode/AVcodecMediaState.h"
#include "engine/PrepareGroupPool.h"
#include "engine/PrepareGroupPoolTestSupport.h"
#include "engine/ScanEnd.h"
#include "engine/ScanEngineDoubles.h"
#include "engine/ScanFileXTestSupport.h"
#include "engine/ScanTestSupport.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanItemPaths.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace avcodectest;
using namespace scantest;
using scanfilextest::DiskTree;
using scanfilextest::GroupPathsText;
using scanfilextest::RandomBytes;

using MainWindow = enginedoubles::ScanningMainWindow;

namespace {

class AVcodecWithoutFfmpegScanTest : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        gScanItemServices.store(nullptr);
        FreeRessources();
        cache = std::make_unique<scanitemtest::OpenCache>();
        ASSERT_TRUE(cache->Opened());
        tree = std::make_unique<DiskTree>(home.path() + QStringLiteral("/tree"));
        disks.Add(0, tree->Root(), 4);
        services.MainWindow = &main;
        services.Makers = &engineMakers;
    }

    void TearDown() override
    {
        FreeRessources();
        cache.reset();
        ScanFixture::TearDown();
    }

    // The found groups of a whole identical-files scan of the tree, each as
    // its paths below the tree, sorted.
    QStringList ScanGroups()
    {
        ScanList list(nullptr, nullptr, services);
        main.List = &list;
        main.Outcome = -1;
        main.Ends = 0;
        TScanCriteria criteria;
        criteria.Mode = smIdentical;
        criteria.CritAllFilesCRC = true;
        criteria.Update();
        ScanParams params;
        params.SearchId = 5;
        TPrepareGroupPoolSources sources;
        sources.CheckedPaths.push_back(SetPathToScan(tree->Root(), true));
        auto* window = new TfPrepareGroopPool(list, main, std::make_unique<enginedoubles::NullDisplay>(), false,
                                              criteria, params, std::move(sources));
        TScan* scan = window->Scan();
        window->StartDevicePathsThreads();
        EXPECT_TRUE(DeliverUntil([this] { return main.Outcome >= 0; }));
        EXPECT_EQ(main.Outcome, kPrepareFinished);
        BuildPage(*scan);
        scan->Start(false);
        EXPECT_TRUE(DeliverUntil([&] { return main.Ends == 1 && scan->IsEnded(false); }));
        QStringList found;
        const TGroup_GroupItems& groups = *scan->Pools[skFiles]->Groups;
        for (int32_t i = 0; i < groups.Count(); ++i)
            if (groups.At(i)->GroupType == kGroupFound && groups.At(i)->Items().size() >= 2)
                found << GroupPathsText(*groups.At(i), *tree);
        found.sort();
        main.List = nullptr;
        return found;
    }

    QByteArray Fixture(const char* name)
    {
        QFile file(MediaFixture(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    std::unique_ptr<scanitemtest::OpenCache> cache;
    std::unique_ptr<DiskTree> tree;
    scangrouptest::ScopedDiskList disks;
    enginedoubles::EngineMakers engineMakers;
    MainWindow main;
};

TEST_F(AVcodecWithoutFfmpegScanTest, AnIdenticalFilesScanFindsTheSameGroupsWithAvcodecRefused)
{
    tree->Write(QStringLiteral("A/clip.mp4"), Fixture("clip.mp4"));
    tree->Write(QStringLiteral("B/copy of clip.mp4"), Fixture("clip.mp4"));
    tree->Write(QStringLiteral("A/tone.mp3"), Fixture("tone.mp3"));
    tree->Write(QStringLiteral("C/tone.mp3"), Fixture("tone.mp3"));
    tree->Write(QStringLiteral("C/picture.png"), Fixture("picture.png"));
    tree->Write(QStringLiteral("A/data.bin"), RandomBytes(9000, 1));
    tree->Write(QStringLiteral("B/data.dat"), RandomBytes(9000, 1));
    tree->Write(QStringLiteral("B/other.bin"), RandomBytes(9000, 2));

    QStringList withFfmpeg;
    {
        zt::test::LogCapture log;
        ASSERT_EQ(InstallAndLoadLib(), 0);
        withFfmpeg = ScanGroups();
        FreeRessources();
    }
    EXPECT_EQ(withFfmpeg, (QStringList{"A/clip.mp4 B/copy of clip.mp4", "A/data.bin B/data.dat",
                                       "A/tone.mp3 C/tone.mp3"}));

    zt::test::LogCapture log;
    ScriptedLoader loader;
    loader.Refuse = "libavcodec.so.59";
    ASSERT_EQ(InstallAndLoadLib(loader), 2);
    EXPECT_FALSE(IsMediaSearchOn());
    EXPECT_THROW(TAVcodec(), ExceptionEx);
    EXPECT_EQ(ScanGroups(), withFfmpeg);
    EXPECT_EQ(log.count(QStringLiteral("FFmpeg libraries unusable: libavcodec.so.59 (")), 1);
}

} // namespace
