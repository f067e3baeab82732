/*
 * Tests drive TPrepareGroupPoolFilter::ProcessFile one entry at a time and check where each entry
 * ends up: which pool's item list on device 0 gains it, the FilesFound and FilesKept counters, and
 * the "PrepareGroupPool" log records written for each rejection. The fixture writes two excluded
 * extensions into the settings store, installs the id cards globally, adds one disk and builds the
 * pools. Every case then resets the params, frees the items and makes a fresh filter, so counters
 * start at zero. Table-driven cases cover each rejection step in identical-files mode and routing
 * by kind and size in media mode. Derived fixtures add real symbolic links, hard links and a pipe
 * on disk, and a table-backed archive lister.
 */
#include "engine/PrepareGroupPoolFilter.h"

#include "engine/PrepareGroupPoolTestSupport.h"
#include "foundation/Crashfiles.h"
#include "model/ScanItem.h"
#include "platform/FileFacts.h"
#include "support/CalendarTimes.h"
#include "support/FileTree.h"
#include "support/ScopedTimeZone.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <sys/stat.h>

using preparetest::IdentificationScan;
using preparetest::ItemPaths;
using preparetest::ScopedArchiveLister;
using preparetest::TableArchiveLister;

namespace {

// The all-ones size the cases use for an entry whose size is not known. The steps treat it
// differently: the size filter keeps it, an image is kept with it, but a device file with it is
// rejected.
constexpr uint64_t kUnknownSize = std::numeric_limits<uint64_t>::max();

// Builds an entry the way a find record holds it, with the 64-bit size split into 32-bit halves.
// For example, 2^32+5 gives high 1 and low 5, and kUnknownSize gives both halves all-ones.
// Creation, access and write times all get the same value, so a date filter sees one time
// whichever field it reads.
TFileEntry Entry(const QString& name, uint64_t size, uint32_t attributes = 0,
                 FILETIME written = zt::test::fileTime(2023, 6, 1, 8, 0, 0))
{
    TFileEntry entry;
    entry.Data.cFileName = name;
    entry.Data.nFileSizeHigh = uint32_t(size >> 32);
    entry.Data.nFileSizeLow = uint32_t(size);
    entry.Data.dwFileAttributes = attributes;
    entry.Data.ftCreationTime = entry.Data.ftLastAccessTime = entry.Data.ftLastWriteTime = written;
    return entry;
}

// The fixture gives each test a scan with its pools built on one disk, and id cards that know two
// excluded extensions.
class PrepareGroupPoolFilterTest : public scangrouptest::PoolFixture {
protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        // Two extensions the user excluded: one from the identical-files
        // search, one (an image kind) from the media searches.
        writeInt(QStringLiteral("IdCards\\Ext\\.nofiles"), QStringLiteral("Excluded"), ExcludedInFilesMode);
        // The ".nomedia" extension is given the image kind, so a media search would route it to
        // the image pool if it were not also excluded from media modes.
        writeInt(QStringLiteral("IdCards\\Ext\\.nomedia"), QStringLiteral("FT"), FT_IMAGE);
        writeInt(QStringLiteral("IdCards\\Ext\\.nomedia"), QStringLiteral("Excluded"), ExcludedInMediaModes);
        // The cards are built after the settings writes so that they pick up both extensions.
        cards = std::make_unique<TExtIdCards>(idcardstest::ListedFileClasses(), DarkTextsFromSettings());
        // The global points at the fixture-owned cards, so these must stay alive for every filter
        // the test makes.
        gExtIdCards.store(cards.get());
        // Every absolute path the cases use lies under this one disk, so plain files land on
        // device 0.
        disks.Add(0, QStringLiteral("/"), 4);
        // The pools must exist before any Filter call, because ItemCount and OnlyItem index
        // Pools[pool]->Devices[0].
        idScan.MakePools();
    }

    // The route test expects an image, a video and an audio file to land in pools 1, 2 and 3 under
    // this mode.
    void MediaSearch(bool images, bool videos, bool audios)
    {
        scan.Crit.Mode = smMediaSimilarContent;
        scan.Crit.Images = images;
        scan.Crit.Videos = videos;
        scan.Crit.Audios = audios;
    }

    // A filter made with the parameters as they are now.
    TPrepareGroupPoolFilter& Filter(int32_t deviceIndex = 0)
    {
        // Each call replaces the previous filter, so FilesFound and FilesKept restart at zero and
        // the new filter sees idScan.Param as it is now.
        filter = std::make_unique<TPrepareGroupPoolFilter>(idScan, deviceIndex, nullptr);
        return *filter;
    }

