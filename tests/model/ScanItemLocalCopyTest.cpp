/*
 * Checks how CacheFile4Analysis and GetAnalysisPath give a scan item a local file to analyse.
 * Plain files and link targets are read where they are; archive entries are extracted into a
 * folder under the working cache named by a hash of the archive path; device objects are copied
 * into a folder named by a hash of their folder and object id. FakeExtractor and FakeCopier are
 * installed in SetUp, through gArchiveExtractor and the device's WpdCopier, and record each
 * request. The tests cover path normalisation, reuse of copies left by an earlier scan, one
 * attempt per item, and how failures are logged, raised and marked on the item.
 */
#include "model/ScanItemTestSupport.h"

#include "foundation/ExceptionEx.h"
#include "foundation/LibGenDateTexts.h"
#include "model/ScanItemCopySources.h"
#include "model/ScanItemKey.h"
#include "model/ScanItemLocalCopy.h"
#include "platform/FileFacts.h"
#include "platform/Locations.h"
#include "support/FileTree.h"

#include <limits>

using namespace scanitemtest;
using zt::test::entryExists;
using zt::test::makeFile;
using zt::test::readFile;

namespace {

// An entry of this size accepts an earlier copy of any size.
constexpr uint64_t kUnknownSize = std::numeric_limits<uint64_t>::max();

// Stands for the archive layer: records each call, writes the entry's file
// on success, and says whether an earlier copy is current as it is told.
class FakeExtractor : public TArchiveExtractor {
public:
    struct Call {
        QString archive;
        QString entry;
        QString folder;
        // Kept so a test can check that the caller's abort flag is passed through unchanged.
        const std::atomic<bool>* abort;
    };
    QList<Call> extractions;
    // 0 means success and writes the file; any other value is returned as the error code and
    // leaves no file.
    int32_t answer = 0;
    QByteArray content = "fresh";
    // What IsCopyCurrent answers; currentQuestions counts how often it was asked.
    bool current = true;
    int currentQuestions = 0;

    bool IsCopyCurrent(const QString&, const QString&) override
    {
        ++currentQuestions;
        return current;
    }
    int32_t ExtractTo(const QString& archive, const QString& entry, const QString& folder, uint64_t,
                      const std::atomic<bool>* abort) override
    {
        extractions.append({archive, entry, folder, abort});
        // Writes the entry's last path segment straight into the given folder, so the copy lands
        // at that folder plus the entry's name.
        if (answer == 0)
            makeFile(folder + u'/' + entry.mid(entry.lastIndexOf(u'/') + 1), content);
        return answer;
    }
};

// Stands for a scan's portable-device client.
class FakeCopier : public TWpdCopier {
public:
    QStringList targets;
    const std::atomic<bool>* lastAbort = nullptr;
    // Any answer other than Copied leaves no file at the target.
    Result answer = Result::Copied;
    QByteArray content = "device";

    Result CopyObject(const TWpdItemRef&, const QString& target, const std::atomic<bool>* abort) override
    {
        targets.append(target);
        lastAbort = abort;
        if (answer == Result::Copied)
            makeFile(target, content);
        return answer;
    }
    TWpdObjectState ProbeObject(const TWpdItemRef&) override { return {}; }
};

class DeviceWithCopier : public FakeDevice {
public:
    TWpdCopier* copier = nullptr;
    TWpdCopier* WpdCopier() const override { return copier; }
};

// Only the text of this path is used, for hashing and as the extraction's archive argument;
// nothing is read from it.
const QString kArchive = QStringLiteral("/data/pack.zip");

class ScanItemLocalCopyTest : public ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        // Cleared again in TearDown before the extractor member is destroyed, so the global never
        // points at a destroyed object.
        gArchiveExtractor.store(&extractor);
        wpdDevice.copier = &copier;
    }
    void TearDown() override
    {
        gArchiveExtractor.store(nullptr);
        ScanItemFixture::TearDown();
    }

    // An entry of kArchive at `innerFolder` ("" at its root), as the
    // identification makes it.
    std::unique_ptr<TScanItem> Entry(const QString& innerFolder, const QString& name, uint64_t size = 5)
    {
        TFoundFile found = Found(kArchive + u'/' + innerFolder, name, size);
        // Tells the item where the archive's path ends inside the found folder; the rest is the
        // folder within the archive.
        found.ArchivePathLength = uint16_t(kArchive.size());
        found.ArchiveKind = 1;
        return std::make_unique<TScanItem>(device, found, false);
    }

    std::unique_ptr<TScanItem> DeviceObject(const QString& folder, const QString& name, const QString& objectId,
                                            uint64_t size = 6, platform::FileTime lastWrite = 0)
    {
        TFoundFile found = Found(folder, name, size);
        findData.ftLastWriteTime = lastWrite;
        found.WpdRef = std::make_unique<TWpdItemRef>();
        found.WpdRef->DeviceName = QStringLiteral("Phone");
        found.WpdRef->ObjectId = objectId;
        // The device's own path for the object, which the copier would use.
        found.WpdRef->ObjectPath = folder + u'/' + name;
        return std::make_unique<TScanItem>(wpdDevice, found, false);
    }

    // The folder where every entry of kArchive is extracted, below the working cache folder for
    // archives.
    static QString zipFolder() { return platform::workingCacheDir("ZIP") + u'/' + HashTextToHex(kArchive, false); }

    FakeExtractor extractor;
    FakeCopier copier;
    DeviceWithCopier wpdDevice;
};

