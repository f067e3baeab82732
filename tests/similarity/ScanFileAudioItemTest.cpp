// An audio item brought up to date against a real cache and the real
// readers: decoded once and stored with its stream values, read back without
// decoding, copied from a file with the same content, and damaged files
// ending failed without zeros kept as values.

#include "similarity/ScanFileAudioItem.h"

#include "db/DBLiteDescRows.h"
#include "decode/AVcodecLibraries.h"
#include "decode/MicrosoftMediaFoundation.h"
#include "model/ScanItemCacheTestSupport.h"
#include "settings/Settings.h"
#include "similarity/AudioHashBuilder.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <map>

namespace {

// Runs an external tool with its standard input tied to the null device, so it can never stop to
// wait for input. It waits at most 120 seconds and fails the test on a timeout, but still returns
// whatever standard output was read; standard error is dropped.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The stream values ffprobe reads, by name: sample_rate, channels, bit_rate,
// duration (seconds).
std::map<QString, double> Probe(const QString& path)
{
    std::map<QString, double> values;
    const QString out = RunTool(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                                         "stream=sample_rate,channels,bit_rate:format=duration,bit_rate",
                                                         "-of", "default=nw=1", path});
    // The keys asked for include bit_rate twice, once for the stream and once for the format. Only
    // the first line printed for each key is kept, and a later line with the same key is ignored.
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList pair = line.split(u'=');
        if (pair.size() == 2 && !values.count(pair[0]))
            values[pair[0]] = pair[1].toDouble();
    }
    return values;
}

// The sample files are built once per suite into a static temporary folder that every test reads.
// Each test gets a fresh cache from CacheItemFixture, plus its own counting heap, stop flag and
// work object.
class ScanFileAudioItemTest : public scanitemtest::CacheItemFixture {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        // Each ffmpeg call overwrites any earlier file (-y), never reads the terminal (-nostdin),
        // and takes the output path as its last argument.
        const auto make = [](const char* name, const QStringList& input, const QStringList& output) {
            QStringList arguments{"-nostdin", "-v", "error", "-y"};
            arguments << input << output << folder->path() + u'/' + QString::fromLatin1(name);
            RunTool(QStringLiteral("ffmpeg"), arguments);
        };
        // This is 20 s at 44100 Hz. The first tone steps up 110 Hz each second: 220 Hz on [0,1),
        // 330 Hz on [1,2), and so on. A steady 330 Hz tone is added on top, so the sound is
        // audible from the first sample.
        const QStringList chord{"-f", "lavfi", "-i",
                                "aevalsrc=0.3*sin(2*PI*(220+110*floor(t))*t)+0.2*sin(2*PI*330*t):s=44100:d=20"};
        make("song.mp3", chord, {"-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k"});
        // A 10-second sine, used below as a stream with stream values but no fingerprint.
        make("short.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=10"}, {"-c:a", "pcm_s16le"});
        // Twenty seconds of mono silence at 44100 Hz, the quiet case.
        make("silent.flac", {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "20"}, {"-c:a", "flac"});
        // The song's bytes are the source of the identical copies and of the damaged files cut
        // from it.
        QFile song(folder->path() + QStringLiteral("/song.mp3"));
        EXPECT_TRUE(song.open(QIODevice::ReadOnly));
        const QByteArray bytes = song.readAll();
        const auto write = [](const char* name, const QByteArray& content) {
            QFile file(folder->path() + u'/' + QString::fromLatin1(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        for (const char* name : {"copy0.mp3", "copy1.mp3", "copy2.mp3"})
            write(name, bytes);
        write("empty.mp3", QByteArray());
        write("cut.mp3", bytes.left(3000));
        // Fills 50000 bytes with a pattern computed from each index alone, so the file is the same
        // on every run.
        QByteArray garbage(50000, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919) ^ (i >> 3));
        write("garbage.flac", garbage);
        // An ID3 tag announcing a size far beyond the file's end.
        write("id3huge.mp3", QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10) + bytes.mid(0, 4000));
    }
    static void TearDownTestSuite() { delete folder; }

    // Order matters: the base fixture comes first, then the libraries must load (0 means success),
    // then Media Foundation starts. RecopyAudio is zeroed so no test copies words unless it asks
    // to. The reader is created last, before any RetrieveData call.
    void SetUp() override
    {
        CacheItemFixture::SetUp();
        ASSERT_EQ(InstallAndLoadLib(), 0);
        MicrosoftMediaFoundation::MFStartup();
        device.Kind = skAudio;
        device.Heap = &heap;
        Settings.RecopyAudio.store(0);
        work = std::make_unique<TScanFileAudioWork>(&heap, &stop);
        work->CreateReader();
    }
    // Teardown runs in reverse order: the work object and its reader go before Media Foundation
    // and the libraries are released. RecopyAudio is zeroed again so a test's setting does not
    // reach the next test.
    void TearDown() override
    {
        work.reset();
        Settings.RecopyAudio.store(0);
        MicrosoftMediaFoundation::MFShutdownIfStarted();
        FreeRessources();
        CacheItemFixture::TearDown();
    }

    std::unique_ptr<TScanItem> Item(const QString& name)
    {
        // The size passed is the file's size on disk as it stands now, so an empty file gives 0.
        auto item = Make(folder->path(), name, uint64_t(QFile(folder->path() + u'/' + name).size()));
        item->CreateSubHash();
        return item;
    }

    // Returns an empty vector when the item has no buffer, which is how the failure tests see that
    // no words were kept.
    static std::vector<uint32_t> Words(const TScanItem& item)
    {
        const TSubHashBuffer* buffer = item.SubHashBuffer();
        if (buffer == nullptr)
            return {};
        return {buffer->Words().begin(), buffer->Words().end()};
    }

    std::vector<uint32_t> StoredWords(uint64_t rowId)
    {
        std::array<uint32_t, kAudioSubHashRows> words{};
        // Anything but a full read of kAudioSubHashRows rows returns empty, so a partial set of
        // rows counts as nothing stored.
        if (ReadAudioSubHash(cache->Tables(), Stored(rowId).FileNumber(), words) != int32_t(words.size()))
            return {};
        return {words.begin(), words.end()};
    }

    static inline QTemporaryDir* folder = nullptr;
    scanitemtest::CountingHeap heap;
    std::atomic<bool> stop{false};
    std::unique_ptr<TScanFileAudioWork> work;
};

