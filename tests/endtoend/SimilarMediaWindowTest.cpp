// Similar-media searches chosen and started in the real main window: the
// forms of one picture group whatever their format, HEIC included; files
// that give no fingerprint (sounds too short to be compared, pictures too
// small to be compared, a picture that does not decode) are named in the
// log with their reason, counted at the scan's end, counted among the files
// to scan and listed by the unique-files view.

#include "MainWindowRun.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItemPaths.h"
#include "platform/FileNames.h"
#include "support/FileTree.h"
#include "ui/results/ScanGrid.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace endtoend {
namespace {

constexpr int kSampleRate = 22050;

// A mono 16-bit sound: `silent` seconds of silence, then `audible` seconds
// of a chord over a hiss, as a recording carries one. Without the hiss most
// of the fingerprint's bands would hold nothing but a codec's own noise: a
// Vorbis copy of the bare chord lands 6 bits from its WAV in one block, past
// what the default level accepts, whatever the file's name.
void writeWav(const QString& path, int silent, int audible)
{
    const qint32 samples = (silent + audible) * kSampleRate;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << qint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << qint32(16) << qint16(1) << qint16(1) << qint32(kSampleRate) << qint32(kSampleRate * 2) << qint16(2)
        << qint16(16);
    out.writeRawData("data", 4);
    out << qint32(samples * 2);
    std::minstd_rand hiss(2);
    for (qint32 i = 0; i < samples; ++i) {
        double value = 0;
        if (i >= silent * kSampleRate) {
            const double t = double(i) / kSampleRate;
            for (const double frequency : {261.6, 329.6, 392.0})
                value += 7000 * std::sin(2 * M_PI * frequency * t * (1 + 0.05 * std::sin(t)));
            value += 2600 * (2.0 * double(hiss()) / double(std::minstd_rand::modulus) - 1);
        }
        out << qint16(std::lround(value));
    }
}

// Something like a photograph: soft lights and shapes over a gradient.
QImage photograph()
{
    QImage image(480, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(230, 190, 120));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    const struct {
        int X, Y, Radius;
        QColor Color;
    } shapes[] = {
        {90, 80, 60, QColor(250, 240, 200)}, {300, 250, 120, QColor(30, 110, 50)},
        {400, 120, 70, QColor(180, 40, 40)}, {150, 280, 90, QColor(90, 60, 30)},
    };
    for (const auto& s : shapes) {
        QRadialGradient light(s.X, s.Y, s.Radius);
        light.setColorAt(0, s.Color);
        light.setColorAt(1, Qt::transparent);
        painter.setBrush(light);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(s.X, s.Y), s.Radius, s.Radius);
    }
    return image;
}

int runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString fileName(const TScanItem& item)
{
    return QFileInfo(GetItemPathFileName(item)).fileName();
}

// Each group on show as its files' names, sorted, one line per group.
QStringList groupsOnShow(TScanDrawGrid& grid)
{
    QStringList groups;
    for (const TGroupItems* group : grid.Model().Groups()) {
        QStringList names;
        for (const TScanItem* item : group->Items())
            names.append(fileName(*item));
        names.sort();
        groups.append(names.join(u' '));
    }
    return groups;
}

