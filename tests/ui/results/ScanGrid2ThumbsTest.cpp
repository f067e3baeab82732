/*
 * Tests the thumbnail thread against real decoders, using files made by external tools (convert,
 * heif-enc, ffmpeg, exiftool). Each test gives an item its own card that names the thumbnail
 * codec, queues a job and waits for the item's report on the message target. It then checks the
 * item's thumbnail status and reads the own-cache file's size, alpha and format with identify. The
 * fixture's hooks follow a fixed order: StartThread creates the thread, the test sets Clock,
 * Shell, BeforeDecode or StartHook, and only then calls Start. Items and cards stay in the
 * fixture's vectors so the pointers in jobs stay valid.
 */
#include "ui/results/ScanGrid2Thumbs.h"

#include "decode/BitmapEx.h"
#include "decode/Heif.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/ExceptionEx.h"
#include "decode/AVcodecTestSupport.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemTestSupport.h"
#include "model/ScanItemThumbnails.h"
#include "platform/Messages.h"
#include "settings/Settings.h"
#include "ui/results/ScanGrid.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Waits up to 120 seconds. A non-zero exit code fails the current test, but the trimmed standard
// output is returned either way, so callers still get an answer to compare.
QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(120000);
    EXPECT_EQ(process.exitCode(), 0) << tool.toStdString() << " " << arguments.join(u' ').toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// "width height alpha format" of a picture file, as identify reads it.
QString identify(const QString& path)
{
    // The format gives width, height, alpha flag and image format, so an answer looks like "512
    // 384 False JPEG".
    return runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %A %m"), path});
}

// ready holds the items in the order their WM_GridThumbnailReady reports arrived. done counts
// WM_GridThumbnailsDone messages.
class ThumbThreadTest : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        // These callbacks run only while WaitForReports or another event pump processes the main
        // thread's events.
        target = std::make_unique<platform::MessageTarget>(
            [this](uint32_t message, uintptr_t wParam, intptr_t, std::unique_ptr<platform::MessagePayload>) {
                if (message == WM_GridThumbnailReady)
                    ready.push_back(reinterpret_cast<TScanItem*>(wParam));
                else if (message == WM_GridThumbnailsDone)
                    ++done;
            });
    }
    void TearDown() override
    {
        // The thread goes first, so no running job still touches the target, the items or their
        // cards when they are destroyed.
        thread.reset();
        target.reset();
        items.clear();
        ScanItemFixture::TearDown();
    }

    void StartThread()
    {
        // Thumbnails from FFmpeg and HEIF fit this 640 x 360 screen. The fixed clock of 5000 makes
        // retry ticks exact, as in the busy-shell test's 5000 + 250.
        thread = std::make_unique<TStackExtractThumbnailTh>(QSize(640, 360));
        thread->Clock = [] { return uint64_t(5000); };
    }

    // A file made by the tool's arguments, and its item with its own card.
    TScanItem& Item(const QString& name, uint32_t codec, uint8_t kind = FT_IMAGE, bool transparent = false)
    {
        // Each item gets its own card, so a test may overwrite it (FF, eCodecHash or a whole
        // built-in card) without touching other items. unique_ptr keeps each card's address stable
        // while the vector grows.
        cards.push_back(std::make_unique<IdCard>());
        IdCard& card = *cards.back();
        card.FT = kind;
        card.eCodecThumb = codec;
        card.eCodecViewer = eCodecImageReader;
        card.Transparent = transparent ? 1 : 0;
        items.push_back(Make(files.path(), name, 10));
        TScanItem& item = *items.back();
        item.Card = &card;
        item.CreateGroupState(false);
        return item;
    }

    // Returns the thread's answer, where 0 means the thread accepted the job and now owns it. On
    // any other answer the job is still ours and is deleted here. status is the status the item
    // had when queued, as a retry passes kThumbShellBusy. The queued status is set before the
    // push, as the grid does.
    int32_t Queue(TScanItem& item, uint8_t status = kThumbNone)
    {
        auto* job = new TThumbnailJob;
        job->Item = &item;
        job->Size = -1;
        job->Window = target->handle();
        job->StatusAtQueueing = status;
        job->Path = files.path() + u'/' + *item.Name;
        item.GroupState->ThumbStatus = kThumbQueued;
        TThumbnailJob* evicted = nullptr;
        const int32_t answer = thread->PushJob(job, false, evicted);
        if (answer != 0)
            delete job;
        return answer;
    }

    void WaitForReports(size_t count)
    {
        // Polls every 2 ms for up to 120 seconds, pumping events so the target's callback can
        // record reports. The assertion fails when fewer than count reports arrived.
        const QDeadlineTimer deadline(120000);
        while (ready.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        ASSERT_EQ(ready.size(), count);
    }

    QString Path(const QString& name) const { return files.path() + u'/' + name; }

    QTemporaryDir files;
    std::unique_ptr<platform::MessageTarget> target;
    std::unique_ptr<TStackExtractThumbnailTh> thread;
    std::vector<std::unique_ptr<IdCard>> cards;
    std::vector<std::unique_ptr<TScanItem>> items;
    std::vector<TScanItem*> ready;
    int done = 0;
};

