// Whole identical-files scans over a declared device beside a local folder:
// the device's files are walked, copied into the cache for their content and
// grouped with their local twins; a later scan reuses a copy until the
// source's date moves.

#include "engine/PrepareGroupPool.h"
#include "engine/PrepareGroupPoolTestSupport.h"
#include "engine/ScanEngineDoubles.h"
#include "engine/ScanFileXTestSupport.h"
#include "engine/ScanTestSupport.h"
#include "locations/WpdScanClient.h"
#include "locations/WpdTestSupport.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanItem.h"
#include "model/ScanItemPaths.h"
#include "platform/FileNames.h"
#include "support/BoundedRun.h"
#include "sysinfo/SysinfoDiskList.h"

#include <QDirIterator>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace scantest;

namespace {

// Fixture for whole scans of a local tree plus "#Phone/DCIM": a disk list holding the tree and the
// portable device, a scan-client maker for device paths, and a scan list wired to doubles of the
// main window and engine makers.
class WpdScanTest : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        gScanItemServices.store(nullptr);
        cache = std::make_unique<scanitemtest::OpenCache>();
        ASSERT_TRUE(cache->Opened());
        tree = std::make_unique<scanfilextest::DiskTree>(home.path() + QStringLiteral("/tree"));
        phone = home.path() + QStringLiteral("/phone");
        disks.Add(0, tree->Root(), 4);
        AddPortableDeviceToDiskList(*DiskList, QStringLiteral("#Phone"), 0);
        // Device paths in a scan reach their files through the client this maker builds; TearDown
        // clears it again.
        ScanWpdMaker() = [] { return MakeScanWpd(); };
        services.MainWindow = &main;
        services.Makers = &engineMakers;
        list = std::make_unique<ScanList>(nullptr, nullptr, services);
        main.List = list.get();
    }

    void TearDown() override
    {
        // The list goes first, while the maker and the cache it may use are still in place.
        list.reset();
        ScanWpdMaker() = nullptr;
        cache.reset();
        ScanFixture::TearDown();
    }

    TScan* ScanBoth()
    {
        // Outcome -1 and Ends 0 mean "not yet", so the waits below see only this scan's results.
        main.Outcome = -1;
        main.Ends = 0;
        TScanCriteria criteria;
        // Identical-files mode with a CRC over every file, so grouping rests on content and device
        // files must be copied to be read.
        criteria.Mode = smIdentical;
        criteria.CritAllFilesCRC = true;
        criteria.Update();
        ScanParams params;
        // A new search id for each scan within the same test.
        params.SearchId = ++searchId;
        TPrepareGroupPoolSources sources;
        sources.CheckedPaths = {SetPathToScan(tree->Root(), true), SetPathToScan(QStringLiteral("#Phone/DCIM"), true)};
        // Only "#Phone/DCIM" maps to a device object, "DCIM"; every other path is treated as no
        // device path.
        sources.FindDeviceObject = [](const QString& path) -> std::optional<QString> {
            return path == QStringLiteral("#Phone/DCIM") ? std::optional<QString>(QStringLiteral("DCIM")) : std::nullopt;
        };
        auto* window = new TfPrepareGroopPool(*list, main, std::make_unique<enginedoubles::NullDisplay>(), false,
                                              criteria, params, std::move(sources));
        TScan* scan = window->Scan();
        // The device path threads prepare the pool; the page is built and the scan started only
        // after preparation reports an outcome, and the test then waits for exactly one end.
        window->StartDevicePathsThreads();
        EXPECT_TRUE(DeliverUntil([this] { return main.Outcome >= 0; }));
        BuildPage(*scan);
        scan->Start(false);
        EXPECT_TRUE(DeliverUntil([&] { return main.Ends == 1 && scan->IsEnded(false); }));
        return scan;
    }

    static QStringList GroupsOf(const TScan& scan)
    {
        QStringList texts;
        const TGroup_GroupItems& groups = *scan.Pools[skFiles]->Groups;
        for (int32_t i = 0; i < groups.Count(); ++i) {
            // Only found groups with two or more members count; each group's paths and the list of
            // groups are sorted, so comparisons do not depend on walk order.
            if (groups.At(i)->GroupType != kGroupFound || groups.At(i)->Items().size() < 2)
                continue;
            QStringList paths;
            for (TScanItem* item : groups.At(i)->Items())
                paths << GetItemPathFileName(*item);
            paths.sort();
            texts << paths.join(u' ');
        }
        texts.sort();
        return texts;
    }

    // Every file the walks handed to the comparison, sorted.
    static QStringList ListedOf(const TScan& scan)
    {
        QStringList paths;
        for (const auto& device : scan.Pools[skFiles]->Devices)
            for (const auto& item : device->Items)
                paths << GetItemPathFileName(*item);
        paths.sort();
        return paths;
    }

    // The copies in the device-copy cache.
    static QStringList Copies()
    {
        QStringList copies;
        // Walks the cache's "WPD" folder and its subfolders for files only.
        QDirIterator it(platform::workingCacheDir(QStringLiteral("WPD")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            copies << it.next();
        return copies;
    }

    static time_t WriteTime(const QString& path)
    {
        struct stat st {};
        // 0 when the file cannot be stat'ed.
        return ::stat(platform::nameToBytes(path).constData(), &st) == 0 ? st.st_mtime : 0;
    }

    std::unique_ptr<scanitemtest::OpenCache> cache;
    std::unique_ptr<scanfilextest::DiskTree> tree;
    QString phone;
    scangrouptest::ScopedDiskList disks;
    enginedoubles::EngineMakers engineMakers;
    enginedoubles::ScanningMainWindow main;
    std::unique_ptr<ScanList> list;
    int32_t searchId = 0;
};

TEST_F(WpdScanTest, DeviceFilesGroupWithTheirLocalTwinsThroughReusedCopies)
{
    const QByteArray photo = scanfilextest::RandomBytes(48 * 1024, 3);
    tree->Write(QStringLiteral("Photos/IMG_1.jpg"), photo);
    tree->Write(QStringLiteral("Photos/other.jpg"), scanfilextest::RandomBytes(48 * 1024, 4));
    zt::test::makeFile(phone + QStringLiteral("/DCIM/Camera/IMG_1.jpg"), photo);
    // The same bytes under Music lie outside the searched "DCIM", so that file joins no group;
    // other.jpg has different bytes.
    zt::test::makeFile(phone + QStringLiteral("/Music/IMG_1.jpg"), photo);
    // The source is dated well in the past so that the copy's date can later be set between the
    // source's and now.
    zt::test::setWriteTime(phone + QStringLiteral("/DCIM/Camera/IMG_1.jpg"), 1'600'000'000);
    wpdtest::Declare({wpdtest::Device(QStringLiteral("p"), QStringLiteral("Phone"), phone)});

    const QStringList expected{QStringLiteral("#Phone/DCIM/Camera/IMG_1.jpg ") +
                               tree->Path(QStringLiteral("Photos/IMG_1.jpg"))};
    TScan* first = ScanBoth();
    EXPECT_EQ(GroupsOf(*first), expected);
    const QStringList copies = Copies();
    // Exactly one file is copied: the DCIM photo.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(zt::test::readFile(copies[0]), photo);
    // Dated between the source and now: still current, and told apart from
    // a new copy.
    constexpr time_t kMarked = 1'600'000'100;
    zt::test::setWriteTime(copies[0], kMarked);
    list->Remove(first, false);

    TScan* second = ScanBoth();
    EXPECT_EQ(GroupsOf(*second), expected);
    EXPECT_EQ(Copies(), copies);
    // An unchanged write time shows the second scan read the existing copy instead of writing it
    // again.
    EXPECT_EQ(WriteTime(copies[0]), kMarked) << "the copy is reused";
    list->Remove(second, false);

    // The source's date moves past the copy's: the next scan copies again.
    zt::test::setWriteTime(phone + QStringLiteral("/DCIM/Camera/IMG_1.jpg"), ::time(nullptr) + 3600);
    TScan* third = ScanBoth();
    EXPECT_EQ(GroupsOf(*third), expected);
    EXPECT_EQ(Copies(), copies);
    EXPECT_GT(WriteTime(copies[0]), kMarked) << "the copy is made again";
    EXPECT_EQ(zt::test::readFile(copies[0]), photo);
}

TEST_F(WpdScanTest, LinksInADeviceFolderAreNeverFollowed)
{
    const QByteArray photo = scanfilextest::RandomBytes(48 * 1024, 5);
    const QString twin = tree->Write(QStringLiteral("Photos/a-twin.jpg"), photo);
    const QString unique = tree->Write(QStringLiteral("Photos/x.jpg"), scanfilextest::RandomBytes(48 * 1024, 6));
    zt::test::makeFile(phone + QStringLiteral("/DCIM/a.jpg"), photo);
    wpdtest::Declare({wpdtest::Device(QStringLiteral("p"), QStringLiteral("Phone"), phone)});
    struct Case {
        const char* What;
        QString Link; // below the device's folder
        QString Target;
    };
    // Each row adds one link below the phone's folder; a followed link would list a file twice or
    // pair a file with itself, and a loop would never end.
    const Case cases[] = {
        {"a loop to its own folder", QStringLiteral("DCIM/loop"), QStringLiteral(".")},
        {"a link to the device's root", QStringLiteral("DCIM/up"), QStringLiteral("..")},
        {"a link to a searched local folder", QStringLiteral("DCIM/local"), tree->Path(QStringLiteral("Photos"))},
        {"a link to a file of the device", QStringLiteral("DCIM/b.jpg"), QStringLiteral("a.jpg")},
        {"a link to a searched local file", QStringLiteral("DCIM/x.jpg"), unique},
    };
    // Each file once, and the one real pair of twins.
    QStringList listed{QStringLiteral("#Phone/DCIM/a.jpg"), twin, unique};
    listed.sort();
    const QStringList groups{QStringLiteral("#Phone/DCIM/a.jpg ") + twin};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QString link = phone + u'/' + c.Link;
        ASSERT_EQ(::symlink(platform::nameToBytes(c.Target).constData(), platform::nameToBytes(link).constData()), 0);
        // The scan runs in a bounded child, so a walk caught in a link loop fails the row instead
        // of hanging; the child reports only a code, hence the stderr line on failure.
        const zt::test::BoundedOutcome outcome = zt::test::runBounded(
            [&] {
                const TScan* scan = ScanBoth();
                const QStringList walked = ListedOf(*scan);
                const QStringList found = GroupsOf(*scan);
                if (walked == listed && found == groups)
                    return 0;
                std::fprintf(stderr, "%lld files listed, %lld groups, the first: %s\n", (long long)walked.size(),
                             (long long)found.size(), qPrintable(found.value(0).left(300)));
                return 1;
            },
            zt::test::kHostileTimeLimit, zt::test::kHostileMemoryBoundKiB);
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
        // Each link is removed after its row so the next row sees only its own.
        ASSERT_EQ(::unlink(platform::nameToBytes(link).constData()), 0);
    }
}

TEST_F(WpdScanTest, AFileReachedThroughADeviceAndItsOwnFolderIsNeverItsOwnDuplicate)
{
    // The device's folder lies in the searched tree: each of its files is
    // met by its own path and by its device path. A unique file must show
    // in no group, or deleting "the duplicates" deletes its only copy; a
    // file with a twin, or with a second name (a hard link), is grouped by
    // its own paths alone.
    const QString unique =
        tree->Write(QStringLiteral("Shared/DCIM/unique.jpg"), scanfilextest::RandomBytes(48 * 1024, 7));
    const QByteArray twinBytes = scanfilextest::RandomBytes(48 * 1024, 8);
    const QString twin = tree->Write(QStringLiteral("Shared/DCIM/twin.jpg"), twinBytes);
    const QString twinCopy = tree->Write(QStringLiteral("Photos/twin-copy.jpg"), twinBytes);
    const QString named = tree->Write(QStringLiteral("Shared/DCIM/named.jpg"), scanfilextest::RandomBytes(48 * 1024, 9));
    const QString secondName = tree->HardLink(QStringLiteral("Shared/DCIM/named.jpg"), QStringLiteral("Photos/second.jpg"));
    // The device is declared over Shared, which also lies inside the searched tree, so the DCIM
    // files are reached by both paths.
    wpdtest::Declare({wpdtest::Device(QStringLiteral("p"), QStringLiteral("Phone"), tree->Path(QStringLiteral("Shared")))});

    const TScan* scan = ScanBoth();
    // Groups hold local paths only: the hard link pairs with named.jpg and twin.jpg with its copy,
    // while unique.jpg is in none.
    EXPECT_EQ(GroupsOf(*scan), (QStringList{secondName + u' ' + named, twinCopy + u' ' + twin}));
    // Both paths of each file were met: the device's were set aside.
    const QStringList listed = ListedOf(*scan);
    EXPECT_TRUE(listed.contains(unique));
    EXPECT_TRUE(listed.contains(QStringLiteral("#Phone/DCIM/unique.jpg")));
}

} // namespace
