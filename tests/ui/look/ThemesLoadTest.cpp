/*
 * Tests theme loading from disk. Each test works on a temporary themes root, registered with
 * SetThemesRoot, that holds a copy of the default theme. The package installer unpacks 7-Zip
 * archives with the 7zz tool and counts its calls. Tests load themes into the shared ThemeValues
 * and into a MainForm of named controls. They then compare the values with a golden dump, count
 * warnings in the captured log, or check fallbacks after damaging files. Rows that could block or
 * read without end go through runBounded, and listing, selecting, style sheets and private fonts
 * are checked against the same root.
 */
#include "support/BoundedRun.h"
#include "support/LogCapture.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/Themes.h"
#include "ui/look/ThemesPictures.h"
#include "ui/look/ThemesPngx.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The source themes folder, given at build time; the default theme is copied from it and is never
// changed in place.
const QString kSourceThemes = QStringLiteral(ZENTROVO_THEMES_SOURCE);
const QString kDefaultTheme = QStringLiteral("ZTV Blue");

// Recursive copy: each entry's path after the source prefix is appended to the target, folders are
// created, and files are copied with QFile::copy, which does not overwrite an existing target.
void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folder, taken as everything before the last '/'. The ASSERT returns from
    // this function only, so the caller goes on after a failed open.
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// PNG bytes, encoded in memory, of a w x h image filled with one colour.
QByteArray pngBytes(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Root reads every file whatever its mode: the calling thread gives up the
// right to pass over permissions, so that a file of mode 000 is unreadable
// to it as to anyone else. Only for a row's own child process.
bool dropPermissionOverride()
{
    // Version 3 capabilities span two 32-bit words; pid 0 in the header means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // Both capabilities lie in the first word; only the effective set is cleared, which removes
    // them from the thread's later opens.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    // False if the kernel refuses either call; the caller then answers that the row cannot run.
    return ::syscall(SYS_capset, &header, data) == 0;
}

// A small stand-in for the main window: the controls the pictures fill.
struct MainForm {
    QWidget form;
    // Every control starts with no pixmap or icon, so a non-null one afterwards was set by the
    // theme load.
    MainForm()
    {
        for (const char* name : {"imgRibbon", "imScanConfig", "imScanResultLeft", "imParamsLeft", "imAboutLeft",
                                 "imHelpLeft", "imLeftRef", "imProgressRef", "imStatsFilesRef", "imStatsFoldersRef"})
            (new QLabel(&form))->setObjectName(QLatin1String(name));
        for (const char* name : {"sbImages", "sbVideos", "sbAudios", "sbPauseContinueRef", "sbStopRef",
                                 "sbFilterFTimageRef", "sbFilterFTvideoRef", "sbFilterFTaudioRef", "sbFilterFilesRef",
                                 "sbFilterFoldersRef"})
            (new QToolButton(&form))->setObjectName(QLatin1String(name));
        (new QWidget(&form))->setObjectName(QStringLiteral("pRightRef"));
        (new QWidget(&form))->setObjectName(QStringLiteral("dgScanRef"));
    }
    // findChild gives null for a name not created above.
    QLabel* label(const char* name) { return form.findChild<QLabel*>(QLatin1String(name)); }
    QToolButton* button(const char* name) { return form.findChild<QToolButton*>(QLatin1String(name)); }
};

// Themes under a temporary root, the default one copied from the sources,
// and a package installer that unpacks plain 7-Zip archives.
class ThemesLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Only the default theme is copied; every other theme folder is made by the tests.
        copyTree(kSourceThemes + QLatin1Char('/') + kDefaultTheme, theme(kDefaultTheme));
        SetThemesRoot(root.path());
        // Each call is counted in installs, then 7zz extracts with overwrite (-y), without
        // progress output (-bd), into the folder after -o. The installer answers 0 only for a
        // normal exit with code 0.
        SetThemePackageInstaller([this](const QString& archive, const QString& destination) {
            ++installs;
            QProcess tool;
            tool.start(QStringLiteral("7zz"), {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bd"),
                                               QStringLiteral("-o") + destination, archive});
            tool.waitForFinished(60000);
            return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0 ? 0 : 1;
        });
        // Every test starts from the built-in values.
        InitThemeValues();
    }
    void TearDown() override
    {
        // Clearing the installer, the root and the style keeps this test's temporary folder from
        // reaching later tests.
        SetThemePackageInstaller({});
        SetThemesRoot(QString());
        LoadStyle(QString());
    }
    QString theme(const QString& name) const { return root.filePath(name); }
    // The default theme's progress-cell package replaced by a plain archive
    // of `frames` frames.
    void packFrames(const QString& themeName, int frames)
    {
        QTemporaryDir stage;
        // Frames are named 000.png, 001.png and so on under Anim; each is a 66 x 66 picture whose
        // red rises by 20 per frame.
        for (int i = 0; i < frames; ++i)
            writeFile(stage.filePath(QStringLiteral("Anim/%1.png").arg(i, 3, 10, QLatin1Char('0'))),
                      pngBytes(66, 66, QColor(i * 20, 0, 0)));
        // The existing package is removed first, so 7zz builds a fresh archive instead of adding
        // to the old one.
        const QString lib = theme(themeName) + QStringLiteral("/Scan/ProgressCell/ProgressCell.lib");
        QFile::remove(lib);
        QProcess tool;
        tool.setWorkingDirectory(stage.path());
        // Run inside the stage folder, adding '.' puts Anim at the archive's top level; -t7z
        // selects the 7z format.
        tool.start(QStringLiteral("7zz"), {QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-bd"), lib,
                                           QStringLiteral(".")});
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0);
    }

    QTemporaryDir root;
    int installs = 0;
    zt::test::LogCapture log;
};