    size_t ItemCount(int32_t pool) const { return idScan.Pools[size_t(pool)]->Devices[0]->Items.size(); }

    TScanItem& OnlyItem(int32_t pool) const
    {
        // Checks that there is exactly one item before the first item is read.
        EXPECT_EQ(ItemCount(pool), 1u);
        return *idScan.Pools[size_t(pool)]->Devices[0]->Items.front();
    }

    // The record of a rejection as the log shows it.
    bool Logged(const QString& message, const QString& dump) const
    {
        // The description and the bracketed dump must appear together, joined by CRLF, so a
        // matching message with another dump does not count.
        return logText().contains(QStringLiteral("Desc: ") + message + QStringLiteral("\r\nDump: [") + dump
                                  + QStringLiteral("]"));
    }

    // Tests take the size before one ProcessFile call and mid() after it, so that only the records
    // of that call are compared.
    QStringList Records() const { return logCapture.records(QStringLiteral("PrepareGroupPool")); }

    // Wraps the fixture's scan, so changes MediaSearch makes to scan.Crit reach the filter through
    // idScan.
    IdentificationScan idScan{scan};
    // Kept as a member so a test can call filter-> again on the same instance after Filter() made
    // it.
    std::unique_ptr<TPrepareGroupPoolFilter> filter;
};

// Every rejection step of the chain, in identical-files mode: what it lets
// through and what it rejects, with the record it writes.
struct FilterCase {
    const char* label;
    std::function<void(ScanParams&)> setParams;
    QString folder;
    TFileEntry entry;
    // When true, the case passes a "#Phone" device object, which makes the entry a device file.
    bool wpd;
    const char* rejection; // null: kept; "": rejected without a record
    QString dump;
};

