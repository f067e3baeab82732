/*
 * Drives the viewer over real files that a fixture shell script creates and the real decoders
 * read, on an injected 1920 x 1080 screen. It compares what is shown with reference PNGs by mean
 * pixel difference. The suite loads FFmpeg, the HEIF resources and the media info readers once,
 * and runs the script into one temporary folder that every test shares. Each test builds one group
 * with Group, calls Open, and then visits cells with Shown, which waits until the viewer has
 * nothing outstanding before it reads the picture area.
 */
#include "ViewerTestSupport.h"

#include "decode/AVcodecTestSupport.h"
#include "decode/Heif.h"
#include "metadata/MediaInfoReaders.h"
#include "model/ScanItemThumbnails.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using viewertest::meanDifference;
using viewertest::WaitFor;

// Waits up to 900,000 ms for the tool. A non-zero exit code fails the current test and reports the
// command line and its standard error. The trimmed standard output is returned either way.
QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(900000);
    EXPECT_EQ(process.exitCode(), 0) << tool.toStdString() << " " << arguments.join(u' ').toStdString() << "\n"
                                     << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Real files of the fixture script, read by the real decoders, on a screen
// of 1920 x 1080.
class ViewerPicturesTest : public viewertest::ViewerFixture {
protected:
    static void SetUpTestSuite()
    {
        // Both objects are kept in static members for the whole suite, and TearDownTestSuite
        // deletes them and sets them back to null.
        ffmpeg = new avcodectest::ScopedFfmpeg;
        heif::LoadRessources();
        // As the start-up connects them: the EXIF orientation and previews.
        ConnectMediaInfoReaders();
        folder = new QTemporaryDir;
        // The script's path comes from the ZENTROVO_TEST_DATA environment variable, and it writes
        // the test files and their references into the temporary folder.
        runTool(QStringLiteral("sh"),
                {qEnvironmentVariable("ZENTROVO_TEST_DATA") + QStringLiteral("/viewer/make-viewer-fixtures.sh"),
                 folder->path(), QStringLiteral("small")});
    }
    static void TearDownTestSuite()
    {
        delete folder;
        delete ffmpeg;
        folder = nullptr;
        ffmpeg = nullptr;
    }
    void SetUp() override
    {
        ViewerFixture::SetUp();
        // A fatal failure in SetUp skips the test body, so no test runs when the ScopedFfmpeg
        // reports it is not loaded.
        ASSERT_TRUE(ffmpeg->Loaded());
    }

    static QString Path(const QString& name) { return folder->path() + u'/' + name; }

    // The files in one group, each with its extension's card or the one given.
    void Group(std::initializer_list<std::pair<const char*, const IdCard*>> files)
    {
        auto group = std::make_unique<TGroupItems>(&images, nullptr, nullptr, kGroupFound);
        for (const auto& [name, card] : files) {
            items.push_back(Make(folder->path(), QString::fromUtf8(name), 1000));
            // The item stores the card's address, so any card passed in must outlive the test's
            // use of the viewer; the CardWith locals in each test do.
            if (card != nullptr)
                items.back()->Card = card;
            group->AddItem(items.back().get());
        }
        groups.push_back(std::move(group));
        Add({groups.back().get()});
    }

    void Open()
    {
        // The first cell is requested here, before the screen size is injected.
        OpenAt(1, 1, LoadViewerPicture);
        viewer->InjectScreen({1920, 1080});
    }

    // The picture of the cell, once the worker has answered.
    QImage Shown(int col)
    {
        viewer->ShowGridCell(col, 1);
        // Waits up to 120,000 ms. On a timeout the check fails, but the current picture is still
        // returned.
        EXPECT_TRUE(WaitFor([&] { return viewer->Outstanding() == 0; }, 120000));
        return viewer->PictureArea()->Picture();
    }

    IdCard CardWith(const char* extension, uint32_t viewerCodec) const
    {
        // Returns a copy of the extension's card with only the viewer codec changed. Callers keep
        // the copy as a local, because Group stores its address.
        IdCard card = *Card(QString::fromLatin1(extension));
        card.eCodecViewer = viewerCodec;
        return card;
    }

    static avcodectest::ScopedFfmpeg* ffmpeg;
    static QTemporaryDir* folder;
};

avcodectest::ScopedFfmpeg* ViewerPicturesTest::ffmpeg = nullptr;
QTemporaryDir* ViewerPicturesTest::folder = nullptr;

