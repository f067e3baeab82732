// A video's fingerprint and information against the real cache: decoded
// once from clips that ffmpeg makes, stored as frame rows in window and time
// order, read back or copied from a twin without decoding, nothing stored
// for a Stop, and damaged files marked without a row left held.

#include "similarity/ScanFileVideo.h"

#include "similarity/ScanFileVideoClipFixture.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecTestSupport.h"
#include "engine/ScanParams.h"
#include "filekinds/IdCardsCodecCards.h"
#include "foundation/Crashfiles.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemCacheTestSupport.h"
#include "platform/Registry.h"
#include "settings/ProgramKey.h"
#include "settings/Settings.h"
#include "similarity/ScanFileVideoWork.h"
#include "similarity/Videohash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <climits>
#include <memory>
#include <set>
#include <vector>

using avcodectest::MediaFixture;
using avcodectest::ProbeValue;
using avcodectest::RunTool;
using avcodectest::ToolRun;

namespace {

// RecopyVideo limit restored by every SetUp. With it, the Stop test expects no exception, because
// the stop lands in the content hashing before any decoding.
constexpr int32_t kRecopyDefault = 20971520;

// Lists the value names under the Crash\ProcessingFiles key, or nothing when the key cannot be
// opened. The tests expect it to hold the item's log text during decoding and to be empty
// afterwards.
QStringList ProcessingFiles()
{
    Registry registry(Registry::Access::Read);
    if (!registry.openKey(ProgramSubKey(QStringLiteral("Crash\\ProcessingFiles")), false))
        return {};
    return registry.getValueNames();
}

// The real hasher, noting at its first frame which files were registered as
// in work.
class WatchingHasher : public TVideoHash {
public:
    QStringList InWorkAtFirstFrame;
    bool Seen = false;

    void SetItem(TScanItem* item, uint32_t durationMs) override { real_.SetItem(item, durationMs); }

    void ComputeFrameHash(const uint8_t* bmp, size_t size, int32_t rotation, TFrameCheck* check, bool bCheckDark,
                          bool bHash) override
    {
        // Captured only at the first frame, so later frames cannot overwrite what was in work when
        // decoding began.
        if (!Seen)
            InWorkAtFirstFrame = ProcessingFiles();
        Seen = true;
        real_.ComputeFrameHash(bmp, size, rotation, check, bCheckDark, bHash);
    }

private:
    TVideoHasher real_;
};

class ScanFileVideoTest : public VideoClipFixture {
protected:
    void SetUp() override
    {
        VideoClipFixture::SetUp();
        // Reset in every test because several tests change the reuse limit.
        Settings.RecopyVideo = kRecopyDefault;
        auto hasher = std::make_unique<WatchingHasher>();
        watching = hasher.get();
        work->Avcodec->VideoHash = std::move(hasher);
        // A worker that cannot decode: whatever it finds was not decoded.
        blind = std::make_unique<TScanFileVideoWork>(params, &stop, crash.get());
    }

    void TearDown() override
    {
        blind.reset();
        VideoClipFixture::TearDown();
    }

    // 6 s of a moving picture stored 160 x 96 and shown turned a quarter
    // clockwise (the tag counts the other way), a key frame each second,
    // with stereo sound.
    static QString Moving()
    {
        const QString upright = Clip(
            QStringLiteral("upright.mp4"),
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc2=size=160x96:rate=10:duration=6"), QStringLiteral("-f"), QStringLiteral("lavfi"),
             QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=22050:duration=6"),
             QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
             QStringLiteral("-g"), QStringLiteral("10"), QStringLiteral("-c:a"), QStringLiteral("aac"),
             QStringLiteral("-shortest")});
        // The streams are copied unchanged, so the result differs from upright.mp4 only by its
        // rotate=270 tag.
        return Clip(QStringLiteral("moving.mp4"), {QStringLiteral("-i"), upright, QStringLiteral("-c"),
                                                   QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
                                                   QStringLiteral("rotate=270")});
    }

