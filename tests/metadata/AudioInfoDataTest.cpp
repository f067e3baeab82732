// Audio stream properties read once per file and kept in the cache row: the
// row lock that makes a second thread wait, the fields written, failures
// marked, and the three readers chosen by the kind card.

#include "metadata/AudioInfoData.h"

#include "db/DBLiteRowLock.h"
#include "decode/AVcodecAudio.h"
#include "decode/AVcodecLibraries.h"
#include "decode/MicrosoftMediaFoundation.h"
#include "foundation/ExceptionEx.h"
#include "model/ScanItemCacheTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using scanitemtest::MessageOf;

// Answers from a script in place of the readers, counting the questions.
class ScriptedAudioInfo : public TAudioInfoData {
public:
    ScriptedAudioInfo()
        : TAudioInfoData(nullptr)
    {
    }
    // The default answer fills five fields with fixed values that the row checks below look for.
    // Tests that need a blocking or failing reader replace it before the first call.
    std::function<void(sAudioStreamInfo&)> Answer = [](sAudioStreamInfo& info) {
        info.SampleRate = 44100;
        info.Channels = 2;
        info.BitRate = 128000;
        info.DurationMs = 123456;
        info.CodecId = 86017;
    };
    // Atomic because one test lets two threads call Process at once. It counts how often
    // RetrieveInfo really asks a reader instead of using the row.
    std::atomic<int> Calls{0};

    // Fails the test if RetrieveInfo ever asks for more than the info. It counts before answering,
    // so an answer that throws is still counted.
    void Process(sAudioStreamInfo& info, TScanItem&, bool infoOnly) override
    {
        EXPECT_TRUE(infoOnly);
        ++Calls;
        Answer(info);
    }
};

} // namespace

class AudioInfoDataTest : public scanitemtest::CacheItemFixture {
protected:
    // Each call builds a new item for the same folder, name and 4000000-byte size, so two calls
    // stand for one file seen twice and meet on one cache row.
    std::unique_ptr<TScanItem> Song(const QString& name = QStringLiteral("song.mp3"))
    {
        return Make(QStringLiteral("/music"), name, 4000000);
    }
};

TEST_F(AudioInfoDataTest, NewFileKeepsItsPropertiesInItemAndRow)
{
    ScriptedAudioInfo holder;
    const auto item = Song();
    // A new item has no row yet; after the call it must have one, with a single question asked.
    AudioInfoData::RetrieveInfo(*item, holder);
    EXPECT_EQ(holder.Calls, 1);
    ASSERT_NE(item->RowId, 0u);
    const DBLiteFileRecord stored = Stored(item->RowId);
    // The same values are checked twice: in the item's own copy of the row and in what the
    // database holds for that row id.
    for (const DBLiteFileRecord* record : {static_cast<const DBLiteFileRecord*>(&item->RowImage), &stored}) {
        EXPECT_EQ(record->Get(kTfDurationMs), 123456u);
        EXPECT_EQ(record->Get(kTfDurationMsHigh), 0u);
        EXPECT_EQ(record->Get(kTfRate), 44100u);
        EXPECT_EQ(record->Get(kTfBitsOrChannels), 2u);
        EXPECT_EQ(record->Get(kTfBitRate), 128000u);
        EXPECT_EQ(record->Get(kTfCodecId), 86017u);
        EXPECT_EQ(record->Get(kTfHasInfo), 1u);
    }
    EXPECT_FALSE(HeldByAnyone(item->RowId));

    // The same file in a later scan reads the row, and nothing else.
    const auto again = Song();
    // Finds the row the first item wrote, so RetrieveInfo sees the stored info and leaves the
    // count at 1.
    again->FindDbRow(false);
    ASSERT_EQ(again->RowId, item->RowId);
    AudioInfoData::RetrieveInfo(*again, holder);
    EXPECT_EQ(holder.Calls, 1);
}

TEST_F(AudioInfoDataTest, KnownRowIsNeitherLockedNorRead)
{
    ScriptedAudioInfo holder;
    const auto item = Song();
    AudioInfoData::RetrieveInfo(*item, holder);
    // Another thread holds the row: a lock would wait for it for ever.
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool done = false;
    // This thread keeps the row lock until the main thread sets done, which happens only after the
    // second RetrieveInfo returns. A RetrieveInfo that locked a row whose info is known would hang
    // here rather than fail.
    std::thread holderThread([&] {
        cache->Set().RegisterThreadOnTables();
        LockRow(cache->Tables()[CacheTable::TF], item->RowId, 0);
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
        UnlockRow(cache->Tables()[CacheTable::TF], item->RowId);
        cache->Set().UnregisterThreadOnTables();
    });
    {
        std::unique_lock lock(mutex);
        // Waits until the row is surely held, so the call below runs while the other thread owns
        // the lock.
        changed.wait(lock, [&] { return held; });
    }
    AudioInfoData::RetrieveInfo(*item, holder);
    EXPECT_EQ(holder.Calls, 1);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    holderThread.join();
}