TEST_F(ThemesLoad, DefaultThemeGivesItsGoldenValues)
{
    // Three frames, so ilProgressCell must count 3 once the package is installed during the load.
    packFrames(kDefaultTheme, 3);
    TTheme theme;
    MainForm main;
    LoadTheme(theme, kDefaultTheme, &main.form);
    // The dump is compared line by line with the golden file ZTV_Blue_values.txt under the test
    // data folder.
    const QStringList dump = DumpThemeValues(ThemeValues(), QString());
    const QString golden = QString::fromUtf8(readFile(qEnvironmentVariable("ZENTROVO_TEST_DATA") +
                                                      QStringLiteral("/look/ZTV_Blue_values.txt")));
    EXPECT_EQ(dump.size(), 120);
    // join leaves no newline after the last line, so one is added to match the file's final
    // newline.
    EXPECT_EQ((dump.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString(), golden.toStdString());
    EXPECT_EQ(log.count(QStringLiteral("Warning")), 0) << log.text().toStdString();
    EXPECT_EQ(theme.Name, kDefaultTheme);
    EXPECT_FALSE(theme.HasVclStyle);

    const TThemeValues& v = ThemeValues();
    EXPECT_EQ(v.ilStart.Count(), 4);
    EXPECT_EQ(v.ilTreeExCheckBox.Count(), 10);
    EXPECT_EQ(v.ilStatsTabs.Count(), 4);
    EXPECT_EQ(v.ilProgressCell.Count(), 3);
    EXPECT_EQ(v.ilTab.Count(), 3);
    EXPECT_EQ(v.ilTabClose.Count(), 3);
    // Where the desktop's icons serve, the default theme brings no picture
    // of its own: the window fills these afterwards.
    EXPECT_EQ(v.ilColumn0.Count(), 0);
    EXPECT_EQ(v.ilIconGPNormal.Count(), 0);
    EXPECT_EQ(v.ilIconGPSmall.Count(), 0);
    EXPECT_EQ(v.ilIconCells.Count(), 0);
    EXPECT_EQ(v.ilMainTabs.Count(), 0);
    // Index 9 is the last of the 10 checkbox pictures; 10 is past the end and gives a null image.
    EXPECT_EQ(v.ilTreeExCheckBox.Image(9).size(), QSize(15, 15));
    EXPECT_TRUE(v.ilTreeExCheckBox.Image(10).isNull());
    for (const QImage* picture : {&v.FondPicture, &v.FondGreyPicture, &v.ModeCheckedPicture, &v.ModeUncheckedPicture})
        EXPECT_FALSE(picture->isNull());
    for (const char* name : {"imgRibbon", "imScanConfig", "imLeftRef", "imStatsFoldersRef"})
        EXPECT_FALSE(main.label(name)->pixmap().isNull()) << name;
    // The default theme leaves imHelpLeft without a picture.
    EXPECT_TRUE(main.label("imHelpLeft")->pixmap().isNull());
    for (const char* name : {"sbPauseContinueRef", "sbStopRef"})
        EXPECT_FALSE(main.button(name)->icon().isNull()) << name;
    for (const char* name : {"sbImages", "sbAudios", "sbFilterFoldersRef"})
        EXPECT_TRUE(main.button(name)->icon().isNull()) << name;
    // The load also colours plain panels: pRightRef's window colour must be white.
    EXPECT_EQ(main.form.findChild<QWidget*>(QStringLiteral("pRightRef"))->palette().color(QPalette::Window),
              QColor(255, 255, 255));
}

TEST_F(ThemesLoad, TheShippedAnimationUnpacksOnce)
{
    // The shipped package is the program's own (masked): unpacking it is the
    // start-up's business. Here: a plain package, present once, then not again.
    packFrames(kDefaultTheme, 12);
    const QString cell = theme(kDefaultTheme) + QStringLiteral("/Scan/ProgressCell/");
    // The second call must not run the installer again: installs stays at 1 and success is logged
    // once.
    EXPECT_EQ(InstallProgressCellLib(cell), 0);
    EXPECT_EQ(InstallProgressCellLib(cell), 0);
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(log.count(QStringLiteral("ProgressCell.lib installation succeed")), 1);

    // Frames 000..011 with 012 missing: twelve, whatever lies after the gap.
    writeFile(cell + QStringLiteral("Anim/013.png"), pngBytes(66, 66, Qt::blue));
    TThemeImageList list;
    TTheme t;
    LoadTheme(t, kDefaultTheme, nullptr);
    EXPECT_EQ(ThemeValues().ilProgressCell.Count(), 12);

    // No package at all: nothing to do; a failing unpack answers 1 and logs.
    QTemporaryDir empty;
    // A folder without ProgressCell.lib answers 0 and logs nothing; a file that 7zz cannot unpack
    // answers 1.
    EXPECT_EQ(InstallProgressCellLib(empty.path()), 0);
    writeFile(empty.filePath(QStringLiteral("ProgressCell.lib")), QByteArray("not an archive"));
    EXPECT_EQ(InstallProgressCellLib(empty.path()), 1);
    EXPECT_EQ(log.count(QStringLiteral("ProgressCell.lib installation failed!")), 1);
}

TEST_F(ThemesLoad, DamagedThemesLoadWithWarningsAndFallbacks)
{
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> damage;
        std::function<void(MainForm&)> check;
        int warnings;
    };
    // Replaces the text from the first 'key=' to the end of that line and keeps the newline; the
    // key is found anywhere in the text, so this relies on the first match being the key's own
    // line.
    auto replaceKey = [](const QString& folder, const QString& key, const QByteArray& line) {
        const QString ini = folder + QStringLiteral("/Theme.ini");
        QByteArray text = readFile(ini);
        const qsizetype at = text.indexOf(key.toUtf8() + '=');
        const qsizetype end = text.indexOf('\n', at);
        text.replace(at, end - at, line);
        writeFile(ini, text);
    };
    const TThemeValues& v = ThemeValues();
    // Each row says how to damage a copy of the default theme, what the values and controls must
    // show after loading it, and how many warnings the load logs. For example, PcMainTabHeight=300
    // loads without a warning, and ThemeTabHeight brings it down to 44.
    const QList<Case> cases = {
        {"no Theme.ini",
         [](const QString& f) { QFile::remove(f + QStringLiteral("/Theme.ini")); },
         [&](MainForm&) {
             EXPECT_EQ(v.ColorMainBack, kThemeFallbackColour);
             EXPECT_EQ(v.DefaultFont, FallbackThemeFont());
             // Without Theme.ini every value keeps its built-in fallback, and the missing file
             // itself logs no warning.
             EXPECT_EQ(v.PcMainTabHeight, 40);
             EXPECT_TRUE(v.MenuLeftBorder);
             EXPECT_TRUE(v.ThumbnailDrawEdge);
             EXPECT_FALSE(v.MenuOwnerDraw);
             EXPECT_EQ(v.TabMainTrims, TThemePair{});
             EXPECT_EQ(v.ilTreeExCheckBox.Count(), 10); // pictures still load
         },
         0},
        {"empty SgFilesHeight",
         [&](const QString& f) { replaceKey(f, QStringLiteral("SgFilesHeight"), "SgFilesHeight="); },
         [&](MainForm&) {
             // An empty value gives the fallback 95 and one warning.
             EXPECT_EQ(v.SgFilesHeight, 95);
             EXPECT_EQ(v.ColorStatsHistoF, 0x7D6B5A); // the keys after it still read
         },
         1},
        {"PcMainTabHeight 300",
         [&](const QString& f) { replaceKey(f, QStringLiteral("PcMainTabHeight"), "PcMainTabHeight=300"); },
         [&](MainForm&) { EXPECT_EQ(ThemeTabHeight(v.PcMainTabHeight), 44); }, 0},
        {"flag 2 and a flag that is no number",
         [&](const QString& f) {
             replaceKey(f, QStringLiteral("SelectDirsBeveled"), "SelectDirsBeveled=2");
             replaceKey(f, QStringLiteral("MenuLeftBorder"), "MenuLeftBorder=yes");
         },
         [&](MainForm&) {
             // Any non-zero number reads as true; 'yes' is no number, so it logs one warning and
             // MenuLeftBorder stays true.
             EXPECT_TRUE(v.SelectDirsBeveled);
             EXPECT_TRUE(v.MenuLeftBorder);
         },
         1},
        {"spaced and half-empty font specs",
         [&](const QString& f) {
             replaceKey(f, QStringLiteral("DefaultFont"), "DefaultFont=(DejaVu Sans , 9, 0x00, 0x000000)");
             replaceKey(f, QStringLiteral("TabFont"), "TabFont=(DejaVu Sans, , 0x00, 0x000000)");
             replaceKey(f, QStringLiteral("TabMainTrims"), "TabMainTrims=(2, )");
             replaceKey(f, QStringLiteral("ImagesRollover"), "ImagesRollover=(1, 2, , 4, 0x00)");
         },
         [&](MainForm&) {
             // Four damaged keys give three warnings, and each damaged key falls back to its
             // fallback or empty value; StartFont was not touched and still reads size 14.
             EXPECT_EQ(v.DefaultFont, FallbackThemeFont());
             EXPECT_EQ(v.TabFont, FallbackThemeFont());
             EXPECT_EQ(v.TabMainTrims, TThemePair{});
             EXPECT_EQ(v.ImagesRollover, TThemeBox{});
             EXPECT_EQ(v.StartFont.Size, 14);
         },
         3},
        {"garbage TreeExCheckBox/2.png and a missing TreeExCheckBox/3.png",
         [&](const QString& f) {
             writeFile(f + QStringLiteral("/Common/TreeExCheckBox/2.png"), QByteArray("\x89PNG garbage", 12));
             QFile::remove(f + QStringLiteral("/Common/TreeExCheckBox/3.png"));
         },
         [&](MainForm&) {
             // A garbage 2.png and a missing 3.png both drop out of the list, so the 10 pictures
             // become 8, with one warning.
             ASSERT_EQ(v.ilTreeExCheckBox.Count(), 8);
             EXPECT_EQ(v.ilTab.Count(), 3); // the load went on
         },
         1},
        {"garbage picture of a control and a missing glyph",
         [&](const QString& f) {
             writeFile(f + QStringLiteral("/Common/imScanConfig.png"), QByteArray("no picture"));
             // Two of the three glyphs: the missing one clears them all.
             QImage glyph(20, 20, QImage::Format_RGB32);
             glyph.fill(Qt::blue);
             for (const char* name : {"Photos.bmp", "Audios.bmp"}) {
                 QDir().mkpath(f + QStringLiteral("/Common/SelectGP"));
                 ASSERT_TRUE(glyph.save(f + QStringLiteral("/Common/SelectGP/") + QLatin1String(name), "BMP"));
             }
             QFile::remove(f + QStringLiteral("/Common/SelectGP/Videos.bmp"));
             QFile::remove(f + QStringLiteral("/Common/imFondGrey.png"));
         },
         [&](MainForm& main) {
             // A picture file that does not decode leaves its control without a pixmap.
             EXPECT_TRUE(main.label("imScanConfig")->pixmap().isNull());
             for (const char* name : {"sbImages", "sbVideos", "sbAudios"})
                 EXPECT_TRUE(main.button(name)->icon().isNull()) << name;
             EXPECT_FALSE(main.button("sbStopRef")->icon().isNull());
             // Without imFondGrey.png, the grey background is the ordinary one.
             EXPECT_EQ(v.FondGreyPicture, v.FondPicture);
         },
         1},
        {"truncated .pngx frame after two good ones and a truncated ribbon",
         [&](const QString& f) {
             QTemporaryDir tmp;
             const QString png = tmp.filePath(QStringLiteral("f.png"));
             writeFile(png, pngBytes(66, 66, Qt::green));
             const QString anim = f + QStringLiteral("/Scan/ProgressCell/Anim/");
             QDir().mkpath(anim);
             // WritePngxFile answers 0 on success. Three frames are written, then 001 is cut to 40
             // bytes and the ribbon to 100 bytes.
             ASSERT_EQ(WritePngxFile(png, anim + QStringLiteral("000.pngx")), 0);
             ASSERT_EQ(WritePngxFile(png, anim + QStringLiteral("001.pngx")), 0);
             ASSERT_EQ(WritePngxFile(png, anim + QStringLiteral("002.pngx")), 0);
             QFile cut(anim + QStringLiteral("001.pngx"));
             ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
             cut.resize(40);
             QFile ribbon(f + QStringLiteral("/Common/Ribbon/Ribbon.pngx"));
             ASSERT_TRUE(ribbon.open(QIODevice::ReadWrite));
             ribbon.resize(100);
         },
         [&](MainForm& main) {
             // Only two frames load, and the ribbon label stays empty.
             EXPECT_EQ(v.ilProgressCell.Count(), 2);
             EXPECT_TRUE(main.label("imgRibbon")->pixmap().isNull());
         },
         2},
        {"bytes that are not UTF-8",
         [&](const QString& f) {
             replaceKey(f, QStringLiteral("MenuFont"), "MenuFont=(Caf\xE9 Sans, 9, 0x00, 0x000000)");
         },
         [&](MainForm&) {
             // Windows-1252 read: the name holds a letter the form does not
             // allow, so the font description falls back without a conversion error.
             EXPECT_EQ(v.MenuFont, FallbackThemeFont());
             EXPECT_EQ(v.ColorMsgBoxTopBack, 0xFFFFFF);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.what);
        copyTree(theme(kDefaultTheme), theme(name));
        // An empty frame set is packed and then the package is removed, so no install runs and the
        // frame count comes only from what a row plants.
        packFrames(name, 0);
        QFile::remove(theme(name) + QStringLiteral("/Scan/ProgressCell/ProgressCell.lib"));
        c.damage(theme(name));
        // Values are reset before each row, since all rows share the global ThemeValues and
        // several of them check fallbacks.
        InitThemeValues();
        // Warnings are counted as a difference, because the log still holds earlier rows' lines.
        const qsizetype before = log.count(QStringLiteral("Warning"));
        TTheme t;
        MainForm main;
        LoadTheme(t, name, &main.form);
        EXPECT_EQ(log.count(QStringLiteral("Warning")) - before, c.warnings) << log.text().toStdString();
        c.check(main);
    }
}

// Theme files are not trusted: one that is no file must not hang the start,
// and numbers that size captions and controls are kept to what a window can
// use. Each row runs in a child under a time limit and a memory bound.
TEST_F(ThemesLoad, HostileThemeFilesNeitherHangNorSizeTheWindow)
{
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> damage;
        // 0 when the loaded values are the sound ones.
        std::function<int()> check;
    };
    // Matches the key only at the start of a line: '\n' is searched along with it and the +1 skips
    // that newline, so the same name inside a longer key is not hit.
    const auto setKey = [](const QString& folder, const QByteArray& key, const QByteArray& value) {
        const QString ini = folder + QStringLiteral("/Theme.ini");
        QByteArray text = readFile(ini);
        const qsizetype at = text.indexOf("\n" + key + '=') + 1;
        const qsizetype end = text.indexOf('\n', at);
        text.replace(at, end - at, key + '=' + value);
        writeFile(ini, text);
    };
    const TThemeValues& v = ThemeValues();
    // The built-in tab height and trims, which a load that found no usable Theme.ini leaves in
    // place.
    const auto defaults = [&] { return v.PcMainTabHeight == 40 && v.TabMainTrims == TThemePair{} ? 0 : 1; };
    // Style sheets are looked up in __VclStyles under the themes root.
    const QString styles = root.filePath(QStringLiteral("__VclStyles"));
    QDir().mkpath(styles);
    // Besides files that block or never end, values far beyond any window are planted, such as
    // trims of 400,000,000 or a list height of 2^31-1. Each must be refused, and the fallback
    // kept.
    const Case cases[] = {
        {"Theme.ini a FIFO",
         [](const QString& f) {
             QFile::remove(f + QStringLiteral("/Theme.ini"));
             // A FIFO with no writer blocks a plain open or read.
             ASSERT_EQ(::mkfifo(qPrintable(f + QStringLiteral("/Theme.ini")), 0600), 0);
         },
         defaults},
        {"Theme.ini a link to /dev/zero",
         [](const QString& f) {
             QFile::remove(f + QStringLiteral("/Theme.ini"));
             // /dev/zero never ends, so reading it whole would grow without bound.
             ASSERT_EQ(::symlink("/dev/zero", qPrintable(f + QStringLiteral("/Theme.ini"))), 0);
         },
         defaults},
        {"the style sheet a FIFO",
         [&](const QString& f) {
             ASSERT_EQ(::mkfifo(qPrintable(styles + QStringLiteral("/Hang.qss")), 0600), 0);
             // The theme names a style sheet that is a FIFO; the load must finish without making
             // it active.
             setKey(f, "VclStyle", "Hang.qss");
         },
         [&] { return ActiveStyleName() != QStringLiteral("Hang") ? 0 : 1; }},
        {"trims of 400,000,000",
         [&](const QString& f) { setKey(f, "TabMainTrims", "(400000000, 400000000)"); },
         [&] { return v.TabMainTrims == TThemePair{} ? 0 : 1; }},
        {"trims of 2^31-1",
         [&](const QString& f) { setKey(f, "TabParamsTrims", "(2147483647, 0)"); },
         [&] { return v.TabParamsTrims == TThemePair{} ? 0 : 1; }},
        {"a list height of 2^31-1",
         [&](const QString& f) { setKey(f, "SgFilesHeight", "2147483647"); },
         [&] { return v.SgFilesHeight == 95 ? 0 : 1; }},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own theme folder, so one row's damage does not reach another.
        const QString name = QStringLiteral("Hostile %1").arg(++row);
        copyTree(theme(kDefaultTheme), theme(name));
        packFrames(name, 0);
        QFile::remove(theme(name) + QStringLiteral("/Scan/ProgressCell/ProgressCell.lib"));
        c.damage(theme(name));
        // Passed() needs the run to finish within both limits and the lambda to answer 0; values
        // are reset inside, so check sees only this row's load.
        const zt::test::BoundedOutcome outcome = zt::test::runBounded(
            [&] {
                InitThemeValues();
                TTheme t;
                LoadTheme(t, name, nullptr);
                return c.check();
            },
            zt::test::kHostileTimeLimit, zt::test::kHostileMemoryBoundKiB);
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    }
}

