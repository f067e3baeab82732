#include "ViewerTestSupport.h"

#include "model/ScanItemKey.h"
#include "model/ScanItemPaths.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using viewertest::PlainPictures;
using viewertest::WaitFor;

// Four groups: four images, two images, five images, two audio files.
class ViewerWindowTest : public viewertest::ViewerFixture {
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        Add({Files(images, {"a1.jpg", "a2.jpg", "a3.jpg", "a4.jpg"}), Files(images, {"b1.jpg", "b2.jpg"}),
             Files(images, {"c1.jpg", "c2.jpg", "c3.jpg", "c4.jpg", "c5.jpg"}), Files(images, {"d1.mp3", "d2.mp3"})});
    }

    QString Label(const char* name) const { return viewer->findChild<QLabel*>(QLatin1String(name))->text(); }
    TViewerPictureArea& Area() const { return *viewer->PictureArea(); }
};

TEST_F(ViewerWindowTest, KeysWalkTheGridAndRefusedMovesShowTheEdgeMarker)
{
    OpenAt(1, 1, PlainPictures({64, 48}));
    struct Case {
        TCell start;
        int key;
        TCell end;
        int edge; // 0: no marker
    };
    const Case cases[] = {
        {{1, 1}, Qt::Key_Left, {1, 1}, veLeft},
        {{1, 1}, Qt::Key_Up, {1, 1}, veTop},
        {{4, 1}, Qt::Key_Right, {4, 1}, veRight},
        {{2, 4}, Qt::Key_Down, {2, 4}, veBottom},
        {{2, 1}, Qt::Key_Right, {3, 1}, 0},
        {{3, 1}, Qt::Key_Left, {2, 1}, 0},
        {{2, 1}, Qt::Key_Down, {2, 2}, 0},
        // Column 4 into a group of two: its master.
        {{4, 1}, Qt::Key_Down, {1, 2}, 0},
        {{4, 3}, Qt::Key_Up, {1, 2}, 0},
        {{5, 3}, Qt::Key_Up, {1, 2}, 0},
        {{2, 3}, Qt::Key_PageUp, {1, 1}, 0},
        {{2, 1}, Qt::Key_PageDown, {1, 4}, 0},
        {{2, 3}, Qt::Key_End, {5, 3}, 0},
        {{3, 3}, Qt::Key_Home, {1, 3}, 0},
        {{3, 3}, Qt::Key_A, {3, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("(%1,%2) key %3").arg(c.start.Col).arg(c.start.Row).arg(c.key).toStdString());
        viewer->ShowGridCell(c.start.Col, c.start.Row);
        QTest::keyPress(viewer, Qt::Key(c.key));
        EXPECT_EQ(TCell({viewer->Col(), viewer->Row()}), c.end);
        EXPECT_EQ(viewer->CurrentItem(), At(c.end.Col, c.end.Row));
        EXPECT_EQ(Area().IsEdgeMarkerShown(), c.edge != 0);
        if (c.edge != 0) {
            EXPECT_EQ(Area().EdgeMarker(), ViewerEdgeMarkerRect(TViewerEdge(c.edge), Area().size(), false, false, 0));
        }
        QTest::keyRelease(viewer, Qt::Key(c.key));
        EXPECT_FALSE(Area().IsEdgeMarkerShown());
    }
}

TEST_F(ViewerWindowTest, TheInfoBarFollowsTheKeyAndThePictureFollowsTheWorker)
{
    OpenAt(2, 1, PlainPictures({64, 48}));
    EXPECT_EQ(Label("lCell"), QStringLiteral("(2/4, 1/4)"));
    EXPECT_EQ(Label("lPathFilename"), QStringLiteral("/data/a2.jpg"));
    EXPECT_EQ(Label("lSize"), QStringLiteral("1000 B"));
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(2, 1); }));
    EXPECT_EQ(Area().Picture().size(), QSize(64, 48));
    // Small pictures keep their size at level 1, centred.
    EXPECT_EQ(Area().Layout().Image, QRect((Area().width() - 64) / 2, (Area().height() - 48) / 2, 64, 48));

    QTest::keyClick(viewer, Qt::Key_Down);
    EXPECT_EQ(Label("lCell"), QStringLiteral("(2/2, 2/4)"));
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(2, 2); }));
    EXPECT_EQ(viewer->Cache().Count(), 2u);
}

