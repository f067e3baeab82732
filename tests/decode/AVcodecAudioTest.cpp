// Audio files made by ffmpeg from known samples, through ProcessAudio: the
// stream description beside ffprobe's, the samples that reach the player's
// buffer and the fingerprint builder, the WAV file beside soxi and python's
// wave module, and damaged files.

#include "AVcodecTestSupport.h"
#include "RecordingAudioHash.h"
#include "decode/AVcodec.h"
#include "decode/AVcodecAudio.h"
#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "settings/Settings.h"
#include "support/LogCapture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cstring>
#include <sys/resource.h>

using namespace avcodectest;
using namespace decodetest;
using platform::gFfmpeg;

namespace {

constexpr int kRate = 8000;

// The source's sample of frame i, channel c: a sawtooth that visits the
// whole 16-bit range, each channel shifted.
int16_t Source(int i, int c)
{
    return int16_t(((i * 97 + c * 4099) & 0xFFFF) - 32768);
}

// The 16-bit sample the player gets from a decoder that delivers the
// source in format `packed` (0 U8 ... 4 DBL), as FFmpeg converted it.
int16_t Player16(int packed, int16_t s)
{
    switch (packed) {
    case 3: return int16_t(std::trunc(double(float(s) * (1.0f / 32768)) * 26624.0));
    case 4: return int16_t(std::trunc(s * (1.0 / 32768) * 26624.0));
    default: return s; // S16 as it is; S32 holds it in its upper half
    }
}

struct Encoding {
    const char* name;
    const char* codec;
    const char* extension;
    AVCodecID id;
    int packed; // the packed form of the decoder's sample format
};

const Encoding kLossless[] = {
    {"s16", "pcm_s16le", "wav", AV_CODEC_ID_PCM_S16LE, 1}, {"flac", "flac", "flac", AV_CODEC_ID_FLAC, 1},
    {"u8", "pcm_u8", "wav", AV_CODEC_ID_PCM_U8, 0},        {"s32", "pcm_s32le", "wav", AV_CODEC_ID_PCM_S32LE, 2},
    {"f32", "pcm_f32le", "wav", AV_CODEC_ID_PCM_F32LE, 3}, {"f64", "pcm_f64le", "wav", AV_CODEC_ID_PCM_F64LE, 4},
};

class AVcodecAudioTest : public FfmpegSuite {
protected:
    void SetUp() override
    {
        FfmpegSuite::SetUp();
        Settings.IPCMD.store(15000);
    }
    void TearDown() override { Settings.IPCMD.store(savedCap); }

    static QString Path(const QString& name) { return FilePath(name); }