TEST_F(PrepareGroupPoolFilterTest, EachFilterStepKeepsOrRejectsWithItsRecord)
{
    // All the date expectations depend on this zone; the old zone comes back when the test ends.
    const zt::test::ScopedTimeZone zone(zt::test::kZoneCentralEurope);
    // Bounds picked in local wall-clock time (UTC+2 in June), converted once.
    const uint64_t from = *LocalPickerTimeToUtc(zt::test::systemTime(2023, 6, 1, 10, 0));
    const uint64_t to = *LocalPickerTimeToUtc(zt::test::systemTime(2023, 6, 1, 11, 0));
    // Mode 1 keeps dates within the bounds. Mode -1 rejects them, as the "date inverted" case
    // shows with 08:30 UTC.
    const auto dateFilter = [from, to](int8_t mode) {
        return [=](ScanParams& p) {
            p.FilterFileDateMode = mode;
            p.FilterFileDateMin = from;
            p.FilterFileDateMax = to;
        };
    };
    // Both bounds count as inside: 100 is kept with mode 1, and 10 is rejected with mode -1.
    const auto sizeFilter = [](int8_t mode) {
        return [=](ScanParams& p) {
            p.FilterFileSizeMode = mode;
            p.FilterFileSizeMin = 10;
            p.FilterFileSizeMax = 100;
        };
    };
    // Patterns may be split by '|' or by a newline. Matching ignores case in both directions, as
    // "Holiday.jpg" against "*.JPG" and "photo1.PNG" against "photo?.png" show.
    const auto nameFilter = [](int8_t mode, const char* patterns) {
        return [=](ScanParams& p) {
            p.FilterFileNameMode = mode;
            p.FilterFileName = QString::fromUtf8(patterns);
        };
    };
    // Path matching ignores case ("/data/Keep1" matches "keep*"). '*' stops at a separator, '**'
    // does not, and a backslash makes a bracket literal.
    const auto pathFilter = [](int8_t mode, const char* patterns) {
        return [=](ScanParams& p) {
            p.FilterPathMode = mode;
            p.FilterPath = QString::fromUtf8(patterns);
        };
    };
    const auto none = [](ScanParams&) {};
    const QString data = QStringLiteral("/data");
    // The cases are independent because each one runs on reset params and empty items. The device
    // cases reject a file of unknown size even with no slow-size limit set. The ".nomedia"
    // extension is kept here, since identical-files mode ignores a media-only exclusion.
    const FilterCase cases[] = {
        {"system place", none, QStringLiteral("/usr/share/doc"), Entry("a.txt", 5), false, "", {}},
        {"system place allowed", [](ScanParams& p) { p.ScanSystemFolders = true; }, QStringLiteral("/usr/share/doc"),
         Entry("a.txt", 5), false, nullptr, {}},
        {"size below", sizeFilter(1), data, Entry("a.bin", 5), false, "Rejected file: bad size!",
         "Filename=/data/a.bin FileSize=5"},
        {"size within", sizeFilter(1), data, Entry("a.bin", 100), false, nullptr, {}},
        {"size unknown", sizeFilter(1), data, Entry("a.bin", kUnknownSize), false, nullptr, {}},
        {"size inverted, bound included", sizeFilter(-1), data, Entry("a.bin", 10), false,
         "Rejected file: bad size!", "Filename=/data/a.bin FileSize=10"},
        // 10:00:59 local is 08:00:59 UTC: the same minute as the lower bound.
        {"date in the bound's minute", dateFilter(1), data,
         Entry("a.bin", 5, 0, zt::test::fileTime(2023, 6, 1, 8, 0, 59)), false, nullptr, {}},
        {"date a second before", dateFilter(1), data, Entry("a.bin", 5, 0, zt::test::fileTime(2023, 6, 1, 7, 59, 59)),
         false, "Rejected file: bad date!", "Filename=/data/a.bin"},
        // 10:30 UTC is 12:30 local, after the upper bound of 11:00 local,
        // although its UTC numbers lie within the local ones.
        {"date compared in UTC", dateFilter(1), data, Entry("a.bin", 5, 0, zt::test::fileTime(2023, 6, 1, 10, 30)),
         false, "Rejected file: bad date!", "Filename=/data/a.bin"},
        {"date inverted", dateFilter(-1), data, Entry("a.bin", 5, 0, zt::test::fileTime(2023, 6, 1, 8, 30)), false,
         "Rejected file: bad date!", "Filename=/data/a.bin"},
        {"name in capitals matches", nameFilter(1, "*.JPG|photo?.png"), data, Entry("Holiday.jpg", 5), false, nullptr,
         {}},
        {"name matches none", nameFilter(1, "*.JPG|photo?.png"), data, Entry("b.txt", 5), false,
         "Rejected file: bad filename!", "Filename=/data/b.txt"},
        {"name excluded", nameFilter(-1, "*.jpg\nphoto?.png"), data, Entry("photo1.PNG", 5), false,
         "Rejected file: bad filename!", "Filename=/data/photo1.PNG"},
        {"path kept", pathFilter(1, "/data/keep*"), QStringLiteral("/data/Keep1"), Entry("a.bin", 5), false, nullptr,
         {}},
        {"path star stops at a separator", pathFilter(1, "/data/keep*"), QStringLiteral("/data/keep/sub"),
         Entry("a.bin", 5), false, "Rejected file: bad path!", "Filename=/data/keep/sub/a.bin"},
        {"path escape makes brackets literal", pathFilter(1, "/data/\\[x\\]"), QStringLiteral("/data/[x]"),
         Entry("a.bin", 5), false, nullptr, {}},
        {"path excluded", pathFilter(-1, "/data/**"), QStringLiteral("/data/a/b"), Entry("a.bin", 5), false,
         "Rejected file: bad path!", "Filename=/data/a/b/a.bin"},
        {"device file too big", [](ScanParams& p) { p.FilterFileSizeSlowMax = 100; }, QStringLiteral("#Phone/DCIM"),
         Entry("a.jpg", 200), true, "Rejected file: rejected file size for WPD!",
         "Filename=#Phone/DCIM/a.jpg FileSize=200"},
        {"device file of unknown size", none, QStringLiteral("#Phone/DCIM"), Entry("a.jpg", kUnknownSize), true,
         "Rejected file: rejected file size for WPD!", "Filename=#Phone/DCIM/a.jpg FileSize=18446744073709551615"},
        {"hidden", none, data, Entry(".secret", 5, platform::kAttrHidden), false, "Rejected file: hidden!",
         "Filename=/data/.secret"},
        {"hidden allowed", [](ScanParams& p) { p.ScanHiddenFiles = true; }, data,
         Entry(".secret", 5, platform::kAttrHidden), false, nullptr, {}},
        {"crash list", none, data, Entry("crashed.avi", 5), false, "Rejected file: blacklisted!",
         "Filename=/data/crashed.avi"},
        {"crash list allowed", [](ScanParams& p) { p.ProcessExcludedFiles = true; }, data, Entry("crashed.avi", 5),
         false, nullptr, {}},
        {"file kind excluded", none, data, Entry("a.nofiles", 5), false, "Rejected file: Excluded from IdCard!",
         "Filename=/data/a.nofiles"},
        {"file kind excluded only from media", none, data, Entry("a.nomedia", 5), false, nullptr, {}},
    };

    // The crash list lives in the fixture's store and holds one full path, so only
    // /data/crashed.avi matches it.
    TCrashFiles crashFiles(QStringLiteral("Software\\Zentrovo"), *store);
    crashFiles.AddCrashFile(QStringLiteral("/data/crashed.avi"));
    // idScan.Crash points at a local, which stays alive for the whole loop that uses it.
    idScan.Crash = &crashFiles;
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Only pool 0 takes files in identical-files mode, so freeing it empties all that a case
        // can fill.
        idScan.Pools[0]->Devices[0]->Free();
        // Params go back to their defaults so that no case inherits another's filter settings.
        idScan.Param = ScanParams();
        c.setParams(idScan.Param);
        const qsizetype before = Records().size();
        // Built on every pass but passed only for device cases; its folder "#Phone/DCIM" plus
        // "a.jpg" matches the path the cases give.
        const TWpdObjectInfo object{QStringLiteral("#Phone"), QStringLiteral("o1"), QStringLiteral("/DCIM/a.jpg")};
        TPrepareGroupPoolFilter& chain = Filter();
        chain.ProcessFile(c.folder, c.entry, c.wpd ? &object : nullptr, 0, false);

        const QStringList written = Records().mid(before);
        // A kept file appears once in pool 0, counts as found and kept, and writes no record.
        if (c.rejection == nullptr) {
            EXPECT_EQ(ItemCount(0), 1u);
            EXPECT_EQ(chain.FilesFound, 1u);
            EXPECT_EQ(chain.FilesKept, 1u);
            EXPECT_TRUE(written.isEmpty()) << written.join(u'\n').toStdString();
            continue;
        }
        // A rejection in this chain happens before the file is counted as found, so FilesFound
        // stays 0, unlike a media kind switched off.
        EXPECT_EQ(ItemCount(0), 0u);
        EXPECT_EQ(chain.FilesFound, 0u);
        // An empty rejection string means a rejection with no record, as for a system folder.
        if (*c.rejection == '\0') {
            EXPECT_TRUE(written.isEmpty()) << written.join(u'\n').toStdString();
        } else {
            // Exactly one record is written, made of the "ProcessFile: " prefix and the
            // description.
            EXPECT_EQ(written, QStringList{QStringLiteral("ProcessFile: ") + QString::fromUtf8(c.rejection)});
            EXPECT_TRUE(Logged(QString::fromUtf8(c.rejection), c.dump)) << logText().right(400).toStdString();
        }
    }
}

