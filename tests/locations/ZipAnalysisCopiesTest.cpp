/*
 * Tests the copying of archive entries into the cache for analysis, with TZipAnalysisCopies
 * installed as the global archive extractor. The fixture builds pack.zip with the external tool
 * and turns a listed entry into a scan item whose folder lies inside the archive path.
 * CacheFile4Analysis or GetAnalysisPath then places the copy under the ZIP cache folder. The tests
 * check whether a copy is reused or made again, which entries are refused, and what an abort flag
 * does.
 */
#include "ZipTestSupport.h"
#include "locations/Zip.h"
#include "locations/ZipAnalysisCopies.h"
#include "model/ScanItemKey.h"
#include "model/ScanItemLocalCopy.h"
#include "model/ScanItemTestSupport.h"
#include "platform/Locations.h"

#include <ctime>

using zt::test::entryExists;
using zt::test::makeFile;
using zt::test::readFile;
using zt::test::treeOf;

namespace {

// Scan items of archives made by the real tool, copied for analysis by the
// real archive layer into the temporary home's cache folder.
class ZipAnalysisCopiesTest : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        SKIP_WITHOUT_7ZZ();
        src = home.path() + "/src";
        archive = home.path() + "/pack.zip";
        // Cleared again in TearDown, so nothing keeps a pointer to this fixture's member after the
        // test.
        gArchiveExtractor.store(&copies);
    }
    void TearDown() override
    {
        gArchiveExtractor.store(nullptr);
        ScanItemFixture::TearDown();
    }

    // A new archive of src/photos/a.jpg holding `content`.
    void makeArchive(const QByteArray& content)
    {
        // Removed first because the tool's "a" command adds to an existing archive rather than
        // replacing it.
        QFile::remove(archive);
        makeFile(src + "/photos/a.jpg", content);
        ASSERT_TRUE(ziptest::run7zz(src, {"a", "--", archive, "photos"}));
    }

    // The item the identification makes of a listed entry.
    std::unique_ptr<TScanItem> itemOf(const TZipItem& entry)
    {
        // The folder is the archive path followed by the entry's folder, and ArchivePathLength
        // marks where the archive part ends. For photos/a.jpg the folder is ".../pack.zip/photos"
        // and the length is that of ".../pack.zip".
        TFoundFile found = Found(entry.Folder.isEmpty() ? archive : archive + u'/' + entry.Folder, entry.FileName,
                                 uint64_t(entry.Size));
        found.ArchivePathLength = uint16_t(archive.size());
        found.ArchiveKind = 1;
        return std::make_unique<TScanItem>(device, found, false);
    }

    // Size 5 fits both "hello" and "world", so a changed archive keeps the entry's size.
    std::unique_ptr<TScanItem> photo() { return itemOf({0, 5, "photos", "a.jpg"}); }

    QString copyPath() const
    {
        // Copies go under the ZIP cache folder, in a subfolder named by the hex hash of the
        // archive path, followed by the entry's inner path.
        return platform::workingCacheDir("ZIP") + u'/' + HashTextToHex(archive, false) + "/photos/a.jpg";
    }

    TZipAnalysisCopies copies;
    QString src;
    QString archive;
};

} // namespace

TEST_F(ZipAnalysisCopiesTest, AnEntryIsCopiedForAnalysisAndReusedWhileTheArchiveIsUnchanged)
{
    makeArchive("hello");
    auto first = photo();
    EXPECT_EQ(CacheFile4Analysis(*first, true, nullptr), copyPath());
    EXPECT_EQ(readFile(copyPath()), QByteArray("hello"));
    EXPECT_EQ(first->ArchiveRef()->ExtractStatus, kCopyDone);

    // A mark of the same size shows whether a later scan extracts again.
    makeFile(copyPath(), "HELLO");
    auto later = photo();
    EXPECT_EQ(later->GetAnalysisPath(), copyPath());
    EXPECT_EQ(readFile(copyPath()), QByteArray("HELLO"));
    EXPECT_EQ(later->ArchiveRef()->ExtractStatus, kCopyDone);
}

TEST_F(ZipAnalysisCopiesTest, AnEntryIsCopiedAgainWhenItsArchiveIsNewer)
{
    makeArchive("hello");
    auto first = photo();
    ASSERT_EQ(CacheFile4Analysis(*first, true, nullptr), copyPath());

    // The same entry, same size, other content, in an archive changed since.
    makeArchive("world");
    // Moved 60 s ahead so the archive is newer than the copy even when both were written within
    // the same second.
    zt::test::setWriteTime(archive, ::time(nullptr) + 60);
    auto later = photo();
    EXPECT_EQ(CacheFile4Analysis(*later, true, nullptr), copyPath());
    EXPECT_EQ(readFile(copyPath()), QByteArray("world"));
}

TEST_F(ZipAnalysisCopiesTest, EntriesThatWouldLeaveTheCacheFolderAreNeverWritten)
{
    // Stored as "../x" and under its absolute path.
    makeFile(src + "/x", "climb");
    makeFile(home.path() + "/abs/y", "absolute");
    makeFile(src + "/in/z", "inside");
    // -spf keeps "../x" and the absolute path of y as stored names; only z stays inside.
    ASSERT_TRUE(ziptest::run7zz(src + "/in", {"a", "-spf", "--", archive, "../x", home.path() + "/abs/y", "z"}));
    TZip zip(archive);
    ASSERT_EQ(zip.List(kZipCapturePipe), kZipOk);
    ASSERT_EQ(zip.GetItemCount(), 3);

    const QString cache = platform::workingCacheDir();
    int rejected = 0;
    for (int32_t i = 0; i < zip.GetItemCount(); ++i) {
        const TZipItem& entry = *zip.GetItem(i);
        auto item = itemOf(entry);
        const QString path = CacheFile4Analysis(*item, true, nullptr);
        if (entry.FileName == "z") {
            EXPECT_EQ(readFile(path), QByteArray("inside"));
            continue;
        }
        ++rejected;
        EXPECT_EQ(path, QString()) << entry.Folder.toStdString();
        EXPECT_EQ(item->ArchiveRef()->ExtractStatus, kCopyFailed);
        EXPECT_EQ(item->ProcessState(), kProcessImpossible);
    }
    EXPECT_EQ(rejected, 2);
    // One log line per refused entry, and neither x nor y is written under the cache or next to
    // it.
    EXPECT_EQ(logCapture.count("Zip file extract failed!"), 2);
    const QStringList written = treeOf(cache);
    EXPECT_EQ(written.filter(QRegularExpression("(^|/)[xy]$")), QStringList()) << written.join(' ').toStdString();
    EXPECT_FALSE(entryExists(platform::workingCacheDir("x")));
    // The file named by the absolute entry keeps its content: nothing wrote over it.
    EXPECT_EQ(readFile(home.path() + "/abs/y"), QByteArray("absolute"));
}

TEST_F(ZipAnalysisCopiesTest, TheReadersAbortFlagStopsTheExtraction)
{
    makeArchive("hello");
    // The flag is set before the call, so extraction is stopped at once: the path is still
    // returned, but the status is failed and no file exists there.
    const std::atomic<bool> abort{true};
    auto item = photo();
    EXPECT_EQ(CacheFile4Analysis(*item, true, &abort), copyPath());
    EXPECT_EQ(item->ArchiveRef()->ExtractStatus, kCopyFailed);
    EXPECT_FALSE(entryExists(copyPath()));
}