    // `seconds` of the source with `channels` channels, encoded; made once.
    static QString Make(const char* codec, const char* extension, int channels, int seconds,
                        const QStringList& more = {})
    {
        const QString name = QStringLiteral("%1-%2ch-%3s.%4").arg(QLatin1String(codec)).arg(channels).arg(seconds).arg(
            QLatin1String(extension));
        const QString raw = Path(QStringLiteral("source-%1-%2.raw").arg(channels).arg(seconds));
        if (!QFile::exists(raw)) {
            QByteArray bytes;
            for (int i = 0; i < kRate * seconds; ++i)
                for (int c = 0; c < channels; ++c) {
                    const int16_t s = Source(i, c);
                    bytes.append(reinterpret_cast<const char*>(&s), 2);
                }
            QFile file(raw);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const QStringList arguments{QStringLiteral("-f"),  QStringLiteral("s16le"),     QStringLiteral("-ar"),
                                    QString::number(kRate), QStringLiteral("-ac"), QString::number(channels),
                                    QStringLiteral("-i"),  raw,                    QStringLiteral("-c:a"),
                                    QLatin1String(codec)};
        return MakeOnce(name, arguments + more);
    }

    int32_t Process(const QString& path, sAudioStreamInfo& info, bool infoOnly, sWavBuffer* pcm)
    {
        wrapper.BeginFile(path, QStringLiteral("item"));
        return wrapper.ProcessAudio(info, infoOnly, pcm);
    }

    int32_t savedCap = Settings.IPCMD.load();
    zt::test::LogCapture log;
    TAVcodec wrapper;
};

TEST_F(AVcodecAudioTest, LosslessFilesReachThePlayerAndTheBuilderAsTheirSamplesAndAgreeWithFfprobe)
{
    for (const Encoding& e : kLossless) {
        for (const int channels : {1, 2, 5}) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << channels << " channels");
            const QString file = Make(e.codec, e.extension, channels, 16);

            sAudioStreamInfo info{};
            ASSERT_EQ(Process(file, info, true, nullptr), 0);
            const QByteArray probe = Probe(file);
            EXPECT_EQ(info.SampleRate, ProbeValue(probe, QStringLiteral("sample_rate")).toUInt());
            EXPECT_EQ(info.Channels, ProbeValue(probe, QStringLiteral("channels")).toUInt());
            EXPECT_EQ(info.CodecId, uint32_t(e.id));
            EXPECT_EQ(info.BytesPerSample, 2u);
            EXPECT_NEAR(info.DurationMs, ProbeValue(probe, QStringLiteral("duration")).toDouble() * 1000, 1.0);
            const QString bitRate = ProbeValue(probe, QStringLiteral("bit_rate"));
            if (e.id != AV_CODEC_ID_FLAC) {
                EXPECT_EQ(info.BitRate, bitRate.toUInt());
            }
            EXPECT_EQ(info.Status, 0);

            sWavBuffer pcm;
            sAudioStreamInfo played{};
            ASSERT_EQ(Process(file, played, false, &pcm), 0);
            // Decoding stops at the cap, 15 s, with the frame that reaches it.
            EXPECT_GE(pcm.TotalFrames, uint32_t(15 * kRate));
            EXPECT_LT(pcm.TotalFrames, uint32_t(16 * kRate));
            ASSERT_EQ(pcm.Blocks.size(), 1u);
            const uint8_t* data = pcm.Blocks[0].get();
            bool same = true;
            for (uint32_t i = 0; i < pcm.TotalFrames && same; ++i) {
                if (e.packed == 0) {
                    for (int c = 0; c < channels; ++c)
                        same = same && data[i * channels + c] == uint8_t((Source(int(i), c) >> 8) + 128);
                    continue;
                }
                for (int c = 0; c < std::min(channels, 2); ++c) {
                    int16_t got = 0;
                    std::memcpy(&got, data + (i * pcm.ChannelCount() + c) * 2, 2);
                    same = same && got == Player16(e.packed, Source(int(i), c));
                }
            }
            EXPECT_TRUE(same);
            EXPECT_EQ(pcm.ChannelCount(), e.packed == 0 ? channels : std::min(channels, 2));

            AudioHashRecord record;
            wrapper.AudioHashFactory = RecordingAudioHash::Factory(record, size_t(16 * kRate));
            sAudioStreamInfo hashed{};
            EXPECT_EQ(Process(file, hashed, false, nullptr), 0);
            EXPECT_EQ(record.InitCalls, 1);
            EXPECT_EQ(record.ComputeCalls, 1);
            EXPECT_EQ(record.Samples.size(), size_t(16 * kRate));
            EXPECT_EQ(hashed.Status, 0);
            if (e.packed == 1) {
                bool mean = true;
                for (int i = 0; i < 16 * kRate && mean; ++i) {
                    const int16_t want =
                        channels == 1 ? Source(i, 0) : int16_t((Source(i, 0) + Source(i, 1)) >> 1);
                    mean = record.Samples[size_t(i)] == want;
                }
                EXPECT_TRUE(mean);
            }
        }
    }
    EXPECT_TRUE(log.records(QStringLiteral("AVcodec")).isEmpty());
}

TEST_F(AVcodecAudioTest, ASoxMadeTwentyFourBitFlacReachesThePlayerAsItsUpperSixteenBits)
{
    Make("pcm_s16le", "wav", 2, 16); // leaves the raw source beside it
    const QString flac = Path(QStringLiteral("sox24.flac"));
    ASSERT_EQ(RunTool(QStringLiteral("sox"), {QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
                                              QString::number(kRate), QStringLiteral("-e"), QStringLiteral("signed"),
                                              QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
                                              QStringLiteral("2"), Path(QStringLiteral("source-2-16.raw")),
                                              QStringLiteral("-b"), QStringLiteral("24"), flac})
                  .exitCode,
              0);
    sWavBuffer pcm;
    sAudioStreamInfo info{};
    ASSERT_EQ(Process(flac, info, false, &pcm), 0);
    EXPECT_EQ(info.CodecId, uint32_t(AV_CODEC_ID_FLAC));
    EXPECT_EQ(pcm.ChannelCount(), 2);
    ASSERT_GE(pcm.TotalFrames, uint32_t(15 * kRate));
    std::vector<int16_t> got(size_t(pcm.TotalFrames) * 2);
    std::memcpy(got.data(), pcm.Blocks.at(0).get(), got.size() * 2);
    std::vector<int16_t> want;
    for (uint32_t i = 0; i < pcm.TotalFrames; ++i)
        want.insert(want.end(), {Source(int(i), 0), Source(int(i), 1)});
    EXPECT_EQ(got, want);
}