TEST_F(ViewerPicturesTest, PicturesAgreeWithImageMagicksUprightReading)
{
    Group({{"turned6.jpg", nullptr},
           {"alpha.png", nullptr},
           {"picture.heic", nullptr},
           {"big.jpg", nullptr},
           {"picture.webp", nullptr}});
    Open();
    const char* references[] = {"ref-turned6.png", "ref-alpha.png", "ref-picture.png", "ref-big.png",
                                "ref-picturewebp.png"};
    for (int col = 1; col <= 5; ++col) {
        SCOPED_TRACE(references[col - 1]);
        const QImage shown = Shown(col);
        EXPECT_EQ(viewer->PictureItem(), At(col, 1));
        const QImage reference(Path(QString::fromLatin1(references[col - 1])));
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(shown.size(), reference.size());
        EXPECT_LT(meanDifference(shown, reference), 4.0);
    }
    // Back to a picture: from the cache, at once.
    viewer->ShowGridCell(2, 1);
    EXPECT_EQ(viewer->PictureItem(), At(2, 1));
    EXPECT_EQ(viewer->Outstanding(), 0u);
}

// A photograph stored sideways fills the screen upright from a reduced
// decode; zoomed past that, the same file decoded at full size replaces it
// and serves the next zoom steps.
TEST_F(ViewerPicturesTest, ASidewaysPhotographIsShownUprightAtScreenSizeAndAtFullSizeOnceZoomedPast)
{
    // The first cell is asked for before the screen is injected.
    Group({{"alpha.png", nullptr}, {"turnedbig.jpg", nullptr}});
    Open();
    const QImage shown = Shown(2);
    const QImage reference(Path(QStringLiteral("ref-turnedbig.png")));
    // The upright 4000 x 6000 photograph, fitted to the 1080-pixel height, scales by 1080 / 6000 =
    // 0.18 to 720 x 1080.
    ASSERT_EQ(reference.size(), QSize(720, 1080));
    EXPECT_EQ(shown.size(), reference.size());
    EXPECT_LT(meanDifference(shown, reference), 4.0);
    EXPECT_TRUE(viewer->FullSizePicture().isNull());
    // Level by level, until the zoom shows the picture larger than it is.
    const TViewerLayout& layout = viewer->PictureArea()->Layout();
    auto past = [&] { return layout.Image.width() > 720 || layout.Image.height() > 1080; };
    // While the displayed size stays within the reduced picture, each step is served without a
    // request. The level cap keeps the loop finite even if the size is never passed.
    while (!past() && viewer->ZoomLevel() < kViewerZoomMax) {
        EXPECT_EQ(viewer->Outstanding(), 0u);
        viewer->ZoomSteps(1);
    }
    ASSERT_TRUE(past());
    const QSize shownSize = layout.Image.size();
    // Passing the reduced size starts the full-size decode, so the test waits for it to arrive.
    ASSERT_TRUE(WaitFor([&] { return viewer->Outstanding() == 0; }, 120000));
    const QImage full = viewer->PictureArea()->Picture();
    ASSERT_EQ(full.size(), QSize(4000, 6000));
    EXPECT_EQ(viewer->FullSizePicture().size(), full.size());
    // The larger picture is laid out as the reduced one was.
    EXPECT_NEAR(layout.Image.width(), shownSize.width(), 1);
    EXPECT_NEAR(layout.Image.height(), shownSize.height(), 1);
    const QImage fullReference(Path(QStringLiteral("ref-turnedbig-full.png")));
    ASSERT_EQ(fullReference.size(), QSize(4000, 6000));
    EXPECT_LT(meanDifference(full, fullReference), 4.0);

    // Further steps keep the full decode; the cache keeps the screen's.
    viewer->ZoomSteps(-1);
    viewer->ZoomSteps(2);
    EXPECT_EQ(viewer->Outstanding(), 0u);
    EXPECT_EQ(viewer->PictureArea()->Picture().size(), QSize(4000, 6000));
    ASSERT_NE(viewer->Cache().Find(At(2, 1)), nullptr);
    EXPECT_EQ(viewer->Cache().Find(At(2, 1))->Picture.size(), QSize(720, 1080));
    // Another file drops it.
    viewer->ShowGridCell(1, 1);
    EXPECT_TRUE(viewer->FullSizePicture().isNull());
}

TEST_F(ViewerPicturesTest, AVideoWithoutThumbnailGetsOneAndShowsIt)
{
    Group({{"clip.mp4", nullptr}});
    // The video starts with no thumbnail, so the test waits for the cell to become the shown item
    // and then checks that a thumbnail was created.
    ASSERT_FALSE(ThumbnailExists(*At(1, 1)));
    Open();
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(1, 1); }, 120000));
    EXPECT_TRUE(ThumbnailExists(*At(1, 1)));
    EXPECT_FALSE(viewer->PictureArea()->Picture().isNull());
}