platform::FileTime writeTimeOf(const QString& path)
{
    platform::FileFacts facts;
    // 0 when the file cannot be read, which fails the comparison with a recent time.
    return platform::readFileFacts(path, facts) == 0 ? facts.lastWriteTime : 0;
}

} // namespace

TEST_F(ScanItemLocalCopyTest, PlainFilesAndLinksAreReadInPlace)
{
    auto plain = Make(QStringLiteral("/photos"), QStringLiteral("a.jpg"));
    // A plain file's analysis path is the file itself, even when a copy is asked for.
    EXPECT_EQ(CacheFile4Analysis(*plain, true, nullptr), QStringLiteral("/photos/a.jpg"));
    EXPECT_EQ(plain->GetAnalysisPath(), QStringLiteral("/photos/a.jpg"));

    TFoundFile found = Found(QStringLiteral("/photos"), QStringLiteral("link.jpg"));
    // The reparse attribute and a link target make the analysis path the target's; no extraction
    // is involved.
    findData.dwFileAttributes = kAttributeReparsePoint;
    found.LinkTarget = QStringLiteral("/elsewhere/real.jpg");
    TScanItem link(device, found, false);
    EXPECT_EQ(link.GetAnalysisPath(), QStringLiteral("/elsewhere/real.jpg"));
    EXPECT_TRUE(extractor.extractions.isEmpty());
}

// Entry paths from a listing are normalised before they join the cache
// folder; those that would leave it have no local path at all.
TEST_F(ScanItemLocalCopyTest, EntryPathsStayInsideTheArchivesCacheFolder)
{
    struct Case {
        QString innerFolder;
        QString name;
        QString local; // relative to the archive's hashed folder; "" rejected
    };
    // Dots and doubled slashes collapse; folders that climb above the archive's root, absolute
    // folders, and names that are . or .. give no local path.
    const Case cases[] = {
        {"", "a.jpg", "a.jpg"},
        {"photos/2019", "a.jpg", "photos/2019/a.jpg"},
        {"a/./b//c", "d.jpg", "a/b/c/d.jpg"},
        {"a/..", "b.jpg", "b.jpg"},
        {"..", "x", ""},
        {"a/../..", "x", ""},
        {"/abs", "x", ""},
        {"a", "..", ""},
        {"a", ".", ""},
    };
    for (const Case& c : cases) {
        auto item = Entry(c.innerFolder, c.name);
        const QString expected = c.local.isEmpty() ? QString() : zipFolder() + u'/' + c.local;
        // false asks only for the path, so the status stays kCopyNotYet and nothing is extracted.
        EXPECT_EQ(CacheFile4Analysis(*item, false, nullptr), expected) << c.innerFolder.toStdString();
        EXPECT_EQ(item->ArchiveRef()->ExtractStatus, kCopyNotYet);
    }
    EXPECT_TRUE(zipFolder().startsWith(platform::workingDir() + "/Cache/ZIP/"));
    EXPECT_TRUE(extractor.extractions.isEmpty()) << "a path alone copies nothing";
}