    static QString WriteFile(const QString& name, const QByteArray& content)
    {
        const QString path = clips->path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Gives the item an empty fingerprint for RetrieveData to fill.
    std::unique_ptr<TScanItem> Video(const QString& path)
    {
        const QFileInfo file(path);
        auto item = Make(file.absolutePath(), file.fileName(), uint64_t(file.size()));
        item->CreateSubHash();
        return item;
    }

    // The exception's message, empty when none.
    static QString Failure(TScanFileVideoWork& worker, TScanItem& item)
    {
        try {
            ScanFileVideo::RetrieveData(worker, item);
        } catch (const ExceptionEx& e) {
            return e.Message;
        }
        return {};
    }

    std::vector<CacheVideoFrame> Rows(const TScanItem& item)
    {
        // INT32_MAX acts as no limit, so every frame row of the item's file number is returned.
        return ReadVideoFrames(cache->Tables(), item.RowImage.FileNumber(), INT32_MAX);
    }

    // The fingerprint as the rows store it: window 0, then window 1, each in
    // ascending time.
    static std::vector<CacheVideoFrame> AsRows(const TScanItem& item)
    {
        std::vector<CacheVideoFrame> rows;
        const TVideoSubHash* fingerprint = item.VideoSubHash();
        if (fingerprint == nullptr)
            return rows;
        // Any non-zero First or Second becomes true, matching the flags as the rows store them.
        for (uint8_t window = 0; window < 2; ++window)
            for (const auto& [time, entry] : fingerprint->FrameMaps[window])
                rows.push_back({window, entry.First != 0, entry.Second != 0, uint32_t(time), entry.Hash});
        return rows;
    }

    std::unique_ptr<TScanFileVideoWork> blind;
    WatchingHasher* watching = nullptr;
};

TEST_F(ScanFileVideoTest, FirstPassStoresTheFingerprintAndInformationLaterPassesDecodeNothing)
{
    const QString path = Moving();
    const auto item = Video(path);
    ScanFileVideo::RetrieveData(*work, *item);
    ASSERT_NE(item->RowId, 0u);
    EXPECT_FALSE(HeldByAnyone(item->RowId));
    // During decoding, exactly this item's log text was registered as in work, and the list is
    // cleared once RetrieveData returns.
    EXPECT_EQ(watching->InWorkAtFirstFrame, QStringList{item->GetLogText(1)});
    EXPECT_TRUE(ProcessingFiles().isEmpty());

    const std::vector<CacheVideoFrame> rows = Rows(*item);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows, AsRows(*item));
    bool keyFrame = false;
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(rows[i - 1].Timestamp, rows[i].Timestamp) << i;
    for (const CacheVideoFrame& row : rows) {
        EXPECT_EQ(row.Window, 0) << "a 6 s clip has one window";
        EXPECT_EQ(FrameHashStatus(row.Hash), 1) << row.Timestamp;
        keyFrame = keyFrame || row.FirstFlag;
    }
    EXPECT_TRUE(keyFrame);

    const ToolRun probe = RunTool(QStringLiteral("ffprobe"),
                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                   QStringLiteral("v:0"), QStringLiteral("-show_streams"), path});
    const ToolRun sound = RunTool(QStringLiteral("ffprobe"),
                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                   QStringLiteral("a:0"), QStringLiteral("-show_streams"), path});
    const DBLiteFileRecord stored = Stored(item->RowId);
    for (const DBLiteFileRecord* record : {static_cast<const DBLiteFileRecord*>(&item->RowImage), &stored}) {
        EXPECT_NEAR(double(record->Get(kTfDurationMs)),
                    ProbeValue(probe.out, QStringLiteral("duration")).toDouble() * 1000.0, 1.0);
        EXPECT_EQ(record->Get(kTfRate), 10000u);
        // Stored 160 x 96, shown upright after a quarter turn.
        EXPECT_EQ(ProbeValue(probe.out, QStringLiteral("width")), QStringLiteral("160"));
        EXPECT_EQ(record->Get(kTfWidth), 96u);
        EXPECT_EQ(record->Get(kTfHeight), 160u);
        EXPECT_EQ(record->Get(kTfOrientation), 8u);
        EXPECT_EQ(record->Get(kTfCodecId), uint64_t(AV_CODEC_ID_H264));
        // The bit rate and channel count come from separate ffprobe runs on the video and audio
        // streams. They are filled here by the fingerprint pass, while the information-only pass
        // leaves them at 0.
        EXPECT_EQ(record->Get(kTfBitRate), ProbeValue(probe.out, QStringLiteral("bit_rate")).toULongLong());
        EXPECT_EQ(record->Get(kTfBitsOrChannels), ProbeValue(sound.out, QStringLiteral("channels")).toULongLong());
        EXPECT_EQ(record->Get(kTfHasInfo), 1u);
        EXPECT_EQ(record->Get(kTfSubHashCount), rows.size());
        EXPECT_EQ(record->Get(kTfProcessState), 0u);
    }

    // A known fingerprint is read without the row: held here, it would
    // block for ever otherwise.
    item->FreeSubHash();
    item->CreateSubHash();
    LockRow(cache->Tables()[CacheTable::TF], item->RowId, 0);
    ScanFileVideo::RetrieveData(*blind, *item);
    UnlockRow(cache->Tables()[CacheTable::TF], item->RowId);
    EXPECT_EQ(AsRows(*item), rows);

    // The same file found again in a later scan reads its row.
    const auto again = Video(path);
    ScanFileVideo::RetrieveData(*blind, *again);
    EXPECT_EQ(again->RowId, item->RowId);
    EXPECT_EQ(AsRows(*again), rows);
    EXPECT_FALSE(HeldByAnyone(item->RowId));
}