// The six cases run one at a time: each is queued only after the previous one reported, so
// ready.back() is the case's own item.
TEST_F(ThumbThreadTest, EachDecoderStoresItsThumbnailInTheOwnCache)
{
    // Loads the HEIF decoder's resources before the shot.heic case needs them.
    heif::LoadRessources();
    runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("1600x1200"),
                                        QStringLiteral("gradient:red-blue"), Path(QStringLiteral("photo.jpg"))});
    runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("xc:none"),
                                        QStringLiteral("-fill"), QStringLiteral("red"), QStringLiteral("-draw"),
                                        QStringLiteral("circle 150,100 150,10"), Path(QStringLiteral("logo.png"))});
    runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("1280x960"),
                                        QStringLiteral("gradient:green-yellow"), Path(QStringLiteral("src.png"))});
    runTool(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("50"), QStringLiteral("-o"),
                                         Path(QStringLiteral("shot.heic")), Path(QStringLiteral("src.png"))});
    // A .jpg file whose few bytes hold no decodable picture, so the JPEG decoder ends in
    // kThumbFailed.
    QFile broken(Path(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xff\xd8\xff\xe0 not a picture");
    broken.close();

    struct Case {
        const char* name;
        uint32_t codec;
        bool transparent;
        uint8_t status;
        // identify's answer for the own-cache file: at most 512 pixels, HEIF at
        // the screen's 640 x 360.
        const char* picture;
    };
    // Worked sizes: photo.jpg at 1600 x 1200 scaled to 512 wide gives 512 x 384. logo.png at 300 x
    // 200 is under 512 and keeps its size and its alpha. shot.heic comes from a 1280 x 960 source
    // and fits the 360-pixel height. Codec 0 names no decoder and fails.
    const Case cases[] = {
        {"photo.jpg", eCodecShellThumb, false, kThumbOwnCache, "512 384 False JPEG"},
        {"logo.png", eCodecShellThumb, true, kThumbOwnCache, "300 200 True PNG"},
        {"shot.heic", eCodecHeif, false, kThumbOwnCache, "479 360 False JPEG"},
        {"photo.jpg", eCodecJpeg, false, kThumbOwnCache, "512 384 False JPEG"},
        {"photo.jpg", 0, false, kThumbFailed, ""},
        {"broken.jpg", eCodecJpeg, false, kThumbFailed, ""},
    };
    StartThread();
    thread->Start();
    std::vector<TScanItem*> asked;
    for (const Case& c : cases) {
        TScanItem& item = Item(QString::fromLatin1(c.name), c.codec, FT_IMAGE, c.transparent);
        asked.push_back(&item);
        ASSERT_EQ(Queue(item), 0);
        WaitForReports(asked.size());
        // The trace names both file and codec, because photo.jpg appears with three codecs.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.codec));
        EXPECT_EQ(item.GroupState->ThumbStatus.load(), c.status);
        EXPECT_EQ(ready.back(), &item);
        QString own;
        // GetThumbnailPath can throw ExceptionEx. The failure reports the exception's message and
        // dump rather than letting the test abort.
        try {
            own = GetThumbnailPath(item);
        } catch (const ExceptionEx& e) {
            FAIL() << e.Message.toStdString() << " " << e.Dump.toStdString();
        }
        // An empty picture string marks a failing case, which has no own-cache file to identify.
        if (*c.picture != 0)
            EXPECT_EQ(identify(own), QString::fromLatin1(c.picture));
        // Items of one file share their own-cache file.
        QFile::remove(own);
    }
    // One done message per case is expected, because each job found an otherwise empty queue.
    EXPECT_EQ(done, int(std::size(cases)));
}

TEST_F(ThumbThreadTest, AudioFilesGiveTheirCoverOrNoThumbnail)
{
    // The 700 x 700 cover is square, so its thumbnail comes out at 512 x 512.
    runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("700x700"), QStringLiteral("xc:purple"),
                                        Path(QStringLiteral("cover.jpg"))});
    // A one-second sine tone from ffmpeg's lavfi input. cover adds the JPEG as a second stream
    // copied unchanged and marked attached_pic, so the audio file carries embedded art.
    const QStringList tone{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=1")};
    const QStringList cover{QStringLiteral("-i"), Path(QStringLiteral("cover.jpg")), QStringLiteral("-map"),
                            QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c:v"),
                            QStringLiteral("copy"), QStringLiteral("-disposition:v"), QStringLiteral("attached_pic")};
    const QString mp3 = QStringLiteral("libmp3lame");
    // The MP3 with a cover is written with ID3v2.3 tags. The files without cover have only the
    // tone, and their reader gives no thumbnail (kThumbFailed).
    runTool(QStringLiteral("ffmpeg"), tone + cover + QStringList{QStringLiteral("-c:a"), mp3, QStringLiteral("-id3v2_version"),
                                                                 QStringLiteral("3"), Path(QStringLiteral("with.mp3"))});
    runTool(QStringLiteral("ffmpeg"), tone + QStringList{QStringLiteral("-c:a"), mp3, Path(QStringLiteral("without.mp3"))});
    runTool(QStringLiteral("ffmpeg"), tone + cover + QStringList{QStringLiteral("-c:a"), QStringLiteral("flac"),
                                                                 Path(QStringLiteral("with.flac"))});
    runTool(QStringLiteral("ffmpeg"), tone + QStringList{QStringLiteral("-c:a"), QStringLiteral("flac"),
                                                         Path(QStringLiteral("without.flac"))});
    struct Case {
        const char* name;
        const char* extension;
        uint8_t status;
    };
    const Case cases[] = {
        {"with.mp3", ".mp3", kThumbOwnCache},
        {"without.mp3", ".mp3", kThumbFailed},
        {"with.flac", ".flac", kThumbOwnCache},
        {"without.flac", ".flac", kThumbFailed},
    };
    StartThread();
    thread->Start();
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScanItem& item = Item(QString::fromLatin1(c.name), eCodecAudioTags, FT_AUDIO);
        // The audio tag reader takes its file format from the card. The built-in card of the
        // extension supplies FF, while the codec stays eCodecAudioTags.
        cards.back()->FF = Card(QString::fromLatin1(c.extension))->FF;
        ASSERT_EQ(Queue(item), 0);
        WaitForReports(++asked);
        EXPECT_EQ(item.GroupState->ThumbStatus.load(), c.status);
        if (c.status == kThumbOwnCache)
            EXPECT_EQ(identify(GetThumbnailPath(item)), QStringLiteral("512 512 False JPEG"));
    }
}