// A first pass must decode exactly once, give the row an id, and store exactly the words it keeps
// in memory.
TEST_F(ScanFileAudioItemTest, FirstPassStoresWordsAndStreamValuesAndLaterPassesOnlyReadThem)
{
    const QString name = QStringLiteral("song.mp3");
    const auto first = Item(name);
    ScanFileAudio::RetrieveData(*work, *first);
    EXPECT_EQ(work->Decoded, 1);
    ASSERT_NE(first->RowId, 0u);
    const std::vector<uint32_t> words = Words(*first);
    ASSERT_EQ(words.size(), kAudioFingerprintWords);
    EXPECT_EQ(StoredWords(first->RowId), words);

    const std::map<QString, double> probe = Probe(folder->path() + u'/' + name);
    const DBLiteFileRecord stored = Stored(first->RowId);
    // The in-memory row image and the row read back from the cache must agree on every field.
    for (const DBLiteFileRecord* row : {static_cast<const DBLiteFileRecord*>(&first->RowImage), &stored}) {
        EXPECT_EQ(row->Get(kTfProcessState), 0u);
        EXPECT_EQ(row->Get(kTfSubHashCount), 24u);
        EXPECT_EQ(row->Get(kTfHasInfo), 1u);
        // Stream values are compared with ffprobe's own reading of the same file. Duration is
        // allowed 1 ms of rounding.
        EXPECT_EQ(double(row->Get(kTfRate)), probe.at(QStringLiteral("sample_rate")));
        EXPECT_EQ(double(row->Get(kTfBitsOrChannels)), probe.at(QStringLiteral("channels")));
        EXPECT_EQ(double(row->Get(kTfBitRate)), probe.at(QStringLiteral("bit_rate")));
        EXPECT_NEAR(double(row->Get(kTfDurationMs)), probe.at(QStringLiteral("duration")) * 1000.0, 1.0);
        // The chord starts at once: the audible duration is nearly all of it.
        EXPECT_GT(row->Get(kTfDurationMsHigh), row->Get(kTfDurationMs) - 200);
        EXPECT_LE(row->Get(kTfDurationMsHigh), row->Get(kTfDurationMs));
        EXPECT_EQ(row->Get(kTfCodecId), 86017u); // MP3
    }

    // A later scan reads the words back and decodes nothing.
    const auto again = Item(name);
    // FindDbRow(false) picks up the row the first pass stored. The unchanged Decoded count of 1
    // shows the words came from the cache.
    again->FindDbRow(false);
    ScanFileAudio::RetrieveData(*work, *again);
    EXPECT_EQ(work->Decoded, 1);
    EXPECT_EQ(Words(*again), words);
}

TEST_F(ScanFileAudioItemTest, SmallFilesTakeTheWordsOfTheSameContent)
{
    const int64_t size = QFile(folder->path() + QStringLiteral("/copy0.mp3")).size();
    const auto original = Item(QStringLiteral("song.mp3"));
    // The original is decoded first with copying enabled, so its words are already in the cache
    // when the copies are scanned.
    Settings.RecopyAudio.store(int32_t(size) + 1);
    ScanFileAudio::RetrieveData(*work, *original);
    ASSERT_EQ(work->Decoded, 1);
    const struct {
        const char* name;
        int32_t recopy;
        bool copied;
    } cases[] = {{"copy0.mp3", int32_t(size) + 1, true}, {"copy1.mp3", int32_t(size), false}, {"copy2.mp3", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recopy);
        Settings.RecopyAudio.store(c.recopy);
        const int32_t before = work->Decoded;
        const auto item = Item(QString::fromLatin1(c.name));
        ScanFileAudio::RetrieveData(*work, *item);
        EXPECT_EQ(work->Decoded - before, c.copied ? 0 : 1);
        // Whether copied or decoded, identical bytes must give identical words, and every case
        // stores all 24 rows.
        EXPECT_EQ(Words(*item), Words(*original));
        EXPECT_EQ(Stored(item->RowId).Get(kTfSubHashCount), 24u);
    }
}