TEST_F(ScanFileVideoTest, ATwinBelowTheReuseLimitIsCopiedWithoutDecoding)
{
    const QString original = Moving();
    const auto first = Video(original);
    ScanFileVideo::RetrieveData(*work, *first);
    const std::vector<CacheVideoFrame> rows = Rows(*first);
    ASSERT_FALSE(rows.empty());
    // For a file of size S, a limit of S still decodes and S+1 copies, so a twin is copied only
    // when it is strictly smaller than RecopyVideo; a limit of 0 turns copying off.
    const int32_t size = int32_t(QFileInfo(original).size());

    struct Case {
        const char* name;
        int32_t limit;
        bool copied;
    };
    for (const Case& c : {Case{"reuse off", 0, false}, Case{"at the limit", size, false},
                          Case{"below the limit", size + 1, true}}) {
        SCOPED_TRACE(c.name);
        Settings.RecopyVideo = c.limit;
        // A separate folder for each case makes every twin a new path with a new row, rather than
        // a file found again.
        const QString folder = clips->path() + QStringLiteral("/twin-") + QString::number(c.limit);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/copy.mp4");
        QFile::copy(original, path);
        const auto twin = Video(path);
        // The blind worker cannot decode, so "Cannot process this file" means the twin was not
        // copied and needed decoding.
        const QString failure = Failure(*blind, *twin);
        ASSERT_NE(twin->RowId, 0u);
        EXPECT_FALSE(HeldByAnyone(twin->RowId));
        if (c.copied) {
            EXPECT_EQ(failure, QString());
            // A copied twin gets its own file number, and the same frame rows are written again
            // under it.
            EXPECT_NE(twin->RowImage.FileNumber(), first->RowImage.FileNumber());
            EXPECT_EQ(Rows(*twin), rows) << "under its own number";
            EXPECT_EQ(AsRows(*twin), rows);
            const DBLiteFileRecord stored = Stored(twin->RowId);
            for (const TfField field : kVideoFingerprintFields)
                EXPECT_EQ(stored.Get(field), first->RowImage.Get(field)) << field;
            EXPECT_EQ(stored.Get(kTfHasInfo), 1u);
        } else {
            EXPECT_EQ(failure, QStringLiteral("Cannot process this file")) << "it had to be decoded";
            EXPECT_TRUE(Rows(*twin).empty());
        }
    }
}

TEST_F(ScanFileVideoTest, AStopStoresNothing)
{
    stop = true;
    for (const int32_t limit : {0, kRecopyDefault}) {
        SCOPED_TRACE(limit);
        Settings.RecopyVideo = limit;
        const auto item = Video(Moving());
        const QString failure = Failure(*work, *item);
        // Stopped in the decoding, or before it, in the content hashing.
        EXPECT_EQ(failure, limit == 0 ? QStringLiteral("Scan aborted by user") : QString());
        EXPECT_FALSE(watching->Seen);
        ASSERT_NE(item->RowId, 0u);
        EXPECT_FALSE(HeldByAnyone(item->RowId));
        const DBLiteFileRecord stored = Stored(item->RowId);
        EXPECT_EQ(stored.Get(kTfSubHashCount), 0u);
        EXPECT_EQ(stored.Get(kTfHasInfo), 0u);
        EXPECT_EQ(stored.Get(kTfProcessState), 0u);
        EXPECT_TRUE(Rows(*item).empty());
        EXPECT_TRUE(AsRows(*item).empty());
        EXPECT_TRUE(ProcessingFiles().isEmpty());
    }
}