// The last step: which pool a file goes to by its kind and size, and what
// counts as found or kept.
struct RouteCase {
    const char* label;
    bool images, videos, audios;
    QString name;
    uint64_t size;
    // Pools 1, 2 and 3 take images, videos and audio under MediaSearch; -1 means the file lands
    // nowhere.
    int32_t pool; // -1: none
    // The expected FilesFound. It can be 1 with no pool when the file's kind is simply not
    // searched.
    uint32_t found;
    const char* rejection;
    QString dump;
};

TEST_F(PrepareGroupPoolFilterTest, MediaSearchRoutesByKindAndSizeLimits)
{
    // The dumps show the limits: images need at least 128 bytes and at most 100000000; videos and
    // audio need at least 10240. A video of exactly 10240 bytes is kept, so the lower bound is
    // inclusive. An empty file is dropped without a record and is not counted as found. A kind
    // that is switched off, or a file of no media kind, counts as found but is not kept.
    const RouteCase cases[] = {
        {"image", true, false, false, "a.jpg", 5000, 1, 1, nullptr, {}},
        {"image of unknown size", true, false, false, "a.jpg", kUnknownSize, 1, 1, nullptr, {}},
        {"image too small", true, false, false, "a.jpg", 100, -1, 0, "Rejected file: file size too small!",
         "Filename=/m/a.jpg  Filesize=100 bytes.  Threshold=128 bytes."},
        {"image too big", true, false, false, "a.jpg", 100000001, -1, 0, "Rejected file: size too big!",
         "Filename=/m/a.jpg  Filesize=100000001 bytes.  Threshold=100000000 bytes."},
        {"video", false, true, false, "a.mp4", 10240, 2, 1, nullptr, {}},
        {"video too small", false, true, false, "a.mp4", 10239, -1, 0, "Rejected file: size too small!",
         "Filename=/m/a.mp4  Filesize=10239 bytes.  Threshold=10240 bytes."},
        {"audio", false, false, true, "a.mp3", 20000, 3, 1, nullptr, {}},
        {"audio too small", false, false, true, "a.mp3", 5000, -1, 0, "Rejected file: size too small!",
         "Filename=/m/a.mp3  Filesize=5000 bytes.  Threshold=10240 bytes."},
        {"empty file dropped unseen", true, false, false, "a.jpg", 0, -1, 0, "", {}},
        {"kind switched off counts as found", false, true, false, "a.jpg", 5000, -1, 1, "", {}},
        {"no media kind counts as found", true, true, true, "a.txt", 5000, -1, 1, "", {}},
        {"kind excluded from media", true, false, false, "a.nomedia", 5000, -1, 0,
         "Rejected file: Excluded from IdCard!", "Filename=/m/a.nomedia"},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Routing can fill any pool, so every pool's device 0 is emptied before each case.
        for (auto& pool : idScan.Pools)
            pool->Devices[0]->Free();
        MediaSearch(c.images, c.videos, c.audios);
        const qsizetype before = Records().size();
        TPrepareGroupPoolFilter& chain = Filter();
        chain.ProcessFile(QStringLiteral("/m"), Entry(c.name, c.size), nullptr, 0, false);

        // All four pools are checked, so pool 0 must stay empty in media mode.
        for (int32_t pool = 0; pool < 4; ++pool)
            EXPECT_EQ(ItemCount(pool), pool == c.pool ? 1u : 0u) << "pool " << pool;
        EXPECT_EQ(chain.FilesFound, c.found);
        EXPECT_EQ(chain.FilesKept, c.pool >= 0 ? 1u : 0u);
        const QStringList written = Records().mid(before);
        // Here both null and "" mean that no record is written.
        if (c.rejection == nullptr || *c.rejection == '\0') {
            EXPECT_TRUE(written.isEmpty()) << written.join(u'\n').toStdString();
        } else {
            EXPECT_EQ(written, QStringList{QStringLiteral("ProcessFile: ") + QString::fromUtf8(c.rejection)});
            EXPECT_TRUE(Logged(QString::fromUtf8(c.rejection), c.dump)) << logText().right(400).toStdString();
        }
    }
}