TEST_F(AudioInfoDataTest, TwoThreadsOnOneNewFileAskOnce)
{
    ScriptedAudioInfo holder;
    std::mutex mutex;
    std::condition_variable changed;
    bool secondStarted = false;
    // The first reader goes on only once the second is on its way to the row.
    holder.Answer = [&, plain = holder.Answer](sAudioStreamInfo& info) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return secondStarted; });
        plain(info);
    };
    const auto first = Song();
    const auto second = Song();
    // The first thread stays inside the reader until the second has signalled and gone on to its
    // own RetrieveInfo. A final count of 1 then means the second took the first one's stored
    // answer instead of asking again.
    std::thread one([&] {
        cache->Set().RegisterThreadOnTables();
        AudioInfoData::RetrieveInfo(*first, holder);
        cache->Set().UnregisterThreadOnTables();
    });
    std::thread two([&] {
        cache->Set().RegisterThreadOnTables();
        {
            std::lock_guard lock(mutex);
            secondStarted = true;
        }
        changed.notify_all();
        AudioInfoData::RetrieveInfo(*second, holder);
        cache->Set().UnregisterThreadOnTables();
    });
    one.join();
    two.join();
    EXPECT_EQ(holder.Calls, 1);
    for (const TScanItem* item : {first.get(), second.get()}) {
        EXPECT_EQ(item->RowImage.Get(kTfHasInfo), 1u);
        EXPECT_EQ(item->RowImage.Get(kTfRate), 44100u);
    }
    // Both items ending on one row id shows the second item did not make a row of its own.
    EXPECT_EQ(first->RowId, second->RowId);
}

TEST_F(AudioInfoDataTest, UnreadableFileIsMarkedFailedAndRaises)
{
    // Each case pairs the message RetrieveInfo must raise with a way the scripted reader fails.
    // The four ways are a library exception, a failed status without any throw, a standard
    // exception, and a thrown int that carries no message.
    const std::pair<const char*, std::function<void(sAudioStreamInfo&)>> cases[] = {
        {"MMF: Cannot process this file.",
         [](sAudioStreamInfo&) {
             throw ExceptionEx(QStringLiteral("MicrosoftMediaFoundation"), 1, QStringLiteral("GetInfo"),
                               QStringLiteral("MMF: Cannot process this file."), LOG_VERBOSE, QString(), -1);
         }},
        // FFmpeg tells its failure by the status alone.
        {"AVcodec: Failed!", [](sAudioStreamInfo& info) { info.Status = kAudioStatusFailed; }},
        {"bad allocation", [](sAudioStreamInfo&) { throw std::runtime_error("bad allocation"); }},
        {"Exception...", [](sAudioStreamInfo&) { throw 7; }},
    };
    int n = 0;
    for (const auto& [message, answer] : cases) {
        SCOPED_TRACE(message);
        ScriptedAudioInfo holder;
        holder.Answer = answer;
        // Numbered names give each case a file of its own, so no case finds the row an earlier
        // case left behind.
        const auto item = Song(QStringLiteral("bad%1.mp3").arg(++n));
        EXPECT_EQ(MessageOf([&] { AudioInfoData::RetrieveInfo(*item, holder); }), QString::fromLatin1(message));
        // Even a failed read leaves a row behind, with no info flag, with state 2 in both the
        // database and the item, and with the row lock released.
        ASSERT_NE(item->RowId, 0u);
        const DBLiteFileRecord stored = Stored(item->RowId);
        EXPECT_EQ(stored.Get(kTfHasInfo), 0u);
        EXPECT_EQ(stored.Get(kTfProcessState), 2u);
        EXPECT_EQ(item->ProcessState(), 2u);
        EXPECT_FALSE(HeldByAnyone(item->RowId));
    }
}