TEST_F(ScanFileVideoTest, ABlackClipIsStoredWithoutFramesAndMarked)
{
    const auto item = Video(Clip(QStringLiteral("black.mp4"),
                                 {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("color=c=black:size=160x96:rate=10:duration=4"),
                                  QStringLiteral("-c:v"), QStringLiteral("libx264")}));
    ScanFileVideo::RetrieveData(*work, *item);
    // The black clip was decoded, since frames reached the hasher, yet no frame rows were kept; it
    // is marked with state 1 while its information is still stored.
    EXPECT_TRUE(watching->Seen);
    ASSERT_NE(item->RowId, 0u);
    EXPECT_FALSE(HeldByAnyone(item->RowId));
    const DBLiteFileRecord stored = Stored(item->RowId);
    EXPECT_EQ(stored.Get(kTfSubHashCount), 0u);
    EXPECT_EQ(stored.Get(kTfProcessState), 1u);
    EXPECT_EQ(stored.Get(kTfHasInfo), 1u);
    EXPECT_EQ(stored.Get(kTfWidth), 160u);
    EXPECT_TRUE(Rows(*item).empty());
}

TEST_F(ScanFileVideoTest, DamagedFilesAreMarkedWithoutAFingerprint)
{
    const QString moving = Moving();
    QFile whole(moving);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // The first half of the moving clip, so the container is cut off partway.
    const QString cut = WriteFile(QStringLiteral("cut.mp4"), whole.read(whole.size() / 2));
    const QString text = WriteFile(QStringLiteral("notes.mkv"), "These are notes, not a video.\n");

    // The codec card of H.264 refuses it.
    writeInt(QStringLiteral("IdCards\\Codec\\27"), QStringLiteral("Excluded"), 1);
    const TCodecIdCards codecCards([](int32_t) { return QString(); });
    const QString refused = QDir(clips->path()).filePath(QStringLiteral("refused.mp4"));
    QFile::copy(moving, refused);

    for (const QString& path :
         {MediaFixture(QStringLiteral("empty.mp4")), cut, MediaFixture(QStringLiteral("tone.mp3")), text, refused}) {
        SCOPED_TRACE(path.toStdString());
        // The card set is installed only for the copy called refused.mp4 and removed after every
        // path, so the other files fail for their own reasons.
        gCodecIdCards.store(path == refused ? &codecCards : nullptr);
        const auto item = Video(path);
        EXPECT_EQ(Failure(*work, *item), QStringLiteral("Cannot process this file"));
        gCodecIdCards.store(nullptr);
        ASSERT_NE(item->RowId, 0u);
        EXPECT_FALSE(HeldByAnyone(item->RowId));
        EXPECT_EQ(item->VideoSubHash(), nullptr) << "the fingerprint is discarded";
        const DBLiteFileRecord stored = Stored(item->RowId);
        // Here a damaged file gets state 1, while RetrieveInfo marks damaged files with 2.
        EXPECT_EQ(stored.Get(kTfProcessState), 1u);
        EXPECT_EQ(stored.Get(kTfSubHashCount), 0u);
        EXPECT_EQ(stored.Get(kTfHasInfo), 0u);
        EXPECT_TRUE(ProcessingFiles().isEmpty());
    }
}

TEST_F(ScanFileVideoTest, AnItemWithoutARowIsLeftOutOfTheScan)
{
    const auto item = Video(Moving());
    // With the cache gone the item gets no row. It is marked with state 3 and never decoded.
    cache.reset();
    ScanFileVideo::RetrieveData(*work, *item);
    EXPECT_EQ(item->RowId, 0u);
    EXPECT_EQ(item->ProcessState(), 3);
    EXPECT_FALSE(watching->Seen);
}

TEST_F(ScanFileVideoTest, FramesAreSampledInTheWindowsOfThePlan)
{
    // Windows of 3 s, the first ending by 6 s, the second by 12 s, margins
    // of 1 s; no gap filling, so that every frame is a sampled one.
    Settings.S0ND = 3000;
    Settings.S0NE = 6000;
    Settings.S0NME = 1000;
    Settings.S1ND = 3000;
    Settings.S1NE = 12000;
    Settings.S1NME = 1000;
    Settings.SPKF = 950;
    Settings.SPRS = -1;
    struct Case {
        int32_t durationMs;
        int32_t begin0, end0, begin1, end1;
    };
    // 100 frames a second, so that each clip lasts exactly its duration;
    // every frame a key frame, so that a window starts on its first one.
    for (const Case& c : {Case{3000, 0, 3000, 0, 0}, Case{3010, 10, 3010, 0, 0}, Case{8990, 3000, 6000, 0, 0},
                          Case{9000, 3000, 6000, 6000, 9000}}) {
        SCOPED_TRACE(c.durationMs);
        const QString name = QStringLiteral("plan-%1.mp4").arg(c.durationMs);
        const auto item = Video(Clip(
            name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc2=size=64x48:rate=100"), QStringLiteral("-frames:v"),
                   QString::number(c.durationMs / 10), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                   QStringLiteral("-g"), QStringLiteral("1"), QStringLiteral("-q:v"), QStringLiteral("5")}));
        // Reuse is off so that every plan clip is decoded rather than copied.
        Settings.RecopyVideo = 0;
        ScanFileVideo::RetrieveData(*work, *item);
        EXPECT_EQ(item->RowImage.Get(kTfDurationMs), uint64_t(c.durationMs));
        const std::array<std::pair<int32_t, int32_t>, 2> windows{{{c.begin0, c.end0}, {c.begin1, c.end1}}};
        for (size_t window = 0; window < 2; ++window) {
            const TVideoFrameMap& frames = item->VideoSubHash()->FrameMaps[window];
            const auto [begin, end] = windows[window];
            if (begin == end) {
                EXPECT_TRUE(frames.empty()) << window;
                continue;
            }
            ASSERT_FALSE(frames.empty()) << window;
            EXPECT_EQ(frames.begin()->first, begin) << window;
            EXPECT_LE(frames.rbegin()->first, end) << window;
            // With SPKF 950, a 3000 ms window must hold at least 3000 / 950 = 3 frames.
            EXPECT_GE(frames.size(), size_t((end - begin) / 950)) << window;
        }
    }
}

