// Similar-media searches chosen and started in the real main window: the
// forms of one picture group whatever their format, HEIC included; files
// that give no fingerprint (sounds too short to be compared, a picture that
// does not decode) are named in the log with their reason, counted at the
// scan's end, counted among the files to scan and listed by the
// unique-files view.

#include "MainWindowRun.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItemPaths.h"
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

namespace endtoend {
namespace {

constexpr int kSampleRate = 22050;

// A mono 16-bit sound: `silent` seconds of silence, then `audible` seconds
// of a chord.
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
    for (qint32 i = 0; i < samples; ++i) {
        double value = 0;
        if (i >= silent * kSampleRate) {
            const double t = double(i) / kSampleRate;
            for (const double frequency : {261.6, 329.6, 392.0})
                value += std::sin(2 * M_PI * frequency * t * (1 + 0.05 * std::sin(t)));
        }
        out << qint16(std::lround(value * 9000));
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
    // the kinds wanted (images and audio), Start.
    void SearchSimilarMedia()
    {
        OpenWindow(folder, QSize(1366, 768));
        Click("imModeMediaSimilairContent");
        ASSERT_EQ(form->GetScanMode(), smMediaSimilarContent);
        if (!Ticked("sbImages"))
            Click("lImages");
        if (!Ticked("sbAudios"))
            Click("lAudios");
        ASSERT_TRUE(Ticked("sbImages") && Ticked("sbAudios"));
        Scan();
        grid = form->findChild<TScanDrawGrid*>();
        ASSERT_NE(grid, nullptr);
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

TEST_F(SimilarMediaWindow, FilesWithoutAFingerprintAreLoggedCountedAndListedAsUnique)
{
    writeWav(folder + QStringLiteral("/tone.wav"), 0, 4);
    // Twenty seconds, but only ten of them after the leading silence.
    writeWav(folder + QStringLiteral("/late.wav"), 10, 10);
    zt::test::makeFile(folder + QStringLiteral("/broken.jpg"),
                       QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(4000, 'x'));
    const QImage picture = photograph();
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/photo.png")));
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/photo.jpg"), "JPEG", 80));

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
    };
    for (const auto& n : named) {
        const QString record = QStringLiteral("Desc: File not compared: ") + QLatin1String(n.Reason)
            + QStringLiteral("\r\nDump: [Filename=") + folder + u'/' + QLatin1String(n.File) + u']';
        EXPECT_EQ(text.count(record), 1) << n.File;
    }
    EXPECT_EQ(text.count(QStringLiteral("File not compared: ")), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("Items left out: 3\r\n"
                                             "  Audio too short to be compared: 2\r\n"
                                             "  Files that cannot be decoded: 1\r\n")));

    // The page counts them among the files to scan.
    const auto* files = form->findChild<QLabel*>(QStringLiteral("lNumFiles2ScanValue"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->text(), QStringLiteral("5"));

    // F3 lists them, apart from the files found unique.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F3);
    ASSERT_TRUE(grid->Model().IsUniqueView());
    EXPECT_EQ(groupsOnShow(*grid).join(u'|').toStdString(), "broken.jpg|late.wav tone.wav");
}

} // namespace
} // namespace endtoend