// A stream too short or too quiet keeps its stream values with "no
// fingerprint"; a reader failure keeps "no fingerprint" alone; damaged
// files fail without a crash or a hang.
TEST_F(ScanFileAudioItemTest, FilesWithoutAFingerprintEndFailed)
{
    const struct {
        const char* name;
        bool streamValues;
        uint32_t durationMs;
    } cases[] = {
        {"short.wav", true, 10000},   {"silent.flac", true, 20000}, {"empty.mp3", false, 0},
        {"garbage.flac", false, 0},   {"cut.mp3", true, 0},         {"id3huge.mp3", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = Item(QString::fromLatin1(c.name));
        try {
            // An exception is tolerated, but the row must still exist afterwards, be released, and
            // be marked failed.
            ScanFileAudio::RetrieveData(*work, *item);
        } catch (const ExceptionEx&) {
            // A file no reader opens may also say so by its exception.
        }
        ASSERT_NE(item->RowId, 0u);
        EXPECT_FALSE(HeldByAnyone(item->RowId));
        const DBLiteFileRecord stored = Stored(item->RowId);
        // ProcessState 1 marks the file failed, and no word rows are recorded for it.
        EXPECT_EQ(stored.Get(kTfProcessState), 1u);
        EXPECT_EQ(stored.Get(kTfSubHashCount), 0u);
        EXPECT_TRUE(Words(*item).empty());
        if (c.durationMs != 0)
            EXPECT_NEAR(double(stored.Get(kTfDurationMs)), c.durationMs, 50.0);
        if (c.streamValues && c.durationMs != 0) {
            EXPECT_EQ(stored.Get(kTfHasInfo), 1u);
            EXPECT_EQ(stored.Get(kTfRate), 44100u);
        }
        // Without stream values, the rate, info flag and duration must all stay 0, rather than
        // zeros being stored as if they were real values.
        if (!c.streamValues) {
            EXPECT_EQ(stored.Get(kTfHasInfo), 0u);
            EXPECT_EQ(stored.Get(kTfRate), 0u);
            EXPECT_EQ(stored.Get(kTfDurationMs), 0u);
        }
    }
}

// A row that announces words the cache no longer holds is a cache miss: the
// file is decoded again and its words stored anew.
TEST_F(ScanFileAudioItemTest, ARowShortOfItsWordsIsComputedAgain)
{
    const auto first = Item(QStringLiteral("song.mp3"));
    ScanFileAudio::RetrieveData(*work, *first);
    ASSERT_EQ(work->Decoded, 1);
    // Only the word rows are removed. The file row still announces 24, which is the mismatch the
    // next pass must detect.
    first->DeleteDependentRows();
    ASSERT_TRUE(StoredWords(first->RowId).empty());

    // The capture starts only now, so the single expected message comes from the second pass.
    zt::test::LogCapture log;
    const auto again = Item(QStringLiteral("song.mp3"));
    again->FindDbRow(false);
    ScanFileAudio::RetrieveData(*work, *again);
    EXPECT_EQ(work->Decoded, 2);
    EXPECT_EQ(log.count(QStringLiteral("Wrong number of SubHash")), 1);
    EXPECT_EQ(StoredWords(again->RowId), Words(*first));
    EXPECT_EQ(Stored(again->RowId).Get(kTfSubHashCount), 24u);
    // The new decode clears the state, so the file is not left marked failed.
    EXPECT_EQ(again->ProcessState(), 0u);
}

TEST_F(ScanFileAudioItemTest, AStopStoresNothing)
{
    // The stop is raised before the pass starts. The row is still created and released, but
    // nothing measured is written to it.
    stop = true;
    const auto item = Item(QStringLiteral("song.mp3"));
    ScanFileAudio::RetrieveData(*work, *item);
    ASSERT_NE(item->RowId, 0u);
    EXPECT_FALSE(HeldByAnyone(item->RowId));
    const DBLiteFileRecord stored = Stored(item->RowId);
    EXPECT_EQ(stored.Get(kTfProcessState), 0u) << "a Stop is not the file's fault";
    EXPECT_EQ(stored.Get(kTfHasInfo), 0u);
    EXPECT_EQ(stored.Get(kTfSubHashCount), 0u);
}

} // namespace