// Each case checks that the built-in card for its extension already picks FFmpeg, then copies that
// whole card over the item's card. The job therefore runs with the real card and FFmpeg as its
// codec.
TEST_F(ThumbThreadTest, FFmpegMakesThumbnailsOfPicturesAndVideosWithTheirCards)
{
    runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("1200x900"),
                                        QStringLiteral("gradient:red-blue"), Path(QStringLiteral("layered.psd"))});
    runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("1000x500"),
                                        QStringLiteral("gradient:green-yellow"), Path(QStringLiteral("web.webp"))});
    runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                       QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=640x360:rate=25:d=3"), QStringLiteral("-pix_fmt"),
                                       QStringLiteral("yuv420p"), Path(QStringLiteral("clip.mp4"))});
    QFile broken(Path(QStringLiteral("broken.psd")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("8BPS then nothing of a picture");
    broken.close();

    struct Case {
        const char* name;
        const char* extension;
        uint8_t kind;
        uint8_t status;
        // identify's answer for the own-cache file: FFmpeg's thumbnails fit
        // the thread's screen of 640 x 360.
        const char* picture;
    };
    // Worked sizes inside 640 x 360: layered.psd at 1200 x 900 is held to 360 high. web.webp at
    // 1000 x 500 is held to 640 wide, giving 640 x 320. clip.mp4 already is 640 x 360. broken.psd
    // has only the PSD signature and fails.
    const Case cases[] = {
        {"layered.psd", ".psd", FT_IMAGE, kThumbOwnCache, "479 360 False JPEG"},
        {"web.webp", ".webp", FT_IMAGE, kThumbOwnCache, "640 320 False JPEG"},
        {"clip.mp4", ".mp4", FT_VIDEO, kThumbOwnCache, "640 360 False JPEG"},
        {"broken.psd", ".psd", FT_IMAGE, kThumbFailed, ""},
    };
    // The FFmpeg libraries must be loaded before the thread decodes. The test stops if they cannot
    // be.
    const avcodectest::ScopedFfmpeg ffmpeg;
    ASSERT_TRUE(ffmpeg.Loaded());
    StartThread();
    thread->Start();
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IdCard& builtIn = *Card(QString::fromLatin1(c.extension));
        ASSERT_EQ(builtIn.eCodecThumb, uint32_t(eCodecFFmpeg));
        TScanItem& item = Item(QString::fromLatin1(c.name), eCodecFFmpeg, c.kind);
        *cards.back() = builtIn;
        ASSERT_EQ(Queue(item), 0);
        WaitForReports(++asked);
        EXPECT_EQ(item.GroupState->ThumbStatus.load(), c.status);
        if (*c.picture != 0)
            EXPECT_EQ(identify(GetThumbnailPath(item)), QString::fromLatin1(c.picture));
    }
}