TEST_F(ThemesLoad, ThemesAreListedAndSelectedWithCase)
{
    // Folders in several cases, plus a loose file, to show what the listing skips.
    for (const char* folder : {"Dark", "__VclStyles", "__Fonts", "__fonts", "__VCLSTYLES", "Aqua"})
        QDir().mkpath(root.filePath(QLatin1String(folder)));
    writeFile(root.filePath(QStringLiteral("Loose.ini")), "x");
    // Only '__VclStyles' and '__Fonts' in exact case are skipped, and Loose.ini is no folder. The
    // rest come in code-point order, where 'Z' sorts before '_' and '_' before lower case, so ZTV
    // Blue comes third.
    const QStringList expected = {QStringLiteral("Aqua"), QStringLiteral("Dark"), kDefaultTheme,
                                  QStringLiteral("__VCLSTYLES"), QStringLiteral("__fonts")};
    EXPECT_EQ(ListThemes(root.path()), expected);

    TTheme theme;
    QComboBox list;
    Init(theme, &list, QStringLiteral("Dark"));
    EXPECT_EQ(list.currentText(), QStringLiteral("Dark"));
    Init(theme, &list, QStringLiteral("ztv blue")); // other case: not found, first stands in
    EXPECT_EQ(list.currentIndex(), 0);
    // Returns the item's index, 2 here, and selects it; a missing name gives -1 and leaves the
    // selection at 2.
    EXPECT_EQ(SelectThemeItem(&list, kDefaultTheme), 2);
    EXPECT_EQ(SelectThemeItem(&list, QStringLiteral("Gone")), -1);
    EXPECT_EQ(list.currentIndex(), 2);

    // A themes root that does not exist leaves the list empty, with no current item.
    SetThemesRoot(root.filePath(QStringLiteral("missing")));
    Init(theme, &list, kDefaultTheme);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.currentIndex(), -1);
}