TEST_F(AVcodecAudioTest, PlanarDecodersAreDescribedAsFfprobeSeesThem)
{
    struct Lossy {
        const char* codec;
        const char* extension;
        AVCodecID id;
    };
    for (const Lossy& l : {Lossy{"mp2", "mp2", AV_CODEC_ID_MP2}, Lossy{"libmp3lame", "mp3", AV_CODEC_ID_MP3},
                           Lossy{"aac", "m4a", AV_CODEC_ID_AAC}}) {
        for (const int channels : {1, 2}) {
            SCOPED_TRACE(testing::Message() << l.codec << ", " << channels << " channels");
            const QString file = Make(l.codec, l.extension, channels, 16);
            const QByteArray probe = Probe(file);
            sWavBuffer pcm;
            sAudioStreamInfo info{};
            ASSERT_EQ(Process(file, info, false, &pcm), 0);
            EXPECT_EQ(info.CodecId, uint32_t(l.id));
            EXPECT_EQ(info.Channels, ProbeValue(probe, QStringLiteral("channels")).toUInt());
            EXPECT_NEAR(info.DurationMs, ProbeValue(probe, QStringLiteral("duration")).toDouble() * 1000, 1.0);
            EXPECT_EQ(pcm.ChannelCount(), channels);
            EXPECT_EQ(pcm.BitsPerSample(), 16);
            EXPECT_GE(pcm.TotalFrames, uint32_t(15 * kRate));
        }
    }
}

TEST_F(AVcodecAudioTest, ABuilderRefusesATwelveSecondStreamBeforeAnyPacketIsRead)
{
    const QString file = Make("pcm_s16le", "wav", 2, 12);
    static int reads = 0;
    static decltype(gFfmpeg.av_read_frame) real = gFfmpeg.av_read_frame;
    reads = 0;
    real = gFfmpeg.av_read_frame;
    ScopedEntry counting(gFfmpeg.av_read_frame, +[](AVFormatContext* s, AVPacket* p) {
        ++reads;
        return real(s, p);
    });
    AudioHashRecord record;
    wrapper.AudioHashFactory = RecordingAudioHash::Factory(record, 100);
    sAudioStreamInfo info{};
    EXPECT_EQ(Process(file, info, false, nullptr), 0);
    EXPECT_EQ(info.Status, kAudioStatusTooShort);
    EXPECT_EQ(info.DurationMs, 12000u);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(record.AddCalls, 0);
    EXPECT_EQ(record.ComputeCalls, 0);
}

TEST_F(AVcodecAudioTest, TheWavFileAgreesWithSoxiAndPythonsWaveModule)
{
    const QString file = Make("pcm_s16le", "wav", 2, 16);
    sWavBuffer pcm;
    sAudioStreamInfo info{};
    ASSERT_EQ(Process(file, info, false, &pcm), 0);
    const QString wav = Path(QStringLiteral("played.wav"));
    ASSERT_FALSE(WriteWavFile(pcm, wav));

    const auto soxi = [&](const char* option) {
        return RunTool(QStringLiteral("soxi"), {QLatin1String(option), wav}).out.trimmed();
    };
    EXPECT_EQ(soxi("-r"), "8000");
    EXPECT_EQ(soxi("-c"), "2");
    EXPECT_EQ(soxi("-b"), "16");
    EXPECT_EQ(soxi("-s").toUInt(), pcm.TotalFrames);

    const QByteArray python = RunTool(QStringLiteral("python3"),
                                      {QStringLiteral("-c"),
                                       QStringLiteral("import sys, wave, hashlib\n"
                                                      "w = wave.open(sys.argv[1])\n"
                                                      "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), "
                                                      "w.getnframes(), hashlib.sha1(w.readframes(w.getnframes()))"
                                                      ".hexdigest())"),
                                       wav})
                                  .out.trimmed();
    const QByteArray samples(reinterpret_cast<const char*>(pcm.Blocks[0].get()), qsizetype(pcm.TotalFrames) * 4);
    EXPECT_EQ(python, "2 2 8000 " + QByteArray::number(pcm.TotalFrames) + ' ' +
                          QCryptographicHash::hash(samples, QCryptographicHash::Sha1).toHex());
}

