// The Media Foundation and Windows Media readers over files that ffmpeg
// makes: their stream properties beside ffprobe's, the PCM that reaches the
// fingerprint builder, and their failures.

#include "decode/AVcodecLibraries.h"
#include "decode/MicrosoftMediaFoundation.h"
#include "decode/WaveTagCodecIds.h"
#include "decode/WindowsMediaFormat.h"
#include "AVcodecTestSupport.h"
#include "RecordingAudioHash.h"
#include "foundation/ExceptionEx.h"
#include "model/ScanItemTestSupport.h"
#include "platform/FileNames.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <unistd.h>
#include <functional>

using avcodectest::ProbeValue;
using avcodectest::RunTool;
using decodetest::AudioHashRecord;
using decodetest::RecordingAudioHash;

namespace {

// A 440 Hz tone of `seconds` through ffmpeg's own source.
QStringList Tone(int seconds, int rate = 44100, int channels = 2)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
            QStringLiteral("-ac"), QString::number(channels)};
}

struct ReaderCall {
    const char* Name;
    std::function<void(sAudioStreamInfo&, TScanItem*)> GetInfo;
    std::function<void(sAudioStreamInfo&, TScanItem*)> GetInfoData;
};

} // namespace

class AudioReadersTest : public scanitemtest::ScanItemFixture {
protected:
    static void SetUpTestSuite()
    {
        ffmpeg = new avcodectest::ScopedFfmpeg;
        folder = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        delete folder;
        delete ffmpeg;
    }
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        ASSERT_TRUE(ffmpeg->Loaded());
        ASSERT_EQ(MicrosoftMediaFoundation::MFStartup(), 1);
    }
    void TearDown() override
    {
        MicrosoftMediaFoundation::MFShutdownIfStarted();
        ScanItemFixture::TearDown();
    }

    // The file `name`, made by ffmpeg with `arguments` once per suite.
    static QString Make(const QString& name, const QStringList& arguments)
    {
        const QString path = folder->path() + u'/' + name;
        if (!QFile::exists(path)) {
            const QStringList all = QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                                QStringLiteral("error"), QStringLiteral("-y")} +
                                    arguments + QStringList{path};
            EXPECT_EQ(RunTool(QStringLiteral("ffmpeg"), all).exitCode, 0) << name.toStdString();
        }
        return name;
    }
    std::unique_ptr<TScanItem> Item(const QString& name)
    {
        return ScanItemFixture::Make(folder->path(), name, uint64_t(QFile(folder->path() + u'/' + name).size()));
    }

    // Both readers, each with builders that record into `record`.
    std::vector<ReaderCall> Readers(AudioHashRecord& record, size_t wanted)
    {
        mmf = std::make_unique<TMMF>(nullptr, RecordingAudioHash::Factory(record, wanted));
        wmf = std::make_unique<TWindowsMediaFormat>(nullptr, RecordingAudioHash::Factory(record, wanted));
        return {
            {"MMF", [this](auto& i, auto* item) { mmf->GetInfo(i, item); },
             [this](auto& i, auto* item) { mmf->GetInfoData(i, item); }},
            {"WMF", [this](auto& i, auto* item) { wmf->GetInfo(i, item); },
             [this](auto& i, auto* item) { wmf->GetInfoData(i, item); }},
        };
    }

    static inline avcodectest::ScopedFfmpeg* ffmpeg = nullptr;
    static inline QTemporaryDir* folder = nullptr;
    std::unique_ptr<TMMF> mmf;
    std::unique_ptr<TWindowsMediaFormat> wmf;
};