TEST_F(ThumbThreadTest, ACameraPreviewLosesItsBarsAndTurnsUnlessItsDeviceIsExcluded)
{
    // A 3:2 picture turned by its orientation, with a 4:3 preview of the same
    // orientation: red over blue between black bars.
    const QString preview = Path(QStringLiteral("preview.jpg"));
    // Worked layout: a 640 x 427 red field with a 640 x 213 blue band at its bottom, centred on a
    // 640 x 480 black canvas. The bars fill the rows above and below the 427-high picture. With
    // the bars cut, 640 x 427 scaled to 512 wide gives 512 x 341, or 341 x 512 after a quarter
    // turn.
    runTool(QStringLiteral("convert"),
            {QStringLiteral("-size"), QStringLiteral("640x427"), QStringLiteral("xc:red"), QStringLiteral("("),
             QStringLiteral("-size"), QStringLiteral("640x213"), QStringLiteral("xc:blue"), QStringLiteral(")"),
             QStringLiteral("-gravity"), QStringLiteral("south"), QStringLiteral("-composite"), QStringLiteral("-background"),
             QStringLiteral("black"), QStringLiteral("-gravity"), QStringLiteral("center"), QStringLiteral("-extent"),
             QStringLiteral("640x480"), preview});
    // Orientation: where the preview's red top ends up once upright, and the
    // thumbnail's size with the bars gone.
    struct Case {
        int orientation;
        const char* size;
        QPoint red; // fractions of the thumbnail, in quarters
        QPoint blue;
    };
    const Case cases[] = {
        {6, "341 512 False JPEG", {3, 2}, {0, 2}}, // a quarter turn clockwise
        {8, "341 512 False JPEG", {0, 2}, {3, 2}}, // a quarter turn anticlockwise
        {3, "512 341 False JPEG", {2, 3}, {2, 0}}, // a half turn
    };
    // Each camera file is a 1500 x 1000 grey JPEG with make Cam and model One. It has the same
    // orientation in IFD0 and IFD1 and embeds the preview as its EXIF thumbnail.
    const auto makeCamera = [&](const QString& name, int orientation) {
        const QString path = Path(name);
        runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("1500x1000"), QStringLiteral("xc:gray"), path});
        const QString tag = QString::number(orientation);
        runTool(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                             QStringLiteral("-Make=Cam"), QStringLiteral("-Model=One"),
                                             QStringLiteral("-Orientation#=") + tag, QStringLiteral("-IFD1:Orientation#=") + tag,
                                             QStringLiteral("-ThumbnailImage<=") + preview, path});
    };
    for (const Case& c : cases)
        makeCamera(QStringLiteral("camera%1.jpg").arg(c.orientation), c.orientation);
    makeCamera(QStringLiteral("excluded.jpg"), 6);
    StartThread();
    int shellCalls = 0;
    // The shell stub counts its calls. shellCalls staying 0 shows that all three cameras were
    // served from their previews.
    thread->Shell = [&shellCalls](const QString&, TBitmapEx*, platform::PngImage*, int) {
        ++shellCalls;
        return 2;
    };
    thread->Start();

    size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        TScanItem& camera = Item(QStringLiteral("camera%1.jpg").arg(c.orientation), eCodecCameraRaw);
        ASSERT_EQ(Queue(camera), 0);
        WaitForReports(++reports);
        EXPECT_EQ(camera.GroupState->ThumbStatus.load(), kThumbOwnCache);
        const QString own = GetThumbnailPath(camera);
        EXPECT_EQ(identify(own), QString::fromLatin1(c.size));
        const QImage thumb(own);
        // Samples 3 pixels past a quarter point, clamped to 4 pixels from the far edge. Example on
        // 341 x 512 with quarters (3, 2): x = 3*341/4 + 3 = 258 and y = 2*512/4 + 3 = 259.
        const auto at = [&thumb](QPoint quarters) {
            return thumb.pixelColor(std::min(thumb.width() - 4, quarters.x() * thumb.width() / 4 + 3),
                                    std::min(thumb.height() - 4, quarters.y() * thumb.height() / 4 + 3));
        };
        EXPECT_GT(at(c.red).red(), 200);
        EXPECT_GT(at(c.blue).blue(), 200);
    }
    EXPECT_EQ(shellCalls, 0);

    // ETDMM lists devices as make:model entries ending in '|'. Listing Cam:One makes the thread
    // skip this camera's preview and call the shell once. With this stub, the item ends failed.
    // The setting is restored right after the report.
    const QByteArray listed = Settings.ETDMM.get();
    Settings.ETDMM.set(QByteArray("Other:Two|Cam:One|"));
    TScanItem& excluded = Item(QStringLiteral("excluded.jpg"), eCodecCameraRaw);
    ASSERT_EQ(Queue(excluded), 0);
    WaitForReports(reports + 1);
    Settings.ETDMM.set(listed);
    EXPECT_EQ(shellCalls, 1);
    EXPECT_EQ(excluded.GroupState->ThumbStatus.load(), kThumbFailed);
}