TEST_F(ScanItemLocalCopyTest, AnEntryIsExtractedOncePerItem)
{
    auto item = Entry(QStringLiteral("a/../photos"), QStringLiteral("n.jpg"));
    const QString path = zipFolder() + "/photos/n.jpg";
    const std::atomic<bool> abort{false};
    // One second back, so the coarser resolution of file times cannot make a fresh copy look
    // older.
    const platform::FileTime before = NowAsFileTime(true) - kFileTimeUnitsPerSecond;

    EXPECT_EQ(CacheFile4Analysis(*item, true, &abort), path);
    ASSERT_EQ(extractor.extractions.size(), 1);
    const FakeExtractor::Call& call = extractor.extractions[0];
    EXPECT_EQ(call.archive, kArchive);
    // The archive gets the entry's name unchanged, while the target folder is the normalised one.
    EXPECT_EQ(call.entry, QStringLiteral("a/../photos/n.jpg")) << "the archive knows the entry by its own name";
    EXPECT_EQ(call.folder, zipFolder() + "/photos");
    EXPECT_EQ(call.abort, &abort);
    EXPECT_EQ(item->ArchiveRef()->ExtractStatus, kCopyDone);
    EXPECT_GE(writeTimeOf(path), before) << "dated now, so that it counts as newer than its archive";

    EXPECT_EQ(item->GetAnalysisPath(), path);
    EXPECT_EQ(extractor.extractions.size(), 1) << "a second reader reuses the copy";
    EXPECT_EQ(item->ProcessState(), kProcessNormal);
}

// A copy left by an earlier scan serves a new item only when it has the
// entry's size (or the size is unknown) and is not older than the archive.
TEST_F(ScanItemLocalCopyTest, AnEarlierCopyIsReusedOnlyWhenCurrentAndOfTheEntrysSize)
{
    struct Case {
        uint64_t itemSize;
        bool current;
        bool extracted;
    };
    // The earlier copy holds "older", five bytes, so it matches size 5 and not 6. It is reused
    // only when its size fits (or is unknown) and the extractor calls it current.
    const Case cases[] = {
        {5, true, false},
        {kUnknownSize, true, false},
        {6, true, true},
        {5, false, true},
        {kUnknownSize, false, true},
    };
    const QString path = zipFolder() + "/n.jpg";
    for (const Case& c : cases) {
        makeFile(path, "older");
        extractor.extractions.clear();
        extractor.current = c.current;
        auto item = Entry(QString(), QStringLiteral("n.jpg"), c.itemSize);
        EXPECT_EQ(CacheFile4Analysis(*item, true, nullptr), path);
        EXPECT_EQ(extractor.extractions.size(), c.extracted ? 1 : 0) << c.itemSize << c.current;
        EXPECT_EQ(readFile(path), c.extracted ? QByteArray("fresh") : QByteArray("older"));
        // Reused or freshly extracted, the item counts its copy as done.
        EXPECT_EQ(item->ArchiveRef()->ExtractStatus, kCopyDone);
    }
}

TEST_F(ScanItemLocalCopyTest, AFailedExtractionIsLoggedAndNeverTriedAgain)
{
    // Any non-zero answer fails; 2 shows up in the logged line.
    extractor.answer = 2;
    auto item = Entry(QStringLiteral("in"), QStringLiteral("n.jpg"));
    const QString path = zipFolder() + "/in/n.jpg";
    EXPECT_EQ(CacheFile4Analysis(*item, true, nullptr), path);
    EXPECT_EQ(item->ArchiveRef()->ExtractStatus, kCopyFailed);
    EXPECT_EQ(item->ProcessState(), kProcessImpossible);
    EXPECT_FALSE(item->IsComparable());
    EXPECT_FALSE(entryExists(path));
    EXPECT_TRUE(logText().contains("Zip file extract failed!"));
    // The log line joins the item's log text, the target path and the extractor's code.
    EXPECT_TRUE(logText().contains(item->GetLogText(2) + " => " + path + " Error=2"));

    // The failed status stops a second extraction; the path comes back though no file stands
    // there.
    EXPECT_EQ(CacheFile4Analysis(*item, true, nullptr), path) << "the path where no copy stands";
    EXPECT_EQ(extractor.extractions.size(), 1);
}