TEST_F(AudioReadersTest, GetInfoAgreesWithFfprobe)
{
    const QString wma2 = Make(QStringLiteral("v2.wma"), Tone(20) + QStringList{"-c:a", "wmav2", "-b:a", "128k"});
    const QStringList files = {
        Make(QStringLiteral("v1.wma"), Tone(20) + QStringList{"-c:a", "wmav1", "-b:a", "64k"}),
        wma2,
        Make(QStringLiteral("a.mp3"), Tone(20) + QStringList{"-c:a", "libmp3lame", "-b:a", "128k"}),
        Make(QStringLiteral("a.m4a"), Tone(20) + QStringList{"-c:a", "aac", "-b:a", "96k"}),
        Make(QStringLiteral("a.flac"), Tone(20) + QStringList{"-c:a", "flac"}),
        Make(QStringLiteral("a.ogg"), Tone(20) + QStringList{"-c:a", "libvorbis"}),
        Make(QStringLiteral("a.opus"), Tone(20, 48000) + QStringList{"-c:a", "libopus"}),
        Make(QStringLiteral("s16.wav"), Tone(20) + QStringList{"-c:a", "pcm_s16le"}),
        Make(QStringLiteral("s24.wav"), Tone(20) + QStringList{"-c:a", "pcm_s24le"}),
        Make(QStringLiteral("mono8k.wav"), Tone(20, 8000, 1) + QStringList{"-c:a", "pcm_s16le"}),
        Make(QStringLiteral("surround.flac"), Tone(20, 48000, 6) + QStringList{"-c:a", "flac"}),
    };
    AudioHashRecord record;
    for (const ReaderCall& reader : Readers(record, 1)) {
        for (const QString& name : files) {
            SCOPED_TRACE(std::string(reader.Name) + " " + name.toStdString());
            const QByteArray probe = RunTool(QStringLiteral("ffprobe"),
                                             {"-v", "error", "-select_streams", "a:0", "-show_format",
                                              "-show_streams", folder->path() + u'/' + name})
                                         .out;
            const auto item = Item(name);
            sAudioStreamInfo info;
            reader.GetInfo(info, item.get());
            EXPECT_EQ(info.SampleRate, ProbeValue(probe, "sample_rate").toUInt());
            EXPECT_EQ(info.Channels, ProbeValue(probe, "channels").toUInt());
            EXPECT_EQ(info.BytesPerSample, 2u);
            bool streamRate = false;
            const uint32_t rate = ProbeValue(probe, "bit_rate").toUInt(&streamRate);
            // The stream's bit rate, else the container's (Vorbis, Opus).
            const QByteArray format = probe.mid(probe.indexOf("[FORMAT]"));
            EXPECT_EQ(info.BitRate, streamRate ? rate : ProbeValue(format, "bit_rate").toUInt());
            EXPECT_NEAR(double(info.DurationMs), ProbeValue(format, "duration").toDouble() * 1000.0, 30.0);
            EXPECT_EQ(info.FrameCount, 0);
            EXPECT_EQ(record.Samples.size(), 0u) << "GetInfo decodes nothing";
        }
    }
    // Windows Media streams name their codec by the WAVE tag.
    TWindowsMediaFormat reader(nullptr, {});
    for (const auto& [name, id] : {std::pair{QStringLiteral("v1.wma"), 86023u}, std::pair{wma2, 86024u},
                                   std::pair{QStringLiteral("a.flac"), 0u}}) {
        sAudioStreamInfo info;
        reader.GetInfo(info, Item(name).get());
        EXPECT_EQ(info.CodecId, id) << name.toStdString();
    }
}

