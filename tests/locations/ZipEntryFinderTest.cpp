/*
 * Checks how a scan item inside an archive asks the finder in the global slot whether its entry
 * exists and whether the entry's listed time still matches the time stored in the item's row.
 * SetUp installs the fixture's finder and writes two small files under src. TearDown clears the
 * finder before the base fixture is torn down. Each test packs src with the real tool, looks an
 * entry up directly, then builds items with Entry and checks FileExists and IsUnchanged on them.
 * Tests skip when the tool is not installed.
 */
#include "locations/ZipEntryFinder.h"

#include "locations/ZipTestSupport.h"
#include "model/ScanItemFileOps.h"
#include "model/ScanItemTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Entries of archives made by the real tool, as scan items see them.
class ZipEntryFinderTest : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        // The finder must be in the global slot before any item is queried. TearDown stores null
        // again, so no later test sees a finder that has already been destroyed.
        gArchiveEntryFinder.store(&finder);
        src = home.path() + QStringLiteral("/src");
        zt::test::makeFile(src + QStringLiteral("/photos/a.txt"), "a");
        zt::test::makeFile(src + QStringLiteral("/photos/sub/b.txt"), "bb");
    }
    void TearDown() override
    {
        gArchiveEntryFinder.store(nullptr);
        ScanItemFixture::TearDown();
    }

    // The entry at `inner` (folders and name) of `archive`, its row written
    // under `written`.
    std::unique_ptr<TScanItem> Entry(const QString& archive, const QString& inner, platform::FileTime written)
    {
        // The inner path splits at its last slash: "photos/sub/b.txt" gives the folder archive +
        // "/photos/sub" and the name "b.txt".
        const qsizetype slash = inner.lastIndexOf(u'/');
        auto item = Make(archive + u'/' + inner.left(slash), inner.mid(slash + 1), 1);
        item->Extras().ArchiveRef = std::make_unique<TArchiveItemRef>();
        // PathLength is the size of the archive path, marking where the archive ends and the inner
        // path begins within the item's full path.
        item->ArchiveRef()->PathLength = uint16_t(archive.size());
        // The time stored in the row is what IsUnchanged compares with the time the finder lists
        // for the entry.
        item->RowImage.Set(kTfLastWriteTime, written);
        return item;
    }

    TZipEntryFinder finder{ziptest::tool()};
    QString src;
};

TEST_F(ZipEntryFinderTest, EntriesExistAndChangeByTheirListedTime)
{
    SKIP_WITHOUT_7ZZ();
    const QString zip = home.path() + QStringLiteral("/photos.zip");
    ASSERT_TRUE(ziptest::run7zz(src, {"a", "--", zip, "photos"}));
    const TArchiveEntryLookup listed = finder.FindEntry(zip, QStringLiteral("photos/sub/b.txt"));
    ASSERT_TRUE(listed.Found);
    ASSERT_NE(listed.LastWriteTime, 0u);

    auto same = Entry(zip, QStringLiteral("photos/sub/b.txt"), listed.LastWriteTime);
    // The same entry, but stored 10000000 units away from its listed time, so it must count as
    // changed.
    auto changed = Entry(zip, QStringLiteral("photos/sub/b.txt"), listed.LastWriteTime + 10000000);
    auto missing = Entry(zip, QStringLiteral("photos/c.txt"), listed.LastWriteTime);
    EXPECT_TRUE(FileExists(*same));
    EXPECT_TRUE(same->IsUnchanged());
    EXPECT_FALSE(changed->IsUnchanged());
    EXPECT_FALSE(FileExists(*missing));
    EXPECT_FALSE(missing->IsUnchanged());

    // An archive that is gone, or cannot be listed, holds nothing.
    auto elsewhere = Entry(home.path() + QStringLiteral("/none.zip"), QStringLiteral("photos/a.txt"), 0);
    EXPECT_FALSE(FileExists(*elsewhere));
    EXPECT_FALSE(elsewhere->IsUnchanged());
}

TEST_F(ZipEntryFinderTest, AnEntryListedWithoutATimeCountsAsUnchanged)
{
    SKIP_WITHOUT_7ZZ();
    const QString archive = home.path() + QStringLiteral("/photos.7z");
    // "-mtm-" makes the tool store no modification times, so the lookup can only report 0.
    ASSERT_TRUE(ziptest::run7zz(src, {"a", "-mtm-", "--", archive, "photos"}));
    ASSERT_EQ(finder.FindEntry(archive, QStringLiteral("photos/a.txt")).LastWriteTime, 0u);
    auto entry = Entry(archive, QStringLiteral("photos/a.txt"), 123456789);
    EXPECT_TRUE(FileExists(*entry));
    // A listed time of 0 is taken as unknown, so any stored time, here 123456789, leaves the entry
    // unchanged.
    EXPECT_TRUE(entry->IsUnchanged());
}

} // namespace