TEST_F(ViewerWindowTest, CtrlWithAnArrowScrollsAndKeepsTheCell)
{
    OpenAt(1, 1, PlainPictures({400, 300}));
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(1, 1); }));
    for (int i = 0; i < 19; ++i)
        QTest::keyClick(viewer, Qt::Key_Plus, Qt::KeypadModifier);
    ASSERT_TRUE(Area().Layout().HBar && Area().Layout().VBar);
    const QPoint start = Area().ScrollPos();
    QTest::keyClick(viewer, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(viewer, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Area().ScrollPos(), start + QPoint(20, 20));
    EXPECT_EQ(Area().Layout().Image.topLeft(), -(start + QPoint(20, 20)));
    QTest::keyClick(viewer, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(viewer, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Area().ScrollPos(), start);
    EXPECT_EQ(TCell({viewer->Col(), viewer->Row()}), TCell({1, 1}));
    // The bottom and right markers stay clear of the bars.
    viewer->ShowGridCell(4, 1);
    QTest::keyPress(viewer, Qt::Key_Right);
    EXPECT_EQ(Area().EdgeMarker().right(), Area().width() - 4 - Area().BarExtent() + 3);
    QTest::keyRelease(viewer, Qt::Key_Right);
}

TEST_F(ViewerWindowTest, ZoomStopsAtItsEndsAndTheMainKeyboardPlusResets)
{
    OpenAt(1, 1, PlainPictures({400, 300}));
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(1, 1); }));
    for (int i = 0; i < 25; ++i)
        QTest::keyClick(viewer, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(viewer->ZoomLevel(), 20);
    EXPECT_EQ(Area().Layout().Image.size(), QSize(2300, 1725));
    for (int i = 0; i < 25; ++i)
        QTest::keyClick(viewer, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(viewer->ZoomLevel(), 1);
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Plus, Qt::ShiftModifier}, {Qt::Key_Equal, Qt::NoModifier}}) {
        QTest::keyClick(viewer, Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(viewer, Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(viewer, key, modifiers);
        EXPECT_EQ(viewer->ZoomLevel(), 1) << key;
    }
    // The zoom carries over to the next cell.
    QTest::keyClick(viewer, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(viewer, Qt::Key_Right);
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(2, 1); }));
    EXPECT_EQ(Area().Layout().Image.size(), QSize(500, 375));
}

TEST_F(ViewerWindowTest, TheWheelZoomsInStepsOf120)
{
    OpenAt(1, 1, PlainPictures({400, 300}));
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(1, 1); }));
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Area().viewport(), &event);
    };
    wheel(120);
    EXPECT_EQ(viewer->ZoomLevel(), 2);
    wheel(60);
    EXPECT_EQ(viewer->ZoomLevel(), 2);
    wheel(60);
    EXPECT_EQ(viewer->ZoomLevel(), 3);
    wheel(-720);
    EXPECT_EQ(viewer->ZoomLevel(), 1);
}

TEST_F(ViewerWindowTest, EndShowsTheLastVisibleFile)
{
    At(5, 3)->GroupState->bHidden = true;
    At(4, 3)->GroupState->bHidden = true;
    OpenAt(1, 3, PlainPictures({64, 48}));
    QTest::keyClick(viewer, Qt::Key_End);
    EXPECT_EQ(TCell({viewer->Col(), viewer->Row()}), TCell({3, 3}));
    EXPECT_EQ(Label("lCell"), QStringLiteral("(3/3, 3/4)"));
}