class SimilarMediaWindow : public MainWindowRun {
protected:
    void SetUp() override
    {
        MainWindowRun::SetUp();
        folder = services.Home() + QStringLiteral("/sounds and pictures");
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    void Click(const char* name)
    {
        auto* control = form->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        QTest::mouseClick(control, Qt::LeftButton);
    }
    bool Ticked(const char* kind) const { return form->findChild<QAbstractButton*>(QLatin1String(kind))->isChecked(); }

    // As a user searches the folder: the mode's picture, the captions of
    // the kinds wanted (images and audio, videos when asked), Start.
    void SearchSimilarMedia(bool videos = false)
    {
        OpenWindow(folder, QSize(1366, 768));
        Click("imModeMediaSimilairContent");
        ASSERT_EQ(form->GetScanMode(), smMediaSimilarContent);
        if (!Ticked("sbImages"))
            Click("lImages");
        if (!Ticked("sbAudios"))
            Click("lAudios");
        if (Ticked("sbVideos") != videos)
            Click("lVideos");
        ASSERT_TRUE(Ticked("sbImages") && Ticked("sbAudios"));
        ASSERT_EQ(Ticked("sbVideos"), videos);
        Scan();
        grid = form->findChild<TScanDrawGrid*>();
        ASSERT_NE(grid, nullptr);
    }

    // A photograph saved twice, which groups, beside what a similar search
    // leaves out: a broken JPEG and two valid icons smaller than the
    // fingerprint's grid, through the PNG decoder and through FFmpeg.
    void WritePairAndPicturesLeftOut()
    {
        zt::test::makeFile(folder + QStringLiteral("/broken.jpg"),
                           QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(4000, 'x'));
        const QImage picture = photograph();
        ASSERT_TRUE(picture.scaled(16, 16).save(folder + QStringLiteral("/icon.png")));
        ASSERT_TRUE(picture.scaled(16, 16).save(folder + QStringLiteral("/icon.jpg"), "JPEG", 90));
        ASSERT_TRUE(picture.save(folder + QStringLiteral("/photo.png")));
        ASSERT_TRUE(picture.save(folder + QStringLiteral("/photo.jpg"), "JPEG", 80));
    }

    // The log's record of one file of the folder left out with its reason.
    QString NotComparedRecord(const char* file, const char* reason) const
    {
        return QStringLiteral("Desc: File not compared: ") + QLatin1String(reason)
            + QStringLiteral("\r\nDump: [Filename=") + folder + u'/' + QLatin1String(file) + u']';
    }

    QString folder;
    TScanDrawGrid* grid = nullptr;
};

TEST_F(SimilarMediaWindow, EveryFormOfAPictureGroupsHeicIncluded)
{
    const QString png = folder + QStringLiteral("/photo.png");
    ASSERT_TRUE(photograph().save(png));
    ASSERT_TRUE(photograph().save(folder + QStringLiteral("/photo.jpg"), "JPEG", 85));
    ASSERT_EQ(runTool(QStringLiteral("heif-enc"),
                      {QStringLiteral("-q"), QStringLiteral("90"), QStringLiteral("-o"),
                       folder + QStringLiteral("/photo.heic"), png}),
              0);
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/photo.heic"), folder + QStringLiteral("/copy.heic")));

    SearchSimilarMedia();

    EXPECT_EQ(groupsOnShow(*grid).join(u'|').toStdString(), "copy.heic photo.heic photo.jpg photo.png");
    EXPECT_EQ(log.count(QStringLiteral("File not compared: ")), 0);
}

// A sound, a picture and a clip, each saved in several formats under names
// whose bytes are not UTF-8: every form of each groups with the others.
TEST_F(SimilarMediaWindow, EveryFormGroupsUnderNamesThatAreNotUtf8)
{
    const auto ffmpeg = [](QStringList arguments) {
        return runTool(QStringLiteral("ffmpeg"),
                       QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                   QStringLiteral("-y")} + arguments);
    };
    const QString made = services.Home() + QStringLiteral("/made");
    ASSERT_TRUE(QDir().mkpath(made));
    // Qt's own removal of the home skips names it cannot spell.
    struct RemovedByBytes {
        std::string Folder;
        ~RemovedByBytes()
        {
            std::error_code ignored;
            std::filesystem::remove_all(Folder, ignored);
        }
    } removed{platform::nameToBytes(folder).toStdString()};