TEST_F(ScanFileVideoTest, FrameRowsCarryTheKeyFrameAndGapFillFlags)
{
    // Black but for a flash each whole second up to 19 s, a key frame every
    // other second: the sampling (every 950 ms) finds only the first flash
    // and the end, so the gap between them is filled on whole seconds, from
    // key frames and from others.
    params.VideoAnalysisMode = 1;
    const auto item = Video(Clip(
        QStringLiteral("flashes.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=64x48:rate=20:duration=22"), QStringLiteral("-vf"),
         QStringLiteral("drawbox=x=0:y=0:w=iw:h=ih:color=black:t=fill:enable='lt(t,19)*not(eq(mod(n,20),0))'"),
         QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("5"),
         QStringLiteral("-g"), QStringLiteral("1000"), QStringLiteral("-bf"), QStringLiteral("0"),
         QStringLiteral("-sc_threshold"), QStringLiteral("1000000000"), QStringLiteral("-force_key_frames"),
         QStringLiteral("expr:eq(mod(n,40),0)")}));
    ScanFileVideo::RetrieveData(*work, *item);
    const std::vector<CacheVideoFrame> rows = Rows(*item);
    EXPECT_EQ(rows, AsRows(*item));
    EXPECT_EQ(item->RowImage.Get(kTfSubHashCount), rows.size());
    std::set<int> flags;
    for (const CacheVideoFrame& row : rows) {
        // Bit 0 is FirstFlag and bit 1 is SecondFlag, and all four combinations must occur. A
        // SecondFlag row sits on a whole second and has FirstFlag only on even seconds: 4000 has
        // it, 5000 does not.
        flags.insert(int(row.FirstFlag) | int(row.SecondFlag) << 1);
        if (row.SecondFlag) {
            EXPECT_EQ(row.Timestamp % 1000, 0u) << row.Timestamp;
            EXPECT_EQ(row.FirstFlag, row.Timestamp % 2000 == 0) << row.Timestamp;
        }
    }
    EXPECT_EQ(flags, (std::set<int>{0, 1, 2, 3}));
}

TEST(VideoFrameRows, AFingerprintIsCutToTheRowsAFileRowCanCount)
{
    // Window 0 holds 65000 frames and window 1 holds 1000. Capping at 65535 leaves window 0 whole
    // and cuts window 1 to its earliest 535 frames (100000 to 100534). A second call changes
    // nothing and returns the same count.
    TVideoSubHash fingerprint;
    for (int32_t t = 0; t < 65000; ++t)
        fingerprint.FrameMaps[0][t] = {uint32_t(t), 0, 0};
    for (int32_t t = 0; t < 1000; ++t)
        fingerprint.FrameMaps[1][100000 + t] = {uint32_t(t), 1, 0};
    EXPECT_EQ(ScanFileVideo::CapVideoFrames(fingerprint), 65535u);
    EXPECT_EQ(fingerprint.FrameMaps[0].size(), 65000u);
    ASSERT_EQ(fingerprint.FrameMaps[1].size(), 535u);
    EXPECT_EQ(fingerprint.FrameMaps[1].rbegin()->first, 100534) << "the earliest frames are kept";
    EXPECT_EQ(ScanFileVideo::CapVideoFrames(fingerprint), 65535u);
}

} // namespace