TEST_F(ScanItemLocalCopyTest, EntriesThatWouldLeaveTheFolderAreRejectedWithoutExtraction)
{
    // Where the "/abs" or ".." entry named x would land if its folder were not rejected.
    const QString outside = platform::workingCacheDir("ZIP") + "/x";
    for (const QString& folder : {QStringLiteral(".."), QStringLiteral("/abs")}) {
        auto item = Entry(folder, QStringLiteral("x"));
        EXPECT_EQ(CacheFile4Analysis(*item, true, nullptr), QString()) << folder.toStdString();
        EXPECT_EQ(item->ArchiveRef()->ExtractStatus, kCopyFailed);
        EXPECT_EQ(item->ProcessState(), kProcessImpossible);
    }
    EXPECT_TRUE(extractor.extractions.isEmpty());
    EXPECT_FALSE(entryExists(outside));
    // One log line per rejected item, each with code 123.
    EXPECT_EQ(logText().count("Zip file extract failed!"), 2);
    EXPECT_TRUE(logText().contains(" Error=123"));
}

TEST_F(ScanItemLocalCopyTest, WithoutAnArchiveLayerEveryEntryFails)
{
    // With no extractor installed the path is still given, and the failure is logged with -1.
    gArchiveExtractor.store(nullptr);
    auto item = Entry(QString(), QStringLiteral("n.jpg"));
    EXPECT_EQ(CacheFile4Analysis(*item, true, nullptr), zipFolder() + "/n.jpg");
    EXPECT_EQ(item->ArchiveRef()->ExtractStatus, kCopyFailed);
    EXPECT_TRUE(logText().contains(" Error=-1"));
}

TEST_F(ScanItemLocalCopyTest, DeviceObjectsOfOneNameInDifferentFoldersGetTheirOwnCopies)
{
    auto first = DeviceObject(QStringLiteral("#Phone/DCIM/A"), QStringLiteral("n.jpg"), QStringLiteral("o1"));
    auto second = DeviceObject(QStringLiteral("#Phone/DCIM/B"), QStringLiteral("n.jpg"), QStringLiteral("o2"));
    const QString wpd = platform::workingCacheDir("WPD") + u'/';
    // The folder is the hash of the object's folder text followed directly by its object id, so
    // the same name in two folders gets two copies.
    const QString firstPath = wpd + HashTextToHex(u"#Phone/DCIM/Ao1", false) + "/n.jpg";
    const QString secondPath = wpd + HashTextToHex(u"#Phone/DCIM/Bo2", false) + "/n.jpg";
    // Asking only for the path copies nothing.
    EXPECT_EQ(CacheFile4Analysis(*first, false, nullptr), firstPath);
    EXPECT_EQ(CacheFile4Analysis(*second, false, nullptr), secondPath);
    EXPECT_TRUE(copier.targets.isEmpty());

    const std::atomic<bool> abort{false};
    EXPECT_EQ(CacheFile4Analysis(*first, true, &abort), firstPath);
    EXPECT_EQ(CacheFile4Analysis(*second, true, nullptr), secondPath);
    // Each item is copied once, in the order asked; the abort pointer does not change the target.
    EXPECT_EQ(copier.targets, QStringList({firstPath, secondPath}));
    EXPECT_EQ(first->WpdRef()->CopyStatus, kCopyDone);
    EXPECT_EQ(readFile(firstPath), QByteArray("device"));

    EXPECT_EQ(first->GetAnalysisPath(), firstPath);
    // The item's done status makes the second read reuse its copy.
    EXPECT_EQ(copier.targets.size(), 2) << "copied once per item";
}