TEST_F(ViewerWindowTest, PPlaysAudioAndEscapeStopsItBeforeClosing)
{
    OpenAt(1, 4, PlainPictures({64, 48}));
    const QString key = GetKeyText(*At(1, 4));
    QTest::keyClick(viewer, Qt::Key_P);
    EXPECT_EQ(desktop.Playing, key);
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_TRUE(desktop.Playing.isEmpty());
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    // Images are not played.
    viewer->ShowGridCell(1, 1);
    QTest::keyClick(viewer, Qt::Key_P);
    EXPECT_TRUE(desktop.Playing.isEmpty());
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return viewer.isNull(); }));
}

TEST_F(ViewerWindowTest, RemovedFilesShowTheirMessageAndNoPicture)
{
    OpenAt(1, 1, PlainPictures({64, 48}));
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(1, 1); }));
    At(2, 1)->GroupState->State = kItemDeleted;
    At(3, 1)->GroupState->State = 2;
    QLabel* message = Area().MessageLabel();

    QTest::keyClick(viewer, Qt::Key_Right);
    EXPECT_EQ(message->text(), QStringLiteral("Duplicate deleted "));
    EXPECT_TRUE(Area().Picture().isNull());
    EXPECT_EQ(message->pos(), ViewerMessagePos(Area().size(), kViewerMessageWidth));
    EXPECT_EQ(message->width(), kViewerMessageWidth);

    QTest::keyClick(viewer, Qt::Key_Right);
    EXPECT_TRUE(message->text().isEmpty());
    EXPECT_TRUE(Area().Picture().isNull());
    EXPECT_EQ(viewer->Outstanding(), 0u);

    // A row past the end changes nothing.
    const QString cell = Label("lCell");
    viewer->ShowGridCell(1, 9);
    EXPECT_EQ(Label("lCell"), cell);
    EXPECT_EQ(viewer->Col(), 3);
}

TEST_F(ViewerWindowTest, FailuresShowTheKindsPictureCacheNothingAndAreTriedAgain)
{
    auto calls = std::make_shared<std::atomic<int>>(0);
    OpenAt(1, 4, [calls](const TViewerJob& job, TViewerCodec&) -> QImage {
        ++*calls;
        if (job.Path.endsWith(QLatin1String("d2.mp3")))
            throw std::runtime_error("decoder failed");
        return QImage();
    });
    ASSERT_TRUE(WaitFor([&] { return viewer->IsDefaultPictureShown(); }));
    EXPECT_EQ(Area().Picture().size(), QSize(256, 256));
    const QImage audioPicture = Area().Picture();
    QTest::keyClick(viewer, Qt::Key_Right);
    ASSERT_TRUE(WaitFor([&] { return *calls == 2 && viewer->Outstanding() == 0; }));
    EXPECT_TRUE(viewer->IsDefaultPictureShown());
    QTest::keyClick(viewer, Qt::Key_PageUp);
    ASSERT_TRUE(WaitFor([&] { return *calls == 3 && viewer->Outstanding() == 0; }));
    EXPECT_NE(Area().Picture(), audioPicture);
    EXPECT_EQ(viewer->Cache().Count(), 0u);
    // The next visit asks again.
    QTest::keyClick(viewer, Qt::Key_PageDown);
    ASSERT_TRUE(WaitFor([&] { return *calls == 4 && viewer->Outstanding() == 0; }));
    EXPECT_TRUE(viewer->isVisible());
}