// Names that are not UTF-8 reach the readers as their own bytes, in every
// format (as the video and picture routes open them).
TEST_F(AudioReadersTest, NamesThatAreNotUtf8AreRead)
{
    const struct {
        const char* made;
        QStringList arguments;
        QByteArray name;
    } files[] = {
        {"v2.wma", {"-c:a", "wmav2", "-b:a", "128k"}, "caf\xe9 \xff.wma"},
        {"a.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, "caf\xe9.mp3"},
        {"a.flac", {"-c:a", "flac"}, "\xe9t\xe9.flac"},
        {"s16.wav", {"-c:a", "pcm_s16le"}, "http:\xe9.wav"},
    };
    for (const auto& file : files) {
        const QString made = folder->path() + u'/' + Make(QLatin1String(file.made), Tone(20) + file.arguments);
        const qint64 size = QFile(made).size();
        const QByteArray bytes = platform::nameToBytes(folder->path()) + '/' + file.name;
        ASSERT_EQ(::link(platform::nameToBytes(made).constData(), bytes.constData()), 0) << file.made;
        const QString name = platform::nameFromBytes(file.name);
        ASSERT_TRUE(platform::hasEscapedBytes(name));
        AudioHashRecord record;
        for (const ReaderCall& reader : Readers(record, 100000)) {
            SCOPED_TRACE(std::string(reader.Name) + " " + file.made);
            record = AudioHashRecord();
            const auto item = ScanItemFixture::Make(folder->path(), name, uint64_t(size));
            sAudioStreamInfo info;
            EXPECT_NO_THROW(reader.GetInfo(info, item.get()));
            EXPECT_EQ(info.SampleRate, 44100u);
            EXPECT_NO_THROW(reader.GetInfoData(info, item.get()));
            EXPECT_EQ(info.Status, kAudioStatusOk);
            EXPECT_GE(record.Samples.size(), 100000u);
        }
        EXPECT_EQ(::unlink(bytes.constData()), 0);
    }
}

TEST_F(AudioReadersTest, GetInfoDataFeedsInterleavedFramesUntilTheBuilderIsFull)
{
    const QString mp3 = Make(QStringLiteral("a.mp3"), Tone(20) + QStringList{"-c:a", "libmp3lame", "-b:a", "128k"});
    const QString surround = Make(QStringLiteral("surround.flac"), Tone(20, 48000, 6) + QStringList{"-c:a", "flac"});
    const QString s24 = Make(QStringLiteral("s24.wav"), Tone(20) + QStringList{"-c:a", "pcm_s24le"});
    for (const QString& name : {mp3, surround, s24}) {
        AudioHashRecord record;
        for (const ReaderCall& reader : Readers(record, 100000)) {
            SCOPED_TRACE(std::string(reader.Name) + " " + name.toStdString());
            record = AudioHashRecord();
            sAudioStreamInfo info;
            reader.GetInfoData(info, Item(name).get());
            EXPECT_EQ(info.Status, kAudioStatusOk);
            EXPECT_EQ(record.InitCalls, 1);
            EXPECT_EQ(record.ComputeCalls, 1);
            for (int32_t channels : record.Channels)
                ASSERT_EQ(uint32_t(channels), info.Channels);
            // Full after 100000 samples: at most the frame in hand is more.
            EXPECT_GE(record.Samples.size(), 100000u);
            EXPECT_LT(record.Samples.size(), 100000u + 4608u * info.Channels);
            // ffmpeg's tone peaks at an eighth of full scale (less 3 dB where
            // it was spread over two channels): as 16-bit samples whatever
            // the source's width, not its raw bytes.
            int peak = 0;
            for (int16_t sample : record.Samples)
                peak = std::max(peak, std::abs(int(sample)));
            EXPECT_GT(peak, 2500);
            EXPECT_LT(peak, 4200);
        }
    }
}

TEST_F(AudioReadersTest, GetInfoDataReadsTheBestStreamToItsEnd)
{
    const QString both = Make(QStringLiteral("two.mkv"),
                              QStringList{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=16", "-f",
                                          "lavfi", "-i", "sine=frequency=300:sample_rate=22050:duration=16", "-f",
                                          "lavfi", "-i", "sine=frequency=500:sample_rate=44100:duration=16", "-map",
                                          "0", "-map", "1", "-map", "2", "-ac", "1", "-c:a", "flac", "-c:v",
                                          "mpeg4"});
    AudioHashRecord record;
    for (const ReaderCall& reader : Readers(record, 100000000)) {
        SCOPED_TRACE(reader.Name);
        record = AudioHashRecord();
        sAudioStreamInfo info;
        reader.GetInfoData(info, Item(both).get());
        // Ended with the file: too little for the builder.
        EXPECT_EQ(info.Status, kAudioStatusTooLittle);
        EXPECT_EQ(record.ComputeCalls, 1);
        // One stream's samples only, its whole length and no more.
        const double expected = double(info.SampleRate) * 16.0;
        EXPECT_NEAR(double(record.Samples.size()), expected, info.SampleRate * 0.05);
    }
}

TEST_F(AudioReadersTest, StreamsTheBuilderRefusesAreNotRead)
{
    const QString shortOne = Make(QStringLiteral("short.flac"), Tone(10) + QStringList{"-c:a", "flac"});
    const QString lowRate = Make(QStringLiteral("low.wav"), Tone(20, 4000, 1) + QStringList{"-c:a", "pcm_s16le"});
    AudioHashRecord record;
    for (const ReaderCall& reader : Readers(record, 1000)) {
        for (const auto& [name, status] : {std::pair{shortOne, kAudioStatusTooShort}, std::pair{lowRate, kAudioStatusFailed}}) {
            SCOPED_TRACE(std::string(reader.Name) + " " + name.toStdString());
            record = AudioHashRecord();
            sAudioStreamInfo info;
            reader.GetInfoData(info, Item(name).get());
            EXPECT_EQ(info.Status, status);
            EXPECT_EQ(record.AddCalls, 0);
        }
    }
}

TEST_F(AudioReadersTest, UnreadableFilesThrowTheReadersMessages)
{
    const QString video = Make(QStringLiteral("silent.mp4"),
                               QStringList{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=2", "-c:v", "mpeg4"});
    // An MP4 whose index at the end was cut off.
    const QString whole = Make(QStringLiteral("cut.m4a"), Tone(20) + QStringList{"-c:a", "aac"});
    {
        QFile file(folder->path() + u'/' + whole);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    const QString missing = QStringLiteral("missing.mp3");
    AudioHashRecord record;
    TMMF mmfReader(nullptr, RecordingAudioHash::Factory(record, 1000));
    TWindowsMediaFormat wmfReader(nullptr, RecordingAudioHash::Factory(record, 1000));
    const auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const ExceptionEx& e) {
            return e.Message;
        }
        return QString();
    };
    for (const QString& name : {video, whole, missing}) {
        SCOPED_TRACE(name.toStdString());
        const auto item = Item(name);
        sAudioStreamInfo info;
        EXPECT_EQ(message([&] { mmfReader.GetInfo(info, item.get()); }), "MMF: Cannot process this file.");
        EXPECT_EQ(message([&] { mmfReader.GetInfoData(info, item.get()); }), "MMF: Cannot process this file.");
        EXPECT_EQ(message([&] { wmfReader.GetInfo(info, item.get()); }), "WMF: Cannot retrive info.");
        EXPECT_EQ(message([&] { wmfReader.GetInfoData(info, item.get()); }), "WMF: Cannot process this file.");
    }
    // A reader that did not start throws as well instead of leaving zeros.
    MicrosoftMediaFoundation::MFShutdownIfStarted();
    const QString good = Make(QStringLiteral("a.flac"), Tone(20) + QStringList{"-c:a", "flac"});
    sAudioStreamInfo info;
    EXPECT_EQ(message([&] { mmfReader.GetInfo(info, Item(good).get()); }), "MMF: Cannot process this file.");
    EXPECT_EQ(record.InitCalls, 0);
}

TEST_F(AudioReadersTest, AReadFailureComputesTheFingerprintThenThrows)
{
    // Its index first, so that it opens; its samples cut off after 12 s.
    const QString cut = Make(QStringLiteral("cutdata.m4a"),
                             Tone(20) + QStringList{"-c:a", "aac", "-movflags", "+faststart"});
    {
        QFile file(folder->path() + u'/' + cut);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() * 6 / 10));
    }
    AudioHashRecord record;
    for (const ReaderCall& reader : Readers(record, 100000000)) {
        SCOPED_TRACE(reader.Name);
        record = AudioHashRecord();
        sAudioStreamInfo info;
        EXPECT_THROW(reader.GetInfoData(info, Item(cut).get()), ExceptionEx);
        EXPECT_EQ(record.ComputeCalls, 1);
        EXPECT_EQ(info.Status, kAudioStatusTooLittle);
        EXPECT_GT(record.Samples.size(), 44100u * 2 * 5);
    }
}
