// F11 on the configuration tab under a real window manager: from a
// maximised window, each press lands where it should every time, full
// screen covering the whole screen without a frame, maximised filling the
// desktop's work area, normal back at the window's own size.
// Run by scripts/with-window-manager.sh under xvfb-run; elsewhere it skips.

#include "MainWindowRun.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace endtoend {
namespace {

class FullScreenCycle : public MainWindowRun {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb") ||
            qEnvironmentVariableIsEmpty("ZENTROVO_TEST_WINDOW_MANAGER"))
            GTEST_SKIP() << "needs an X server and a window manager: run through scripts/with-window-manager.sh";
        MainWindowRun::SetUp();
    }

    // Waits until the window system has put the window where `lands` says.
    bool WaitToLand(const std::function<bool()>& lands)
    {
        return QTest::qWaitFor(lands, 20000);
    }

    QString Where() const
    {
        const QRect frame = form->frameGeometry();
        const QRect inner = form->geometry();
        return QStringLiteral("frame %1,%2 %3x%4, inside %5x%6, state %7")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(inner.width())
            .arg(inner.height())
            .arg(int(form->windowState()));
    }
};

TEST_F(FullScreenCycle, EachPressFromAMaximisedWindowLandsTheSameTwentyTimesInARow)
{
    const QString tree = services.Home() + QStringLiteral("/tree");
    ASSERT_TRUE(QDir().mkpath(tree));
    OpenWindow(tree, QSize(798, 568));
    const QScreen* screen = form->screen();
    ASSERT_NE(screen, nullptr);
    const QRect whole = screen->geometry();
    const QRect workArea = screen->availableGeometry();
    const QSize normal = form->size();

    const auto fullScreen = [&] { return form->geometry() == whole && form->frameGeometry() == whole; };
    // The window manager may keep a maximised window's border just off the
    // screen's edge.
    const auto maximised = [&] {
        return form->windowState().testFlag(Qt::WindowMaximized) && form->frameGeometry().contains(workArea) &&
               form->width() == workArea.width() && form->frameGeometry() != form->geometry();
    };
    const auto normalSize = [&] {
        return form->windowState() == Qt::WindowNoState && form->size() == normal &&
               form->frameGeometry() != form->geometry();
    };
    form->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(WaitToLand(maximised)) << Where().toStdString();

    const struct {
        const char* look;
        std::function<bool()> lands;
    } steps[] = {{"full screen", fullScreen}, {"normal", normalSize}, {"maximised", maximised}};
    for (int round = 1; round <= 20; ++round)
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(step.look) + ", round " + std::to_string(round));
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([this] { return form->isActiveWindow(); }, 20000));
            QTest::keyClick(form->windowHandle(), Qt::Key_F11);
            ASSERT_TRUE(WaitToLand(step.lands)) << Where().toStdString();
        }
}

} // namespace
} // namespace endtoend