// Black on nothing (the icons of files without a picture) stays visible on
// the viewer's near-black back: light squares lie under the transparent
// parts, and only inside the picture.
TEST_F(ViewerWindowTest, TransparentPicturesLieOnLightSquares)
{
    OpenAt(1, 1, [](const TViewerJob&, TViewerCodec&) {
        // Not whole squares across nor down.
        QImage picture(61, 45, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.fillRect(QRect(16, 12, 32, 24), Qt::black);
        return picture;
    });
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(1, 1); }));
    const QRect image = Area().Layout().Image;
    ASSERT_EQ(image.size(), QSize(61, 45));
    const QImage shown = Area().viewport()->grab().toImage();
    const QColor back = shown.pixelColor(1, 1);
    EXPECT_LT(back.lightness(), 60);
    EXPECT_GT(shown.pixelColor(image.topLeft() + QPoint(2, 2)).lightness(), 180);
    EXPECT_GT(shown.pixelColor(image.bottomRight() - QPoint(2, 2)).lightness(), 180);
    EXPECT_EQ(shown.pixelColor(image.center()), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(image.topLeft() - QPoint(3, 3)), back);
    EXPECT_EQ(shown.pixelColor(image.right() + 1, image.center().y()), back);
    EXPECT_EQ(shown.pixelColor(image.center().x(), image.bottom() + 1), back);
}

// A photograph's stand-in, larger than the area: gradients across, and
// squares whose blue is the file's digit times 60 (a1.jpg 60, a2.jpg 120).
TViewerPicture Photo(const TViewerJob& job, TViewerCodec&)
{
    const int blue = job.Path.at(job.Path.size() - 5).digitValue() * 60 % 256;
    QImage picture(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb(x * 255 / 1599, y * 255 / 1199, (x / 40 + y / 40) % 2 == 0 ? blue : blue / 2);
    }
    return picture;
}

// What a paint drew before it had a copy: the picture scaled smoothly.
QImage ScaledAtPaint(const QImage& picture, QSize size)
{
    QImage drawn(size, QImage::Format_RGB32);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawn.rect(), picture);
    return drawn;
}

// A picture shown smaller than it is was scaled at every paint on the main
// thread; now the scaler's copy at the shown size is drawn, made again for
// the zoom it was made for and never drawn for another file.
TEST_F(ViewerWindowTest, APictureShownSmallerIsDrawnFromACopyAtItsShownSize)
{
    OpenAt(1, 1, Photo);
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(1, 1); }));
    const QSize fit = Area().Layout().Image.size();
    ASSERT_LT(fit.width(), 1600);
    ASSERT_TRUE(WaitFor([&] { return Area().DrawnCopy().size() == fit; }));
    const QImage first = Area().DrawnCopy();
    EXPECT_LT(viewertest::meanDifference(first, ScaledAtPaint(Area().Picture(), fit)), 4.0);
    const QImage shown = Area().viewport()->grab().toImage().copy(Area().Layout().Image);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), first.convertToFormat(QImage::Format_RGB32));

    // Zoomed past the area, the picture is scaled at paint as before; back
    // at the fit, a copy is made again.
    viewer->ZoomSteps(1);
    ASSERT_TRUE(Area().Layout().HBar || Area().Layout().VBar);
    EXPECT_TRUE(Area().DrawnCopy().isNull());
    EXPECT_TRUE(Area().WantedCopySize().isEmpty());
    viewer->ZoomSteps(-1);
    ASSERT_TRUE(WaitFor([&] { return Area().DrawnCopy().size() == fit; }));
    EXPECT_EQ(Area().DrawnCopy(), first);

    // The next file, of the same size: its own copy, never the first's.
    QTest::keyClick(viewer, Qt::Key_Right);
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(2, 1) && Area().DrawnCopy().size() == fit; }));
    EXPECT_LT(viewertest::meanDifference(Area().DrawnCopy(), ScaledAtPaint(Area().Picture(), fit)), 4.0);
    EXPECT_GT(viewertest::meanDifference(Area().DrawnCopy(), first), 4.0);
}

// The viewer shows a few passes of the event loop after it is asked for,
// once its window's memory is written: a second request meanwhile, the
// same double click, opens no second viewer over the first.
TEST_F(ViewerWindowTest, ASecondRequestWhileTheViewerPreparesOpensNoSecondViewer)
{
    model->LayoutRowsCols();
    TViewerRequest request;
    request.Model = model.get();
    request.Owner = &owner;
    request.Cell = {1, 1};
    OpenViewer(request);
    OpenViewer(request);
    ASSERT_TRUE(WaitFor([&] {
        viewer = owner.findChild<TfViewer*>();
        return viewer && viewer->isVisible();
    }));
    EXPECT_EQ(owner.findChildren<TfViewer*>().size(), 1);
}

