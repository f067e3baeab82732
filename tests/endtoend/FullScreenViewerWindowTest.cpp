// The full-screen viewer opened from the grid of a real similar-images
// search in the real main window: Space on the one selected file shows it
// over the screen, Right walks to its duplicate, Escape closes it.

#include "MainWindowRun.h"
#include "model/ScanItem.h"
#include "ui/dialogs/Viewer.h"
#include "ui/dialogs/ViewerPictureArea.h"
#include "ui/results/ScanGrid.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>

namespace endtoend {
namespace {

// Adds nothing to MainWindowRun: its SetUp requires no media libraries and an opened cache, and
// its TearDown destroys the window.
class FullScreenViewerWindow : public MainWindowRun {};

TEST_F(FullScreenViewerWindow, SpaceShowsTheSelectedFileAndEscapeCloses)
{
    const QString folder = services.Home() + QStringLiteral("/pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(480, 360, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(230, 190, 120));
    painter.fillRect(picture.rect(), sky);
    painter.fillRect(60, 60, 120, 200, QColor(180, 40, 40));
    painter.end();
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/photo.png")));
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/photo.jpg"), "JPEG", 85));

    OpenWindow(folder, QSize(1366, 768));
    // OpenWindow left the window in identical files mode; this click on the mode's picture
    // switches it to similar content.
    QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("imModeMediaSimilairContent")), Qt::LeftButton);
    ASSERT_EQ(form->GetScanMode(), smMediaSimilarContent);
    Scan();
    auto* grid = form->findChild<TScanDrawGrid*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Model().Groups().size(), 1u);

    const QRect master = grid->CellRect(1, 1);
    ASSERT_FALSE(master.isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, master.center());
    ASSERT_EQ(grid->Model().SelectedCount(), 1);
    // Space has to reach the grid itself, so the grid takes keyboard focus after the click.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);

    // The QPointer turns null once the viewer is destroyed, which is how the wait after Escape
    // sees it close.
    QPointer<TfViewer> viewer = grid->findChild<TfViewer*>();
    ASSERT_TRUE(viewer);
    // Shown once its window's memory is written.
    EXPECT_TRUE(RunUntil([&] { return viewer->isVisible(); }, 10000));
    // The picture loads after the viewer shows, so this waits with a long bound until the viewer's
    // item is the selected cell's.
    ASSERT_TRUE(RunUntil([&] { return viewer->PictureItem() == grid->Model().GetCellItem(1, 1); }, 60000));
    EXPECT_EQ(viewer->PictureArea()->Picture().size(), QSize(480, 360));
    EXPECT_EQ(viewer->findChild<QLabel*>(QStringLiteral("lCell"))->text(), QStringLiteral("(1/2, 1/1)"));

    QTest::keyClick(viewer, Qt::Key_Right);
    // Right moves the viewer from cell (1, 1) to cell (2, 1), the duplicate in the same group.
    ASSERT_TRUE(RunUntil([&] { return viewer->PictureItem() == grid->Model().GetCellItem(2, 1); }, 60000));
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_TRUE(RunUntil([&] { return viewer.isNull(); }, 10000));
    // Waits for the viewer's workers to end, so that none is still running when TearDown destroys
    // the window.
    EXPECT_TRUE(TViewerWorker::WaitAllEnded(10000));
}

} // namespace
} // namespace endtoend