// In identical-files mode every kind, including a name with no extension and a zero-size file,
// goes to pool 0 in call order, where a media search would drop the empty file.
TEST_F(PrepareGroupPoolFilterTest, IdenticalSearchTakesEveryKindAndSize)
{
    TPrepareGroupPoolFilter& chain = Filter();
    for (const char* name : {"a.jpg", "b.mp4", "c.txt", "d"})
        chain.ProcessFile(QStringLiteral("/m"), Entry(QString::fromUtf8(name), 0), nullptr, 0, false);
    EXPECT_EQ(ItemPaths(*idScan.Pools[0]),
              (QStringList{QStringLiteral("/m/a.jpg"), QStringLiteral("/m/b.mp4"), QStringLiteral("/m/c.txt"),
                           QStringLiteral("/m/d")}));
    EXPECT_EQ(chain.FilesFound, 4u);
    EXPECT_EQ(chain.FilesKept, 4u);
}

// A path on the search list is skipped when met while walking (last argument false) and taken when
// passed from the list (true), which marks the item bFromSearchList. "Listed.bin" differs only in
// case, so it is an ordinary file.
TEST_F(PrepareGroupPoolFilterTest, ListedFileIsProcessedFromItsListOnly)
{
    idScan.Param.SearchFilesMode = true;
    idScan.Search = {QStringLiteral("/z/last.bin"), QStringLiteral("/data/listed.bin")};
    TPrepareGroupPoolFilter& chain = Filter();
    chain.ProcessFile(QStringLiteral("/data"), Entry("listed.bin", 5), nullptr, 0, false);
    EXPECT_EQ(ItemCount(0), 0u);
    // Lists compare with case: another file.
    chain.ProcessFile(QStringLiteral("/data"), Entry("Listed.bin", 5), nullptr, 0, false);
    chain.ProcessFile(QStringLiteral("/data"), Entry("listed.bin", 5), nullptr, 0, true);
    ASSERT_EQ(ItemCount(0), 2u);
    EXPECT_FALSE(idScan.Pools[0]->Devices[0]->Items[0]->bFromSearchList);
    EXPECT_TRUE(idScan.Pools[0]->Devices[0]->Items[1]->bFromSearchList);
}