TEST_F(ThumbThreadTest, AShellStillBusyWaitsAndTheNextJobTakesAnotherDecoder)
{
    runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("800x600"), QStringLiteral("xc:orange"),
                                        Path(QStringLiteral("busy.jpg"))});
    StartThread();
    int shellCalls = 0;
    // Returning -1 makes the thread mark the item kThumbShellBusy and set a retry tick 250 after
    // the clock.
    thread->Shell = [&shellCalls](const QString&, TBitmapEx*, platform::PngImage*, int) {
        ++shellCalls;
        return -1;
    };
    thread->Start();
    TScanItem& item = Item(QStringLiteral("busy.jpg"), eCodecShellThumb);
    // With the hash codec also set to the shell, the retry cannot fall back to the hash decoder.
    cards.back()->eCodecHash = eCodecShellThumb;
    ASSERT_EQ(Queue(item), 0);
    WaitForReports(1);
    EXPECT_EQ(item.GroupState->ThumbStatus.load(), kThumbShellBusy);
    EXPECT_EQ(item.GroupState->ThumbRetryTick.load(), 5000u + 250u);
    // The hash decoder is the shell too: the viewer's decoder makes it.
    ASSERT_EQ(Queue(item, kThumbShellBusy), 0);
    WaitForReports(2);
    EXPECT_EQ(shellCalls, 1);
    EXPECT_EQ(item.GroupState->ThumbStatus.load(), kThumbOwnCache);
    EXPECT_EQ(identify(GetThumbnailPath(item)), QStringLiteral("512 384 False JPEG"));
}