// A copy left by an earlier scan is reused without touching the device when
// it has the object's size and is not older than the object.
TEST_F(ScanItemLocalCopyTest, AnEarlierDeviceCopyIsReusedOnlyWhenCurrentAndOfTheObjectsSize)
{
    struct Case {
        uint64_t size;
        time_t objectTime;
        bool copied;
    };
    // The time given to the copy left by an earlier scan; an object newer than this forces a new
    // copy.
    const time_t copyTime = 1600000000;
    const Case cases[] = {
        {5, copyTime, false},
        {5, copyTime - 60, false},
        {6, copyTime, true},
        {5, copyTime + 60, true},
    };
    for (const Case& c : cases) {
        auto item = DeviceObject(QStringLiteral("#Phone/DCIM"), QStringLiteral("n.jpg"), QStringLiteral("o1"),
                                 c.size, platform::fileTimeFromUnix(c.objectTime, 0));
        // The path is worked out without copying, then a five-byte copy dated copyTime is put
        // there before the real request.
        const QString path = CacheFile4Analysis(*item, false, nullptr);
        makeFile(path, "older");
        zt::test::setWriteTime(path, copyTime);
        copier.targets.clear();
        EXPECT_EQ(CacheFile4Analysis(*item, true, nullptr), path);
        EXPECT_EQ(copier.targets.size(), c.copied ? 1 : 0) << c.size << ' ' << c.objectTime;
        EXPECT_EQ(readFile(path), c.copied ? QByteArray("device") : QByteArray("older"));
        EXPECT_EQ(item->WpdRef()->CopyStatus, kCopyDone);
    }
}

TEST_F(ScanItemLocalCopyTest, AnUnavailableDeviceGivesThePathWithoutACopyAndWithoutAMessage)
{
    // An unavailable device gives the path without a file and without failing the item, so a later
    // call can still copy.
    copier.answer = TWpdCopier::Result::DeviceUnavailable;
    auto item = DeviceObject(QStringLiteral("#Phone/DCIM"), QStringLiteral("n.jpg"), QStringLiteral("o1"));
    const QString path = CacheFile4Analysis(*item, true, nullptr);
    EXPECT_FALSE(path.isEmpty());
    EXPECT_FALSE(entryExists(path));
    EXPECT_EQ(item->WpdRef()->CopyStatus, kCopyNotYet);
    EXPECT_EQ(item->ProcessState(), kProcessNormal);

    // A scan without a device client behaves the same way and logs nothing.
    wpdDevice.copier = nullptr;
    EXPECT_EQ(CacheFile4Analysis(*item, true, nullptr), path) << "a scan without a device client";
    EXPECT_EQ(item->WpdRef()->CopyStatus, kCopyNotYet);
    EXPECT_FALSE(logText().contains("Wpd file copy failed!"));
}

TEST_F(ScanItemLocalCopyTest, FailedDeviceCopiesAreLoggedAndRaised)
{
    struct Case {
        const char* what;
        QString name;
        TWpdCopier::Result answer;
        bool blockFolder;
        const char* logged;
    };
    const Case cases[] = {
        {"copy fails", "n.jpg", TWpdCopier::Result::Failed, false, "Wpd file copy failed!"},
        {"name leaves the folder", "..", TWpdCopier::Result::Copied, false, "Wpd file copy failed!"},
        {"folder cannot be made", "n.jpg", TWpdCopier::Result::Copied, true,
         "Wpd file copy failed! Folder creation failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copier.answer = c.answer;
        copier.targets.clear();
        // The case text doubles as object id, so each case gets its own cache folder and files
        // from an earlier case do not interfere.
        const QString objectId = QString::fromLatin1(c.what);
        // A file where the object's cache folder would go makes the folder's creation fail.
        if (c.blockFolder)
            makeFile(platform::workingCacheDir("WPD") + u'/' + HashTextToHex(QStringLiteral("#Phone/DCIM") + objectId, false),
                     "in the way");
        auto item = DeviceObject(QStringLiteral("#Phone/DCIM"), c.name, objectId);
        // Counted before the call, because the log keeps lines from earlier cases.
        const qsizetype logged = logText().count(c.logged);
        try {
            CacheFile4Analysis(*item, true, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const ExceptionEx& e) {
            EXPECT_EQ(e.Message, QStringLiteral("WPD Copy to cache failed!"));
            EXPECT_EQ(e.FunctionName, QStringLiteral("CacheFile4Analysis"));
        }
        EXPECT_EQ(item->WpdRef()->CopyStatus, kCopyFailed);
        EXPECT_EQ(item->ProcessState(), kProcessImpossible);
        EXPECT_EQ(logText().count(c.logged), logged + 1);

        // The copy is never tried again in this scan; its readers fail on a missing file.
        EXPECT_NO_THROW(CacheFile4Analysis(*item, true, nullptr));
        EXPECT_LE(copier.targets.size(), 1);
    }
}