// The item's WpdRef carries the device name, object id and object path of the object passed with
// the file.
TEST_F(PrepareGroupPoolFilterTest, DeviceObjectKeepsItsReference)
{
    const TWpdObjectInfo object{QStringLiteral("#Phone"), QStringLiteral("o42"), QStringLiteral("/DCIM/a.jpg")};
    Filter().ProcessFile(QStringLiteral("#Phone/DCIM"), Entry("a.jpg", 50), &object, 0, false);
    const TScanItem& item = OnlyItem(0);
    ASSERT_NE(item.WpdRef(), nullptr);
    EXPECT_EQ(item.WpdRef()->DeviceName, QStringLiteral("#Phone"));
    EXPECT_EQ(item.WpdRef()->ObjectId, QStringLiteral("o42"));
    EXPECT_EQ(item.WpdRef()->ObjectPath, QStringLiteral("/DCIM/a.jpg"));
}

TEST_F(PrepareGroupPoolFilterTest, FileThatNoPoolTakesIsLoggedAndNotCounted)
{
    // Device index 7 has no work list, so a file that passes every filter has nowhere to go. It is
    // not counted as kept, and the log names the index.
    TPrepareGroupPoolFilter& chain = Filter(7); // no work list has this index
    chain.ProcessFile(QStringLiteral("/m"), Entry("a.bin", 5), nullptr, 0, false);
    EXPECT_EQ(chain.FilesKept, 0u);
    EXPECT_TRUE(logText().contains(QStringLiteral("DeviceIndex=7")));
}

// Links lead to their target: its size and identity, the link's own path.
class PrepareGroupPoolLinkTest : public PrepareGroupPoolFilterTest {
protected:
    // Builds an entry from the facts read on disk, named by the text after the last slash. The
    // expectation requires the read to return 0.
    TFileEntry EntryOf(const QString& path)
    {
        platform::FileFacts facts;
        EXPECT_EQ(platform::readFileFacts(path, facts, false), 0u);
        return FileEntryFromFacts(facts, path.mid(path.lastIndexOf(u'/') + 1));
    }

    QString dir() const { return home.path() + QStringLiteral("/links"); }
};

// The target holds 300 bytes and gets a write time in 2001, so its time surely differs from that
// of the link created now. The link points at "target.bin" by a relative name.
TEST_F(PrepareGroupPoolLinkTest, LinkTakesItsTargetsSizeAndIdentity)
{
    zt::test::makeFile(dir() + QStringLiteral("/target.bin"), QByteArray(300, 'x'));
    QFile old(dir() + QStringLiteral("/target.bin"));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(12, 0), Qt::UTC),
                                QFileDevice::FileModificationTime));
    old.close();
    zt::test::makeLink(QStringLiteral("target.bin"), dir() + QStringLiteral("/link.bin"));
    // Both entries go through the same filter, so the link is item 0 and the target is item 1.
    Filter().ProcessFile(dir(), EntryOf(dir() + QStringLiteral("/link.bin")), nullptr, 0, false);
    filter->ProcessFile(dir(), EntryOf(dir() + QStringLiteral("/target.bin")), nullptr, 0, false);

    ASSERT_EQ(ItemCount(0), 2u);
    const TScanItem& link = *idScan.Pools[0]->Devices[0]->Items[0];
    const TScanItem& target = *idScan.Pools[0]->Devices[0]->Items[1];
    ASSERT_NE(link.Link(), nullptr);
    EXPECT_EQ(link.Link()->TargetSize, 300u);
    EXPECT_EQ(link.Link()->TargetPath, dir() + QStringLiteral("/target.bin"));
    // The link's own size is 0; only its content size and content time are the target's.
    EXPECT_EQ(link.Size, 0u);
    // The content's size and time are the target's: the cache row holds them.
    EXPECT_EQ(link.ContentSize(), 300u);
    EXPECT_EQ(link.ContentLastWrite(), target.LastWrite);
    EXPECT_NE(link.LastWrite, target.LastWrite);
    EXPECT_EQ(target.Link(), nullptr);
    // One file reached by two paths: never a pair.
    EXPECT_TRUE(link.Identity().IsSameFile(target.Identity()));
    EXPECT_FALSE(link.Identity().IsHardLink());
}