TEST_F(AVcodecAudioTest, FiveChannelBytesFillBlocksOfWholeFramesAndAllReachTheFile)
{
    sWavBuffer pcm;
    pcm.SetFormat(5, 8000, 8);
    ASSERT_EQ(pcm.FramesPerBlock(), 157286);
    std::vector<uint8_t> frames(size_t(157287) * 5);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = uint8_t(i * 7);
    EXPECT_EQ(AppendPcm(pcm, frames.data(), 157287), 157287u);
    EXPECT_EQ(pcm.Blocks.size(), 2u);
    EXPECT_EQ(pcm.FramesInLastBlock, 1);

    const QString wav = Path(QStringLiteral("five.wav"));
    ASSERT_FALSE(WriteWavFile(pcm, wav));
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 44 + 157287 * 5);
    // The 786430 bytes of the full block, then the last frame.
    EXPECT_EQ(std::memcmp(bytes.constData() + 44, frames.data(), frames.size()), 0);
    const QByteArray python = RunTool(QStringLiteral("python3"),
                                      {QStringLiteral("-c"),
                                       QStringLiteral("import sys, wave\nw = wave.open(sys.argv[1])\n"
                                                      "print(w.getnchannels(), w.getsampwidth(), w.getnframes())"),
                                       wav})
                                  .out.trimmed();
    EXPECT_EQ(python, "5 1 157287");
}

TEST_F(AVcodecAudioTest, AWriteThatFailsPartWayAnswersFailureAndLeavesNoFile)
{
    sWavBuffer pcm;
    pcm.SetFormat(2, 8000, 16);
    const std::vector<uint8_t> frames(size_t(8000) * 4, 0x55);
    ASSERT_EQ(AppendPcm(pcm, frames.data(), 8000), 8000u);
    const QString wav = Path(QStringLiteral("cut.wav"));

    // Writes beyond 4 KiB fail with EFBIG instead of killing the process.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool failed = WriteWavFile(pcm, wav);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(failed);
    EXPECT_TRUE(QDir(folder->path()).entryList({QStringLiteral("cut.wav*"), QStringLiteral(".cut.wav*")},
                                               QDir::Files | QDir::Hidden)
                    .isEmpty());
    EXPECT_TRUE(WriteWavFile(pcm, Path(QStringLiteral("no/such/folder.wav"))));
}

