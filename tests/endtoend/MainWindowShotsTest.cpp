// Pictures of the real main window on an X server: before a scan of the
// generated tree, after it with the results grid showing the groups, and
// the metadata list beside the grid with a photo selected.
// They go under the build tree for a person to look at; the test only
// makes sure each one is the window's size and not one flat colour.

#include "MainWindowRun.h"
#include "ProgramRun.h"
#include "ui/results/ScanGrid.h"
#include "ui/scantab/ScanViewExifGrid.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

namespace endtoend {
namespace {

void expectAPicture(const QImage& image, const QSize& window, const char* what)
{
    EXPECT_EQ(image.size(), window) << what;
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 3)
        for (int x = 0; x < image.width() && !varied; x += 3)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << what << " is one flat colour";
}

// The real main window on an X server, its pictures going to the shots
// folder.
class MainWindowShots : public MainWindowRun {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "the pictures are taken on an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        MainWindowRun::SetUp();
        ASSERT_TRUE(QDir().mkpath(shots));
    }

    QImage Picture(const QString& name)
    {
        const QImage picture = form->grab().toImage();
        EXPECT_TRUE(picture.save(shots + u'/' + name));
        expectAPicture(picture, form->size() * form->devicePixelRatio(), qPrintable(name));
        return picture;
    }

    const QString shots = QStringLiteral(ZENTROVO_SHOTS_DIR);
};

TEST_F(MainWindowShots, BeforeAndAfterAScanOfTheGeneratedTree)
{
    const QString tree = services.Home() + QStringLiteral("/tree");
    const Outcome made = RunScript(QStringLiteral("make-unattended-tree.py"), {QStringLiteral("--seed=71"), tree});
    ASSERT_EQ(made.ExitCode, 0) << made.StandardError.toStdString();
    OpenWindow(tree, QSize(1280, 720));
    const QImage before = Picture(QStringLiteral("main-window-before-scan.png"));
    Scan();
    const QImage after = Picture(QStringLiteral("main-window-after-scan.png"));
    EXPECT_NE(before, after);
    // The grid is drawn in the results area, which takes the logo panel's
    // place once a scan is open.
    const QWidget* pages = form->findChild<QWidget*>(QStringLiteral("pScanResultRight"));
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->isVisible());
    EXPECT_GT(pages->width(), form->width() / 2);
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("pScanEmptyLeft"))->isVisible());
}

// With "Show metadata" on, a camera photo selected in the grid fills the
// metadata list beside it, at both screen sizes users have most.
TEST_F(MainWindowShots, TheMetadataListBesideTheGridWithAPhotoSelected)
{
    const QString tree = services.Home() + QStringLiteral("/photos");
    const QString photo = QDir::cleanPath(QStringLiteral(ZENTROVO_SCRIPTS_DIR "/../tests/data/media/camera-II.jpg"));
    for (const QString& folder : {QStringLiteral("/holiday"), QStringLiteral("/backup")}) {
        ASSERT_TRUE(QDir().mkpath(tree + folder));
        ASSERT_TRUE(QFile::copy(photo, tree + folder + QStringLiteral("/camera.jpg")));
    }
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        OpenWindow(tree, size);
        auto* showMetadata = form->findChild<QAbstractButton*>(QStringLiteral("cbShowExif"));
        ASSERT_NE(showMetadata, nullptr);
        EXPECT_TRUE(showMetadata->isChecked());
        Scan();
        auto* grid = form->findChild<TScanDrawGrid*>();
        ASSERT_NE(grid, nullptr);
        ASSERT_FALSE(grid->Model().Groups().empty());
        TScanItem* first = grid->Model().Groups().front()->Items().front();
        grid->Model().SelectOnly(first, false);
        grid->SelectionChanged(false);
        auto* list = form->findChild<TExifStringGrid*>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(RunUntil([&] { return list->isVisible() && list->RowCount() > 3; }));
        Settle(500);
        Picture(QStringLiteral("metadata-list-%1x%2.png").arg(size.width()).arg(size.height()));
        // Beside the grid, not over it, and inside the window.
        const QRect listArea(list->mapTo(form.get(), QPoint(0, 0)), list->size());
        const QRect gridArea(grid->mapTo(form.get(), QPoint(0, 0)), grid->size());
        EXPECT_FALSE(listArea.intersects(gridArea));
        EXPECT_TRUE(form->rect().contains(listArea));
        form.reset();
    }
}

} // namespace
} // namespace endtoend