TEST_F(ThemesLoad, StylesAreRegisteredOnceAndFailuresLogged)
{
    writeFile(root.filePath(QStringLiteral("__VclStyles/Night.qss")), "QWidget { background: #101418; }");
    // An 11-byte file that is not a usable style sheet.
    writeFile(root.filePath(QStringLiteral("__VclStyles/Broken.qss")), QByteArray("\xFF\xFE\0garbage{", 11));
    LoadStyle(QStringLiteral("Night.qss"));
    // The style's name is the file name without .qss.
    EXPECT_EQ(ActiveStyleName(), QStringLiteral("Night"));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#101418")));
    // Registered now: the file is not read again.
    QFile::remove(root.filePath(QStringLiteral("__VclStyles/Night.qss")));
    // An empty name clears the application style sheet.
    LoadStyle(QString());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    LoadStyle(QStringLiteral("Night.qss"));
    EXPECT_EQ(ActiveStyleName(), QStringLiteral("Night"));

    // A broken or absent sheet logs 'Missing VCL Style:' with its file name and leaves Night
    // active.
    for (const char* bad : {"Broken.qss", "Absent.qss"}) {
        LoadStyle(QLatin1String(bad));
        EXPECT_EQ(ActiveStyleName(), QStringLiteral("Night")) << bad;
        EXPECT_TRUE(log.text().contains(QStringLiteral("Missing VCL Style: ") + QLatin1String(bad))) << bad;
    }
    EXPECT_TRUE(RegisteredStyleNames().contains(QStringLiteral("Night")));
    // Only a sheet that loaded is registered.
    EXPECT_FALSE(RegisteredStyleNames().contains(QStringLiteral("Broken")));

    // A theme that names a style sets HasVclStyle; one without goes back to
    // the system's look.
    writeFile(root.filePath(QStringLiteral("__VclStyles/Dusk.qss")), "QLabel { color: #E6EBF0; }");
    const QString ini = theme(kDefaultTheme) + QStringLiteral("/Theme.ini");
    // Turns the theme's empty VclStyle= line into one that names Dusk.qss.
    writeFile(ini, readFile(ini).replace("VclStyle=\n", "VclStyle=Dusk.qss\n"));
    TTheme t;
    LoadTheme(t, kDefaultTheme, nullptr);
    EXPECT_TRUE(t.HasVclStyle);
    EXPECT_EQ(ActiveStyleName(), QStringLiteral("Dusk"));
}