// A decoder held until the test lets it go.
struct Gate {
    std::mutex Lock;
    std::condition_variable Opened;
    bool Open = false;
    int Entered = 0;

    void Release()
    {
        std::lock_guard lock(Lock);
        Open = true;
        Opened.notify_all();
    }
    TViewerWorker::TDecode Decoder(std::shared_ptr<Gate> self)
    {
        return [self](const TViewerJob&, TViewerCodec& codec) {
            std::unique_lock lock(self->Lock);
            ++self->Entered;
            self->Opened.wait(lock, [&] { return self->Open; });
            (void)codec;
            QImage picture(320, 200, QImage::Format_RGB32);
            picture.fill(Qt::red);
            return picture;
        };
    }
    bool WaitEntered(int count)
    {
        return viewertest::WaitFor([&] {
            std::lock_guard lock(Lock);
            return Entered >= count;
        });
    }
};

TEST_F(ViewerWindowTest, KeysZoomAndPaintsAreAnsweredWhileADecodeBlocks)
{
    auto gate = std::make_shared<Gate>();
    OpenAt(1, 1, gate->Decoder(gate));
    ASSERT_TRUE(gate->WaitEntered(1));
    QTest::keyClick(viewer, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(viewer->ZoomLevel(), 2);
    viewer->repaint();
    // Three quick moves: the info bar follows each, the last cell wins.
    QTest::keyClick(viewer, Qt::Key_Right);
    QTest::keyClick(viewer, Qt::Key_Right);
    QTest::keyClick(viewer, Qt::Key_Right);
    EXPECT_EQ(viewer->Col(), 4);
    EXPECT_EQ(Label("lCell"), QStringLiteral("(4/4, 1/4)"));
    EXPECT_EQ(viewer->PictureItem(), nullptr);
    gate->Release();
    ASSERT_TRUE(WaitFor([&] { return viewer->PictureItem() == At(4, 1); }));
    ASSERT_TRUE(Settled());
    // The first cell's result came for a cell no longer shown: cached only;
    // the two skipped cells never ran.
    EXPECT_NE(viewer->Cache().Find(At(1, 1)), nullptr);
    EXPECT_EQ(viewer->Cache().Find(At(2, 1)), nullptr);
    EXPECT_EQ(gate->Entered, 2);
    QTest::keyClick(viewer, Qt::Key_Home);
    EXPECT_EQ(viewer->PictureItem(), At(1, 1));
}

TEST_F(ViewerWindowTest, EscapeClosesAtOnceDuringADecode)
{
    auto gate = std::make_shared<Gate>();
    OpenAt(1, 1, gate->Decoder(gate));
    ASSERT_TRUE(gate->WaitEntered(1));
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return viewer.isNull(); }, 2000));
    EXPECT_EQ(TViewerWorker::Running(), 1);
    gate->Release();
    EXPECT_TRUE(TViewerWorker::WaitAllEnded(10000));
}

// Going with its grid, the viewer waits for the decode in hand, whose file
// goes next; nothing of it is left behind.
TEST_F(ViewerWindowTest, DestroyingTheViewerDuringADecodeLeavesNothingBehind)
{
    auto gate = std::make_shared<Gate>();
    OpenAt(1, 1, gate->Decoder(gate));
    ASSERT_TRUE(gate->WaitEntered(1));
    QTest::keyClick(viewer, Qt::Key_Right);
    std::thread release([gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gate->Release();
    });
    delete viewer.data();
    // The thread's end was awaited; its last bookkeeping follows at once.
    EXPECT_TRUE(TViewerWorker::WaitAllEnded(1000));
    EXPECT_EQ(gate->Entered, 1);
    release.join();
    QApplication::processEvents();
}

} // namespace