// FFmpeg's container metadata reads the pictures of MP3 files but not FLAC's
// own picture blocks, which the tag reader takes.
TEST_F(ViewerPicturesTest, CoversThroughFFmpegAndTheTagReadersHaveTheExtractedSize)
{
    // The same cover.mp3 is read once through FFmpeg and once through the tag reader, and
    // cover.flac through the tag reader.
    const IdCard mp3FFmpeg = CardWith(".mp3", eCodecFFmpeg);
    const IdCard mp3Tags = CardWith(".mp3", eCodecAudioTags);
    const IdCard flacTags = CardWith(".flac", eCodecAudioTags);
    Group({{"cover.mp3", &mp3FFmpeg}, {"cover.mp3", &mp3Tags}, {"cover.flac", &flacTags}});
    Open();
    // Uses the ffmpeg command line to write the first video-stream frame to extracted-<name>.png
    // and returns its size; -an drops the audio and -y overwrites any earlier file. The viewer's
    // picture must match that size.
    auto extracted = [](const char* name) {
        const QString out = Path(QStringLiteral("extracted-") + QLatin1String(name) + QStringLiteral(".png"));
        runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                           QStringLiteral("-i"), Path(QLatin1String(name)), QStringLiteral("-an"),
                                           QStringLiteral("-frames:v"), QStringLiteral("1"), out});
        return QImage(out).size();
    };
    const QSize mp3 = extracted("cover.mp3");
    const QSize flac = extracted("cover.flac");
    ASSERT_EQ(mp3, QSize(300, 300));
    ASSERT_EQ(flac, QSize(200, 150));
    const QSize expected[] = {mp3, mp3, flac};
    for (int col = 1; col <= 3; ++col) {
        SCOPED_TRACE(col);
        EXPECT_EQ(Shown(col).size(), expected[col - 1]);
        EXPECT_FALSE(viewer->IsDefaultPictureShown());
    }
}

TEST_F(ViewerPicturesTest, ANameThatIsNoUtf8ShowsItsPicture)
{
    // "caf\xE9.png": one byte that is no UTF-8.
    const std::string bytes = folder->path().toStdString() + "/caf\xE9.png";
    std::filesystem::copy_file(Path(QStringLiteral("alpha.png")).toStdString(), bytes,
                               std::filesystem::copy_options::overwrite_existing);
    // The temporary folder's own removal cannot name it.
    struct Remove {
        std::string path;
        ~Remove() { std::filesystem::remove(path); }
    } remove{bytes};
    // The item names the file with the byte 0xE9 carried as the code unit 0xDC00 + 0xE9. The
    // viewer must find the file from that name, and the path label at the end shows the character
    // as U+FFFD.
    items.push_back(Make(folder->path(), QStringLiteral("caf") + QChar(0xDC00 + 0xE9) + QStringLiteral(".png"), 1000));
    auto group = std::make_unique<TGroupItems>(&images, nullptr, nullptr, kGroupFound);
    group->AddItem(items.back().get());
    groups.push_back(std::move(group));
    Add({groups.back().get()});
    Open();
    // The file is a copy of alpha.png and shows at that picture's 320 x 240.
    EXPECT_EQ(Shown(1).size(), QSize(320, 240));
    EXPECT_FALSE(viewer->IsDefaultPictureShown());
    EXPECT_EQ(viewer->findChild<QLabel*>(QStringLiteral("lPathFilename"))->text(),
              folder->path() + QStringLiteral("/caf\uFFFD.png"));
}

TEST_F(ViewerPicturesTest, FilesNoDecoderTakesShowTheirKindsPictureAndAreTriedAgain)
{
    // The MP3 gets a card whose viewer codec is JPEG. The other three files are truncated, empty
    // or broken.
    const IdCard audioOther = CardWith(".mp3", eCodecJpeg);
    Group({{"cover.mp3", &audioOther}, {"truncated.jpg", nullptr}, {"empty.jpg", nullptr}, {"broken.mp4", nullptr}});
    Open();
    for (int col = 1; col <= 4; ++col) {
        SCOPED_TRACE(col);
        // Every failure shows its kind's 256 x 256 default picture.
        EXPECT_EQ(Shown(col).size(), QSize(256, 256));
        EXPECT_TRUE(viewer->IsDefaultPictureShown());
    }
    EXPECT_EQ(viewer->Cache().Count(), 0u);
    // Each visit asks again.
    viewer->ShowGridCell(2, 1);
    // A failed decode leaves nothing in the cache, so revisiting the cell starts one new request.
    // After that request fails, the viewer is still open.
    EXPECT_EQ(viewer->Outstanding(), 1u);
    EXPECT_TRUE(WaitFor([&] { return viewer->Outstanding() == 0; }, 120000));
    EXPECT_TRUE(viewer->isVisible());
}

} // namespace