    writeWav(made + QStringLiteral("/sound.wav"), 0, 20);
    const QImage picture = photograph();
    ASSERT_TRUE(picture.save(made + QStringLiteral("/picture.png")));
    ASSERT_TRUE(picture.save(made + QStringLiteral("/picture.jpg"), "JPEG", 85));
    ASSERT_TRUE(picture.save(made + QStringLiteral("/picture.tif"), "TIFF"));
    ASSERT_EQ(runTool(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("90"), QStringLiteral("-o"),
                                                   made + QStringLiteral("/picture.heic"),
                                                   made + QStringLiteral("/picture.png")}),
              0);
    ASSERT_EQ(ffmpeg({QStringLiteral("-i"), made + QStringLiteral("/picture.png"), made + QStringLiteral("/picture.webp")}),
              0);
    // 30 s of moving patterns, as a camera's clip would change.
    const QString size = QStringLiteral("s=192x144:r=25");
    ASSERT_EQ(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-t"), QStringLiteral("15"),
                      QStringLiteral("-i"), QStringLiteral("life=%1:seed=11:ratio=0.2:mold=10").arg(size),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-t"), QStringLiteral("15"),
                      QStringLiteral("-i"), QStringLiteral("cellauto=%1:seed=11:rule=41:scroll=1").arg(size),
                      QStringLiteral("-filter_complex"),
                      QStringLiteral("[0:v][1:v]concat=n=2:v=1:a=0,format=yuv420p[v]"), QStringLiteral("-map"),
                      QStringLiteral("[v]"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-crf"),
                      QStringLiteral("16"), made + QStringLiteral("/clip.mp4")}),
              0);
    const struct {
        const char* Made;
        const char* From;
        const char* Arguments; // separated by spaces
    } conversions[] = {
        {"sound.mp3", "sound.wav", "-c:a libmp3lame -b:a 128k"},
        {"sound.wma", "sound.wav", "-c:a wmav2 -b:a 128k"},
        {"sound.flac", "sound.wav", "-c:a flac"},
        {"sound.ogg", "sound.wav", "-c:a libvorbis"},
        {"clip.mkv", "clip.mp4", "-c:v libx264 -crf 24"},
        {"clip.avi", "clip.mp4", "-c:v mpeg4 -q:v 6"},
        {"clip.wmv", "clip.mp4", "-c:v wmv2 -b:v 1500k"},
    };
    for (const auto& c : conversions)
        ASSERT_EQ(ffmpeg(QStringList{QStringLiteral("-i"), made + u'/' + QLatin1String(c.From)}
                         + QString::fromLatin1(c.Arguments).split(u' ') + QStringList{made + u'/' + QLatin1String(c.Made)}),
                  0)
            << c.Made;

    // Each moved into the searched folder under a name of Latin-1 bytes.
    const struct {
        const char* Stem;
        QByteArray Name;
        const char* Extensions;
    } media[] = {
        {"sound", "chanson d'\xe9t\xe9", "wav mp3 wma flac ogg"},
        {"picture", "caf\xe9 \xff", "png jpg tif heic webp"},
        {"clip", "r\xeave", "mp4 mkv avi wmv"},
    };
    QStringList expected;
    for (const auto& m : media) {
        QStringList names;
        for (const QString& extension : QString::fromLatin1(m.Extensions).split(u' ')) {
            const QByteArray to = platform::nameToBytes(folder) + '/' + m.Name + '.' + extension.toLatin1();
            const QString from = made + u'/' + QLatin1String(m.Stem) + u'.' + extension;
            ASSERT_EQ(::rename(platform::nameToBytes(from).constData(), to.constData()), 0) << to.toStdString();
            names.append(platform::nameFromBytes(m.Name + '.' + extension.toLatin1()));
        }
        names.sort();
        expected.append(names.join(u' '));
    }
    expected.sort();

    SearchSimilarMedia(true);

    QStringList groups = groupsOnShow(*grid);
    groups.sort();
    // Compared as the names' bytes, which a failure shows legibly.
    EXPECT_EQ(platform::nameToBytes(groups.join(u'|')).toStdString(),
              platform::nameToBytes(expected.join(u'|')).toStdString());
    EXPECT_EQ(log.count(QStringLiteral("File not compared: ")), 0);
}