TEST_F(ThemesLoad, PrivateFontsLoadAndTheDamagedOneIsListed)
{
    const QString fonts = root.filePath(QStringLiteral("__Fonts"));
    QDir().mkpath(fonts);
    const QString good = fonts + QStringLiteral("/Good.ttf");
    // A real TrueType file from the system's DejaVu fonts serves as the good font.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), good));
    writeFile(fonts + QStringLiteral("/Damaged.ttf"), QByteArray("\0\1\0\0 not a font", 16));
    TTheme theme;
    theme.Name = QStringLiteral("old");
    // Clears the theme name and keeps in Fonts only the paths that loaded.
    InitThemeFonts(theme);
    EXPECT_TRUE(theme.Name.isEmpty());
    ASSERT_TRUE(theme.Fonts.has_value());
    EXPECT_EQ(*theme.Fonts, QStringList{good});
    const QString text = log.text();
    // The log lists loaded fonts after 'Loaded:' and failed ones after 'Not loaded:', which must
    // come second.
    const qsizetype loaded = text.indexOf(QStringLiteral("Loaded:"));
    const qsizetype notLoaded = text.indexOf(QStringLiteral("Not loaded:"));
    ASSERT_GE(loaded, 0);
    ASSERT_GT(notLoaded, loaded);
    EXPECT_GT(text.indexOf(QStringLiteral("Good.ttf")), loaded);
    EXPECT_LT(text.indexOf(QStringLiteral("Good.ttf")), notLoaded);
    EXPECT_GT(text.indexOf(QStringLiteral("Damaged.ttf")), notLoaded);
    // DoneThemeFonts empties both Fonts and FontIds.
    DoneThemeFonts(theme);
    EXPECT_FALSE(theme.Fonts.has_value());
    EXPECT_TRUE(theme.FontIds.isEmpty());
}