TEST_F(ThumbThreadTest, AThrowingJobGivesNoThumbnailAndTheNextJobRuns)
{
    runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:teal"),
                                        Path(QStringLiteral("a.jpg"))});
    runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:teal"),
                                        Path(QStringLiteral("b.jpg"))});
    StartThread();
    TScanItem& first = Item(QStringLiteral("a.jpg"), eCodecShellThumb);
    TScanItem& second = Item(QStringLiteral("b.jpg"), eCodecShellThumb);
    // The hook throws only for the first item. Both jobs are queued before either reports, so the
    // second must run after the first one's exception.
    thread->BeforeDecode = [&first](const TThumbnailJob& job) {
        if (job.Item == &first)
            throw std::runtime_error("decoder failed");
    };
    thread->Start();
    ASSERT_EQ(Queue(first), 0);
    ASSERT_EQ(Queue(second), 0);
    WaitForReports(2);
    EXPECT_EQ(first.GroupState->ThumbStatus.load(), kThumbFailed);
    // The failed job leaves no own-cache file behind.
    EXPECT_FALSE(QFile::exists(GetThumbnailPath(first)));
    EXPECT_EQ(second.GroupState->ThumbStatus.load(), kThumbOwnCache);
}

TEST_F(ThumbThreadTest, AFailedStartRefusesEveryPush)
{
    StartThread();
    // A false StartHook makes the start fail. The loop waits up to 60 seconds for StartFailed, and
    // the push that follows is refused with PUSH_NOT_STARTED, so Queue deletes the job.
    thread->StartHook = [] { return false; };
    thread->Start();
    const QDeadlineTimer deadline(60000);
    while (!thread->StartFailed() && !deadline.hasExpired())
        QThread::msleep(1);
    TScanItem& item = Item(QStringLiteral("never.jpg"), eCodecShellThumb);
    EXPECT_EQ(Queue(item), TStackTh::PUSH_NOT_STARTED);
}

TEST_F(ThumbThreadTest, DestroyingTheThreadDuringALongDecodeFreesTheQueuedJobs)
{
    StartThread();
    std::atomic<bool> decoding{false};
    TStackExtractThumbnailTh* worker = thread.get();
    // The first job to decode blocks here until the thread is told to terminate, then throws. The
    // other five stay queued while the thread is destroyed. worker is a raw pointer because the
    // lambda must not hold the unique_ptr.
    thread->BeforeDecode = [&decoding, worker](const TThumbnailJob&) {
        decoding = true;
        while (!worker->Terminated())
            QThread::msleep(1);
        throw std::runtime_error("stopped");
    };
    thread->Start();
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(Queue(Item(QStringLiteral("f%1.jpg").arg(i), eCodecShellThumb)), 0);
    const QDeadlineTimer deadline(60000);
    while (!decoding && !deadline.hasExpired())
        QThread::msleep(1);
    ASSERT_TRUE(decoding);
    // The queued jobs go with the thread: the leak checker sees any left.
    thread.reset();
    QCoreApplication::processEvents();
    // Only the interrupted first job may have reported. The five still queued must report nothing.
    EXPECT_LE(ready.size(), 1u);
}

} // namespace