// Two names of one inode are kept as two items. IsHardLink is true, yet IsSameFile is false, so
// unlike a symbolic link the two can be paired.
TEST_F(PrepareGroupPoolLinkTest, HardLinksAreFilesOfTheirOwn)
{
    zt::test::makeFile(dir() + QStringLiteral("/one.bin"), "data");
    ASSERT_EQ(::link(QFile::encodeName(dir() + QStringLiteral("/one.bin")).constData(),
                     QFile::encodeName(dir() + QStringLiteral("/two.bin")).constData()),
              0);
    TPrepareGroupPoolFilter& chain = Filter();
    chain.ProcessFile(dir(), EntryOf(dir() + QStringLiteral("/one.bin")), nullptr, 0, false);
    chain.ProcessFile(dir(), EntryOf(dir() + QStringLiteral("/two.bin")), nullptr, 0, false);
    ASSERT_EQ(ItemCount(0), 2u);
    const TFileIdentity& one = idScan.Pools[0]->Devices[0]->Items[0]->Identity();
    const TFileIdentity& two = idScan.Pools[0]->Devices[0]->Items[1]->Identity();
    EXPECT_EQ(one.Inode, two.Inode);
    EXPECT_TRUE(one.IsHardLink());
    EXPECT_FALSE(one.IsSameFile(two));
}

