/*
 * Checks how an identification thread walks a tree that holds an archive, using the real tool
 * through the installed lister. SetUp writes one plain file, registers the tree as disk 0, creates
 * the pools and turns archive scanning on with generous limits. MakeArchive packs two files into
 * photos.zip inside the tree. Walk runs one thread over the root, waits for its end report and
 * returns the paths pooled for device 0. ArchivesLikeFolder decides whether the archive is
 * replaced by its entries or kept beside them.
 */
#include "locations/ZipIdentificationListing.h"

#include "engine/PrepareGroupPoolTestSupport.h"
#include "engine/PrepareGroupPoolThread.h"
#include "locations/ZipTestSupport.h"
#include "model/ScanItem.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using preparetest::IdentificationScan;
using preparetest::ItemPaths;
using preparetest::RecordingWindow;
using preparetest::ScopedArchiveLister;

// Archives made by the real tool, walked by an identification thread.
class ZipIdentificationListingTest : public scangrouptest::PoolFixture {
protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        gScanItemServices.store(nullptr);
        root = home.path() + QStringLiteral("/tree");
        zt::test::makeFile(root + QStringLiteral("/plain.txt"), "plain");
        disks.Add(0, root, 2);
        idScan.MakePools();
        idScan.Param.ScanArchives = true;
        // 1 << 20 is 1048576, far above the few bytes of these archives, so the limits never
        // exclude them.
        idScan.Param.ArchivesSizeMax = 1 << 20;
        idScan.Param.ArchivesFileSizeMax = 1 << 20;
    }

    void MakeArchive()
    {
        const QString src = home.path() + QStringLiteral("/src");
        zt::test::makeFile(src + QStringLiteral("/photos/a.txt"), "a");
        zt::test::makeFile(src + QStringLiteral("/photos/sub/b.txt"), "bb");
        ASSERT_TRUE(ziptest::run7zz(src, {"a", "--", root + QStringLiteral("/photos.zip"), "photos"}));
    }

    QStringList Walk()
    {
        // Device 0 matches the disk added in SetUp, and the thread reports to the recording
        // window.
        TDevicePathsTh thread(0, idScan, window.Handle(), root);
        thread.PathList.push_back(SetPathToScan(root, true));
        thread.Start();
        // The end report arrives before the thread is joined, so the pool is complete by the time
        // ItemPaths reads it.
        EXPECT_TRUE(window.WaitForEnds(1));
        thread.WaitFor();
        return ItemPaths(*idScan.Pools[0]);
    }

    QString root;
    IdentificationScan idScan{scan};
    RecordingWindow window;
    TZipIdentificationListing lister{ziptest::tool()};
    ScopedArchiveLister installed{&lister};
};

TEST_F(ZipIdentificationListingTest, ArchiveIsWalkedLikeAFolderWhenAsked)
{
    SKIP_WITHOUT_7ZZ();
    MakeArchive();
    idScan.Param.ArchivesLikeFolder = true;
    const QString archive = root + QStringLiteral("/photos.zip");
    // Only files become items. The folders photos and photos/sub inside the archive give no item,
    // and the archive itself is replaced by its two entries.
    EXPECT_EQ(Walk(), (QStringList{archive + QStringLiteral("/photos/a.txt"),
                                   archive + QStringLiteral("/photos/sub/b.txt"), root + QStringLiteral("/plain.txt")}));
    for (const auto& item : idScan.Pools[0]->Devices[0]->Items) {
        if (!item->ArchiveRef())
            continue;
        // Each entry records where the archive path ends. What follows it, returned by
        // GetArchiveEntryPath, is the inner path beginning "photos/".
        EXPECT_EQ(item->ArchiveRef()->PathLength, archive.size());
        EXPECT_EQ(item->ArchiveRef()->Kind, 1);
        EXPECT_TRUE(GetArchiveEntryPath(*item).startsWith(QStringLiteral("photos/")));
    }
}

TEST_F(ZipIdentificationListingTest, ArchiveIsKeptBesideItsEntriesOtherwise)
{
    SKIP_WITHOUT_7ZZ();
    MakeArchive();
    const QStringList kept = Walk();
    // Four paths: the archive, its two entries and plain.txt.
    EXPECT_EQ(kept.size(), 4);
    EXPECT_TRUE(kept.contains(root + QStringLiteral("/photos.zip")));
}

TEST_F(ZipIdentificationListingTest, ArchiveThatCannotBeListedGivesNoEntries)
{
    SKIP_WITHOUT_7ZZ();
    zt::test::makeFile(root + QStringLiteral("/broken.zip"), "no archive at all");
    // A file that is not an archive lists as empty rather than as an error. With
    // ArchivesLikeFolder set, it then yields neither entries nor an item of its own, so only
    // plain.txt remains.
    EXPECT_TRUE(lister.List(root + QStringLiteral("/broken.zip"), {}).empty());
    idScan.Param.ArchivesLikeFolder = true;
    EXPECT_EQ(Walk(), QStringList{root + QStringLiteral("/plain.txt")});
}

} // namespace