TEST_F(AVcodecAudioTest, DamagedFilesFailWithTheirMessageOrEndShortAndNeverCrash)
{
    const QString flac = Make("flac", "flac", 2, 16);
    const QString mp3 = Make("libmp3lame", "mp3", 2, 16);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    };
    const auto head = [&](const QString& path, qsizetype size) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.read(size);
    };
    QByteArray noise(20000, '\0');
    QRandomGenerator generator(39);
    for (char& c : noise)
        c = char(generator.bounded(256));

    struct Case {
        QString path;
        int32_t result;
        int32_t status;  // with the builder
        const char* message; // the first record, or null
    };
    const Case cases[] = {
        {write(QStringLiteral("zero.mp3"), {}), 3, 99, "ProcessAudio: AVcodec: avformat_open_input failed: Couldn't open file!"},
        {write(QStringLiteral("noise.mp3"), noise), 3, 99, nullptr},
        {write(QStringLiteral("noise.flac"), noise), 3, 99, nullptr},
        {write(QStringLiteral("noise.m4a"), noise), 3, 99, nullptr},
        {MediaFixture(QStringLiteral("truncated.mp4")), 3, 99,
         "ProcessAudio: AVcodec: avformat_open_input failed: Couldn't open file!"},
        {MediaFixture(QStringLiteral("picture.png")), 3, 99, "ProcessAudio: AVcodec: Failed!"},
        // Cut halfway: the headers promise 16 s, the builder gets 8. FLAC's
        // cut frame fails to decode, which ends the file as failed.
        {write(QStringLiteral("half.flac"), head(flac, QFileInfo(flac).size() / 2)), 3, 1, nullptr},
        {write(QStringLiteral("half.mp3"), head(mp3, QFileInfo(mp3).size() / 2)), 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        zt::test::LogCapture caseLog;
        AudioHashRecord record;
        wrapper.AudioHashFactory = RecordingAudioHash::Factory(record, size_t(16 * kRate));
        sAudioStreamInfo info{};
        const int32_t result = Process(c.path, info, false, nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(info.Status, c.status);
        // FFmpeg's own complaints come first; then the operation's.
        const QStringList records = caseLog.records(QStringLiteral("AVcodec")).filter(QRegularExpression(
            QStringLiteral("^(ProcessAudio|ReadAudioPackets|DecodeAudio):")));
        if (c.message != nullptr) {
            EXPECT_EQ(records.value(0), QLatin1String(c.message));
        } else if (c.result == 3) {
            EXPECT_FALSE(records.isEmpty());
        }
        sWavBuffer pcm;
        sAudioStreamInfo played{};
        EXPECT_EQ(Process(c.path, played, false, &pcm), c.result);
    }
}

TEST_F(AVcodecAudioTest, AContainerWithoutDurationFailsBeforeDecodingEvenWhenTheStreamHasOne)
{
    const QString file = Make("pcm_s16le", "wav", 1, 16);
    static decltype(gFfmpeg.avformat_find_stream_info) real = nullptr;
    real = gFfmpeg.avformat_find_stream_info;
    ScopedEntry noDuration(gFfmpeg.avformat_find_stream_info, +[](AVFormatContext* s, AVDictionary** options) {
        const int result = real(s, options);
        s->duration = AV_NOPTS_VALUE;
        return result;
    });
    AudioHashRecord record;
    wrapper.AudioHashFactory = RecordingAudioHash::Factory(record, 100);
    sAudioStreamInfo info{};
    EXPECT_EQ(Process(file, info, false, nullptr), 3);
    EXPECT_EQ(info.Status, kAudioStatusFailed);
    EXPECT_EQ(record.InitCalls, 0);
    EXPECT_EQ(log.records(QStringLiteral("AVcodec")), QStringList{QStringLiteral("ProcessAudio: AVcodec: Failed!")});
}

TEST_F(AVcodecAudioTest, AnAudioDurationNeverComesFromAStaleVideoFrameRate)
{
    // A stream that tells its frame count but not its duration.
    const QString file = Make("pcm_s16le", "wav", 1, 16);
    static decltype(gFfmpeg.avformat_find_stream_info) real = nullptr;
    real = gFfmpeg.avformat_find_stream_info;
    ScopedEntry countOnly(gFfmpeg.avformat_find_stream_info, +[](AVFormatContext* s, AVDictionary** options) {
        const int result = real(s, options);
        s->streams[0]->nb_frames = 128000;
        s->streams[0]->duration = AV_NOPTS_VALUE;
        return result;
    });
    wrapper.FrameRate = AVRational{25, 1}; // left by a video
    sAudioStreamInfo info{};
    EXPECT_EQ(Process(file, info, true, nullptr), 0);
    EXPECT_EQ(info.DurationMs, 16000u);
    EXPECT_EQ(info.FrameCount, 128000);
}

TEST_F(AVcodecAudioTest, AReadErrorEndsTheLoopAsFailedAndTheBuilderStillHasTheLastWord)
{
    const QString file = Make("pcm_s16le", "wav", 2, 16);
    static int reads = 0;
    static decltype(gFfmpeg.av_read_frame) real = nullptr;
    real = gFfmpeg.av_read_frame;
    reads = 0;
    ScopedEntry failing(gFfmpeg.av_read_frame, +[](AVFormatContext* s, AVPacket* p) {
        return ++reads > 3 ? AVERROR(EIO) : real(s, p);
    });
    AudioHashRecord record;
    wrapper.AudioHashFactory = RecordingAudioHash::Factory(record, size_t(16 * kRate));
    sAudioStreamInfo info{};
    EXPECT_EQ(Process(file, info, false, nullptr), 3);
    EXPECT_EQ(info.Status, kAudioStatusTooLittle);
    EXPECT_FALSE(record.Samples.empty());
    EXPECT_TRUE(wrapper.LogText.endsWith(QStringLiteral("\r\nAvCodecError=%1").arg(AVERROR(EIO))));

    reads = 0;
    sWavBuffer pcm;
    sAudioStreamInfo played{};
    EXPECT_EQ(Process(file, played, false, &pcm), 3);
    EXPECT_EQ(played.Status, kAudioStatusFailed);
}

TEST_F(AVcodecAudioTest, AnAbortStopsAfterThePacketInHandAndAnswersOne)
{
    const QString file = Make("pcm_s16le", "wav", 2, 16);
    std::atomic<bool> abort{true};
    TAVcodec aborting(&abort);
    AudioHashRecord record;
    aborting.AudioHashFactory = RecordingAudioHash::Factory(record, size_t(16 * kRate));
    aborting.BeginFile(file, QStringLiteral("item"));
    sAudioStreamInfo info{};
    EXPECT_EQ(aborting.ProcessAudio(info, false, nullptr), 1);
    EXPECT_EQ(record.AddCalls, 1);
    EXPECT_EQ(record.ComputeCalls, 1);
    EXPECT_EQ(info.Status, kAudioStatusTooLittle);

    MediaInfoRecord tags;
    aborting.BeginFile(file, QStringLiteral("item"));
    EXPECT_EQ(aborting.ProcessMetadata(uint16_t(FF_WAV), tags, MI_TITLE), 1);
}

} // namespace