// Covers a link to a missing target, a link to itself, a link to a fifo and the fifo itself. None
// of them is kept or counted as found.
TEST_F(PrepareGroupPoolLinkTest, LinkWithoutRegularTargetIsDropped)
{
    zt::test::makeFolder(dir());
    zt::test::makeLink(QStringLiteral("missing.bin"), dir() + QStringLiteral("/dangling.bin"));
    zt::test::makeLink(QStringLiteral("loop.bin"), dir() + QStringLiteral("/loop.bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir() + QStringLiteral("/pipe")).constData(), 0600), 0);
    zt::test::makeLink(QStringLiteral("pipe"), dir() + QStringLiteral("/pipe.link"));

    TPrepareGroupPoolFilter& chain = Filter();
    for (const char* name : {"dangling.bin", "loop.bin", "pipe.link", "pipe"})
        chain.ProcessFile(dir(), EntryOf(dir() + u'/' + QString::fromUtf8(name)), nullptr, 0, false);

    EXPECT_EQ(ItemCount(0), 0u);
    EXPECT_EQ(chain.FilesFound, 0u);
    const QString text = logText();
    // The missing target and the self-loop each log a failed analysis with its own error code.
    EXPECT_TRUE(text.contains(QStringLiteral("Desc: Symbolic link target analysis failed!\r\nGetLastError()=0x2: ")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("Desc: Symbolic link target analysis failed!\r\nGetLastError()=0x781: ")));
    // A rejected link's dump names its target after the link path; the fifo reached directly has
    // no Target part.
    EXPECT_TRUE(Logged(QStringLiteral("Rejected file: not a regular file!"),
                       QStringLiteral("Filename=") + dir() + QStringLiteral("/pipe.link Target=") + dir()
                           + QStringLiteral("/pipe")));
    EXPECT_TRUE(Logged(QStringLiteral("Rejected file: not a regular file!"),
                       QStringLiteral("Filename=") + dir() + QStringLiteral("/pipe")));
}

// Archives are listed like folders when asked.
class PrepareGroupPoolArchiveTest : public PrepareGroupPoolFilterTest {
protected:
    // a.zip lists two dated entries (one in a subfolder), one of unknown size, one of exactly 1000
    // bytes and a nested archive. b.rar is a read-only class with one entry.
    void SetUp() override
    {
        PrepareGroupPoolFilterTest::SetUp();
        lister.Entries[QStringLiteral("/d/a.zip")] = {
            {zt::test::fileTime(2020, 1, 2), 10, {}, QStringLiteral("top.txt")},
            {zt::test::fileTime(2020, 1, 2), 20, QStringLiteral("sub/deep"), QStringLiteral("inner.txt")},
            {0, kUnknownSize, {}, QStringLiteral("unknown.txt")},
            {0, 1000, {}, QStringLiteral("too-big.txt")}, // exactly ArchivesFileSizeMax
            {0, 30, {}, QStringLiteral("nested.zip")},
        };
        lister.Entries[QStringLiteral("/d/b.rar")] = {{0, 5, {}, QStringLiteral("r.txt")}};
        // Whole archives up to 500 bytes are listed; the 500-byte case is listed and the 501-byte
        // case is not. An entry of exactly ArchivesFileSizeMax (1000) is not kept, while an entry
        // of unknown size is.
        idScan.Param.ScanArchives = true;
        idScan.Param.ArchivesSizeMax = 500;
        idScan.Param.ArchivesFileSizeMax = 1000;
    }

    TableArchiveLister lister;
    // Declared after lister, so it is destroyed first and the installed lister never outlives the
    // table it points at.
    ScopedArchiveLister installed{&lister};
};

// Listed like a folder, a.zip gives three items: the 1000-byte entry and the nested archive are
// dropped, and the archive itself is not kept.
TEST_F(PrepareGroupPoolArchiveTest, ArchiveLikeFolderGivesItsEntriesInPlaceOfItself)
{
    idScan.Param.ArchivesLikeFolder = true;
    Filter().ProcessFile(QStringLiteral("/d"), Entry("a.zip", 400), nullptr, 0, false);
    EXPECT_EQ(ItemPaths(*idScan.Pools[0]),
              (QStringList{QStringLiteral("/d/a.zip/sub/deep/inner.txt"), QStringLiteral("/d/a.zip/top.txt"),
                           QStringLiteral("/d/a.zip/unknown.txt")}));
    // An archive inside the archive is no file the tool can open: it is not
    // listed, and like any archive it is not kept itself.
    EXPECT_EQ(lister.Listed, QStringList{QStringLiteral("/d/a.zip")});
    for (const auto& item : idScan.Pools[0]->Devices[0]->Items) {
        ASSERT_NE(item->ArchiveRef(), nullptr);
        // "/d/a.zip" is 8 characters long, so each entry's inner path starts at index 8 of its
        // item path.
        EXPECT_EQ(item->ArchiveRef()->PathLength, QStringLiteral("/d/a.zip").size());
        EXPECT_EQ(item->ArchiveRef()->Kind, 1);
    }
}

// Without like-folder, a listed archive is also kept itself. Too big to list, it is kept only when
// like-folder is off. A read-only class is listed only with ScanArchivesUnalterable set.
TEST_F(PrepareGroupPoolArchiveTest, ArchiveRulesByClassSizeAndSwitches)
{
    struct Case {
        const char* label;
        bool likeFolder;
        bool unalterable;
        const char* name;
        uint64_t size;
        bool listed;
        bool keptItself;
    } const cases[] = {
        {"listed and kept", false, false, "a.zip", 400, true, true},
        {"at the size limit", true, false, "a.zip", 500, true, false},
        {"too big to list, like a folder", true, false, "a.zip", 501, false, false},
        {"too big to list", false, false, "a.zip", 501, false, true},
        {"read-only class without its switch", true, false, "b.rar", 100, false, true},
        {"read-only class with its switch", true, true, "b.rar", 100, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Items and the lister's record are both reset so that each case sees only its own
        // listing.
        idScan.Pools[0]->Devices[0]->Free();
        lister.Listed.clear();
        idScan.Param.ArchivesLikeFolder = c.likeFolder;
        idScan.Param.ScanArchivesUnalterable = c.unalterable;
        Filter().ProcessFile(QStringLiteral("/d"), Entry(QString::fromUtf8(c.name), c.size), nullptr, 0, false);
        EXPECT_EQ(!lister.Listed.isEmpty(), c.listed);
        EXPECT_EQ(ItemPaths(*idScan.Pools[0]).contains(QStringLiteral("/d/") + QString::fromUtf8(c.name)),
                  c.keptItself);
    }
}

TEST_F(PrepareGroupPoolArchiveTest, ArchivesAreFilesWhenNotScanned)
{
    // With archive scanning off, like-folder has no effect: the archive is an ordinary file and is
    // never listed.
    idScan.Param.ScanArchives = false;
    idScan.Param.ArchivesLikeFolder = true;
    Filter().ProcessFile(QStringLiteral("/d"), Entry("a.zip", 400), nullptr, 0, false);
    EXPECT_TRUE(lister.Listed.isEmpty());
    EXPECT_EQ(ItemPaths(*idScan.Pools[0]), QStringList{QStringLiteral("/d/a.zip")});
}

} // namespace