// The real readers over a file that ffmpeg makes.
class AudioInfoDataReadersTest : public AudioInfoDataTest {
protected:
    // One temporary folder serves the whole suite, so the FLAC file is made once and shared by
    // every test in it.
    static void SetUpTestSuite() { folder = new QTemporaryDir; }
    static void TearDownTestSuite() { delete folder; }

    std::unique_ptr<TScanItem> Flac()
    {
        const QString path = folder->path() + QStringLiteral("/tone.flac");
        // Only the first call runs ffmpeg. Stdin is the null device and -nostdin is passed, so the
        // tool never waits for input, and it has up to 60 seconds to write 20 seconds of a 440 Hz
        // sine.
        if (!QFile::exists(path)) {
            QProcess ffmpeg;
            ffmpeg.setStandardInputFile(QProcess::nullDevice());
            ffmpeg.start(QStringLiteral("ffmpeg"),
                         {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=20",
                          "-c:a", "flac", path});
            EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        }
        return Make(folder->path(), QStringLiteral("tone.flac"), uint64_t(QFile(path).size()));
    }

    const IdCard& FlacCard()
    {
        const IdCard* card = Card(QStringLiteral(".flac"));
        EXPECT_NE(card, nullptr);
        return *card;
    }

    // The FLAC file with its card naming in turn FFmpeg (its own card),
    // the Windows Media reader and the Media Foundation reader.
    void ForEachReader(const std::function<void(uint32_t code, TScanItem& item)>& check)
    {
        // Each pass copies the FLAC card, swaps in one reader code and points a fresh item at the
        // copy. The copy lives only for that pass, so check must not keep the item.
        for (const uint32_t code : {FlacCard().eCodecHash, uint32_t(eCodecWmfAudio), uint32_t(eCodecMmfAudio)}) {
            SCOPED_TRACE(code);
            IdCard overridden = FlacCard();
            overridden.eCodecHash = code;
            const auto item = Flac();
            item->Card = &overridden;
            check(code, *item);
        }
    }

    static inline QTemporaryDir* folder = nullptr;
};

TEST_F(AudioInfoDataReadersTest, TheCardChoosesTheReader)
{
    ASSERT_EQ(InstallAndLoadLib(), 0);
    ASSERT_EQ(MicrosoftMediaFoundation::MFStartup(), 1);
    TAudioInfoData holder(nullptr);
    // Were the FLAC card's own code the Media Foundation one, two passes would test the same
    // reader.
    ASSERT_NE(FlacCard().eCodecHash, uint32_t(eCodecMmfAudio)) << "no built-in card names it";
    ForEachReader([&](uint32_t code, TScanItem& item) {
        sAudioStreamInfo info;
        // Process is called directly, without the cache. Each reader must give 44100 Hz, one
        // channel and 20000 ms within 30 ms.
        holder.Process(info, item, true);
        EXPECT_EQ(info.SampleRate, 44100u);
        EXPECT_EQ(info.Channels, 1u);
        EXPECT_NEAR(double(info.DurationMs), 20000.0, 30.0);
        // FFmpeg names its codec, the Windows Media tags know no FLAC in
        // a .flac file, and the Media Foundation files take their card's.
        const uint32_t expected = code == eCodecMmfAudio ? FlacCard().FF : code == eCodecWmfAudio ? 0u : 86028u;
        EXPECT_EQ(info.CodecId, expected);
    });
    MicrosoftMediaFoundation::MFShutdownIfStarted();
    FreeRessources();
}

TEST_F(AudioInfoDataReadersTest, WithoutFfmpegEveryReadFails)
{
    // Unloads the FFmpeg libraries first, so Media Foundation startup reports -1 and the holder is
    // built with no Avcodec.
    FreeRessources();
    EXPECT_EQ(MicrosoftMediaFoundation::MFStartup(), -1);
    TAudioInfoData holder(nullptr);
    EXPECT_EQ(holder.Avcodec, nullptr);
    ForEachReader([&](uint32_t code, TScanItem& item) {
        const char* expected = code == eCodecMmfAudio   ? "MMF: Cannot process this file."
                               : code == eCodecWmfAudio ? "WMF: Cannot retrive info."
                                                        : "AVcodec: Failed!";
        EXPECT_EQ(MessageOf([&] { AudioInfoData::RetrieveInfo(item, holder); }), QString::fromLatin1(expected));
        EXPECT_EQ(item.RowImage.Get(kTfHasInfo), 0u);
        EXPECT_EQ(item.ProcessState(), 2u);
    });
    MicrosoftMediaFoundation::MFShutdownIfStarted();
}