// A font or picture that is no regular file, or cannot be read, never
// reaches the font database or a picture reader (which would wait on a FIFO
// or read a device for good): it is left out and logged with the reason.
TEST_F(ThemesLoad, OwnFilesOfTheWrongTypeAreLeftOutAndLogged)
{
    // Which loader a row reaches: the private fonts folder, a plain picture, a .pngx picture or
    // the progress-cell package.
    enum class Where { Fonts, Picture, ScrambledPicture, PicturePackage };
    struct Case {
        const char* what;
        Where where;
        std::function<void(const QString& path)> plant;
        // Set for rows whose file exists with mode 000; those need the permission override dropped
        // first.
        bool unreadable = false;
    };
    const auto fifo = [](const QString& p) { ASSERT_EQ(::mkfifo(qPrintable(p), 0600), 0); };
    const auto linkToFifo = [](const QString& p) {
        // The FIFO sits beside the planted name, with '.fifo' appended, and the planted name links
        // to it.
        ASSERT_EQ(::mkfifo(qPrintable(p + QStringLiteral(".fifo")), 0600), 0);
        ASSERT_EQ(::symlink(qPrintable(p + QStringLiteral(".fifo")), qPrintable(p)), 0);
    };
    const auto linkToZero = [](const QString& p) { ASSERT_EQ(::symlink("/dev/zero", qPrintable(p)), 0); };
    const auto folder = [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); };
    // Writes real content, then removes every permission bit, so only a reader allowed to pass
    // over permissions can open the file.
    const auto modeNone = [](const QByteArray& bytes) {
        return [bytes](const QString& p) {
            writeFile(p, bytes);
            ASSERT_EQ(::chmod(qPrintable(p), 0), 0);
        };
    };
    const QByteArray font = readFile(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_FALSE(font.isEmpty());
    const Case cases[] = {
        {"a font that is a FIFO", Where::Fonts, fifo},
        {"a font that links to a FIFO", Where::Fonts, linkToFifo},
        {"a font that links to /dev/zero", Where::Fonts, linkToZero},
        {"a font that cannot be read", Where::Fonts, modeNone(font), true},
        {"a picture that is a FIFO", Where::Picture, fifo},
        {"a picture that links to a FIFO", Where::Picture, linkToFifo},
        {"a picture that links to /dev/zero", Where::Picture, linkToZero},
        {"a picture that is a folder", Where::Picture, folder},
        {"a picture that cannot be read", Where::Picture, modeNone(pngBytes(8, 8, Qt::red)), true},
        {"a scrambled picture that is a FIFO", Where::ScrambledPicture, fifo},
        {"a scrambled picture that links to /dev/zero", Where::ScrambledPicture, linkToZero},
        {"a package of pictures that is a FIFO", Where::PicturePackage, fifo},
    };
    const QString fonts = root.filePath(QStringLiteral("__Fonts"));
    const QString good = fonts + QStringLiteral("/Good.ttf");
    // A good font sits beside the planted one, so a font row passes only when Fonts lists that
    // font alone.
    writeFile(good, font);
    // With no package in place, installs staying at 0 shows the planted package was never
    // installed.
    QFile::remove(theme(kDefaultTheme) + QStringLiteral("/Scan/ProgressCell/ProgressCell.lib"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString inTheme = c.where == Where::Picture ? QStringLiteral("/Common/imFond.png")
            : c.where == Where::ScrambledPicture           ? QStringLiteral("/Common/Ribbon/Ribbon.pngx")
                                                           : QStringLiteral("/Scan/ProgressCell/ProgressCell.lib");
        const QString path = c.where == Where::Fonts ? fonts + QStringLiteral("/Planted.ttf")
                                                     : theme(kDefaultTheme) + inTheme;
        // The original file is kept and written back after the row, since the picture rows replace
        // files the default theme needs.
        const QByteArray original = readFile(path);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".fifo"));
        c.plant(path);
        const zt::test::BoundedOutcome outcome = zt::test::runBounded(
            [&] {
                if (c.unreadable) {
                    // Answers 20 when the capability cannot be dropped, and 21 when the planted
                    // file can still be opened.
                    if (!dropPermissionOverride())
                        return 20;
                    const int fd = ::open(qPrintable(path), O_RDONLY);
                    if (fd >= 0) {
                        ::close(fd);
                        return 21; // the row would test nothing
                    }
                }
                bool leftOut = false;
                if (c.where == Where::Fonts) {
                    TTheme t;
                    InitThemeFonts(t);
                    leftOut = t.Fonts == QStringList{good};
                    DoneThemeFonts(t);
                } else {
                    InitThemeValues();
                    MainForm main;
                    TTheme t;
                    LoadTheme(t, kDefaultTheme, &main.form);
                    // The plain picture row plants imFond.png, so FondPicture must be null; the
                    // .pngx row plants the ribbon, so imgRibbon must stay empty; for the package
                    // row no install may run.
                    leftOut = c.where == Where::Picture    ? ThemeValues().FondPicture.isNull()
                        : c.where == Where::ScrambledPicture ? main.label("imgRibbon")->pixmap().isNull()
                                                             : installs == 0;
                }
                // 1 means the planted file was used; 2 means it was left out but not logged as its
                // path followed by ' | ' and a reason.
                if (!leftOut)
                    return 1;
                // Named with the reason it was left out.
                return log.text().contains(path + QStringLiteral(" | ")) ? 0 : 2;
            },
            zt::test::kHostileTimeLimit, zt::test::kHostileMemoryBoundKiB);
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
        // Removes the planted file, its FIFO and, for the folder row, the folder, then restores
        // the original picture so the next row loads a whole theme.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".fifo"));
        QDir(path).removeRecursively();
        if (c.where == Where::Picture || c.where == Where::ScrambledPicture)
            writeFile(path, original);
    }
}

} // namespace