TEST_F(SimilarMediaWindow, FilesWithoutAFingerprintAreLoggedCountedAndListedAsUnique)
{
    writeWav(folder + QStringLiteral("/tone.wav"), 0, 4);
    // Twenty seconds, but only ten of them after the leading silence.
    writeWav(folder + QStringLiteral("/late.wav"), 10, 10);
    ASSERT_NO_FATAL_FAILURE(WritePairAndPicturesLeftOut());

    SearchSimilarMedia();

    // The pair, and nothing else, groups.
    EXPECT_EQ(groupsOnShow(*grid).join(u'|').toStdString(), "photo.jpg photo.png");

    // Each file left out by name with its reason, then the end's count by
    // reason.
    const QString text = log.text();
    const struct {
        const char* File;
        const char* Reason;
    } named[] = {
        {"tone.wav", "audio too short to be compared."},
        {"late.wav", "audio too short to be compared."},
        {"broken.jpg", "cannot be decoded."},
        {"icon.png", "picture too small to be compared."},
        {"icon.jpg", "picture too small to be compared."},
    };
    for (const auto& n : named)
        EXPECT_EQ(text.count(NotComparedRecord(n.File, n.Reason)), 1) << n.File;
    EXPECT_EQ(text.count(QStringLiteral("File not compared: ")), 5);
    EXPECT_TRUE(text.contains(QStringLiteral("Items left out: 5\r\n"
                                             "  Audio too short to be compared: 2\r\n"
                                             "  Pictures too small to be compared: 2\r\n"
                                             "  Files that cannot be decoded: 1\r\n")));

    // The page counts them among the files to scan.
    const auto* files = form->findChild<QLabel*>(QStringLiteral("lNumFiles2ScanValue"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->text(), QStringLiteral("7"));

    // F3 lists them, apart from the files found unique.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F3);
    ASSERT_TRUE(grid->Model().IsUniqueView());
    EXPECT_EQ(groupsOnShow(*grid).join(u'|').toStdString(), "broken.jpg icon.jpg icon.png|late.wav tone.wav");
}

// A second search finds the files refused by the first in the cache and
// leaves them out without decoding them again, for the same reasons, also
// after the first one's list of them was looked at.
TEST_F(SimilarMediaWindow, ASecondSearchGivesTheFirstOnesReasons)
{
    writeWav(folder + QStringLiteral("/tone.wav"), 0, 4);
    ASSERT_NO_FATAL_FAILURE(WritePairAndPicturesLeftOut());

    SearchSimilarMedia();
    // The files not compared, listed as a user looks at them: the grid
    // reads them for their pictures and sizes.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F3);
    ASSERT_TRUE(grid->Model().IsUniqueView());
    Settle(500);
    const QString summary = QStringLiteral("Items left out: 4\r\n"
                                           "  Audio too short to be compared: 1\r\n"
                                           "  Pictures too small to be compared: 2\r\n"
                                           "  Files that cannot be decoded: 1\r\n");
    const qsizetype firstSummaries = log.text().count(summary);
    ASSERT_GT(firstSummaries, 0);
    Scan();

    const QString text = log.text();
    const struct {
        const char* File;
        const char* Reason;
    } named[] = {
        {"tone.wav", "audio too short to be compared."},
        {"broken.jpg", "cannot be decoded."},
        {"icon.png", "picture too small to be compared."},
        {"icon.jpg", "picture too small to be compared."},
    };
    for (const auto& n : named)
        EXPECT_EQ(text.count(NotComparedRecord(n.File, n.Reason)), 2) << n.File;
    EXPECT_EQ(text.count(summary), 2 * firstSummaries);
}

} // namespace
} // namespace endtoend
