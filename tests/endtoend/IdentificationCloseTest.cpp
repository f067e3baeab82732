// The main window closed while the identification of files runs. Its
// refusal shows above every window of the program, the identification
// window included, which stays on top of the main window: a modal question
// under it would leave every window deaf with nothing to answer in sight.
// Asked before the identification window shows, the question keeps it
// back until answered. Once answered, the identification goes on, whether
// it ended while the question waited or not, and its buttons answer. The identification window
// refuses a close of its own: only its buttons end it. Off screen the
// owners and flags are checked; under a window manager
// (scripts/with-window-manager.sh under xvfb-run) the desktop's stacking
// order too.

#include "DesktopStacking.h"
#include "MainWindowSession.h"

#include "engine/PrepareGroupPool.h"
#include "engine/Scan.h"
#include "engine/ScanList.h"
#include "settings/Lang.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/lifecycle/MainClose.h"
#include "ui/main/scans/MainScanStartWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <QWindow>

namespace endtoend {
namespace {

// How long a desktop may take to stack a window, and an identification of
// a few files to end; only keeps a fault from hanging the suite.
constexpr int kBoundMs = 30000;

// What the close's question was while it waited for its answer.
struct QuestionSeen {
    QString Text;
    bool Answered = false;
    bool ApplicationModal = false;
    // Its owners on the desktop lead to the identification window.
    bool OwnedByIdentification = false;
    // The desktop showed it above the main and identification windows.
    bool Topmost = false;
    // The identification reported its end while the question waited.
    bool IdentificationEnded = false;
    // The identification window showed while the question waited.
    bool Covered = false;
};

// The log's line when the identification window's show waits for a
// question's answer.
const QString kHeldBack = QStringLiteral("The identification window waits for a question to be answered");

struct Case {
    const char* Name;
    // The main window is closed before the identification window shows.
    bool AskedFirst;
    // The identification ends while the question waits.
    bool EndsWhileAsked;
};
const Case kCases[] = {
    {"asked while the identification window shows", false, false},
    {"the identification ends while the question waits", false, true},
    {"asked before the identification window shows", true, false},
};

bool ownedBy(const QWindow& window, const QWindow* owner)
{
    for (const QWindow* above = window.transientParent(); above != nullptr; above = above->transientParent())
        if (above == owner)
            return true;
    return false;
}

// Starts an identification held by its own pause from before its threads
// start, so that however fast the machine it can neither end nor get past
// the pause until let go; closes the main window, and answers the question
// as a user does once it is in sight: with `desktop`, once the desktop's
// stacking order shows it on top. Asked first, the question is answered
// once the identification window has come or been held back; with
// EndsWhileAsked, once the identification, let go, has ended.
void CloseDuringIdentification(bool desktop, const Case& c)
{
    TfPrepareGroopPool* identification = nullptr;
    MainWindowSession session([&identification](TMainCreateHooks& hooks) {
        hooks.IdentificationMade = [&identification](TfPrepareGroopPool& made) {
            made.bPauseClick();
            identification = &made;
        };
    });
    const QString tree = session.Home() + QStringLiteral("/tree");
    MakeManyFiles(tree, 40);
    session.Open(tree, QSize(1280, 720), smIdentical);
    auto* start = session.Form().findChild<QAbstractButton*>(QStringLiteral("bStart"));
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_NE(identification, nullptr);
    TScan* scan = identification->Scan();
    ASSERT_NE(scan, nullptr);
    QPointer<TScanStartWindow> window = session.Form().findChild<TScanStartWindow*>();
    ASSERT_FALSE(window.isNull());

    if (!c.AskedFirst) {
        // The window shows once the identification has lasted a second.
        ASSERT_TRUE(RunUntil(
            [&] { return window && window->isVisible() && (!desktop || TopmostOf({window}) == window.data()); },
            kBoundMs));

        // Its title bar offers no close, and a close asked for anyway (a
        // window manager's own close, a key) leaves it working.
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCloseEvent fromTheDesktop;
        QSpontaneKeyEvent::setSpontaneous(&fromTheDesktop);
        qApp->notify(window, &fromTheDesktop);
        EXPECT_FALSE(fromTheDesktop.isAccepted());
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(session.List().Forms.size(), 1u);
    }

    QuestionSeen seen;
    bool letGo = false;
    SetMsgDlgExecHook([&](TfMsgDlg& dialog) -> int32_t {
        seen.Text = dialog.Message()->text();
        // Looked at from the question's own event loop, as a user looks.
        const QDeadlineTimer bound(kBoundMs);
        auto* look = new QTimer(&dialog);
        look->setInterval(20);
        QObject::connect(look, &QTimer::timeout, &dialog, [&, look, bound] {
            QWindow* shown = dialog.windowHandle();
            if (!dialog.isVisible() || shown == nullptr)
                return;
            if (!seen.Answered) {
                if (c.AskedFirst) {
                    seen.Covered = window != nullptr && window->isVisible();
                    if (!seen.Covered && session.Log().count(kHeldBack) == 0 && !bound.hasExpired())
                        return;
                }
                const bool topmost = TopmostOf({&session.Form(), window, &dialog}) == &dialog;
                if (desktop && !topmost && !bound.hasExpired())
                    return;
                seen.Answered = true;
                seen.ApplicationModal = dialog.isModal() && shown->modality() == Qt::ApplicationModal;
                seen.OwnedByIdentification = window != nullptr && ownedBy(*shown, window->windowHandle());
                seen.Topmost = topmost;
            }
            if (c.EndsWhileAsked) {
                if (!letGo) {
                    letGo = true;
                    identification->bPauseClick();
                }
                seen.IdentificationEnded = session.List().Forms.empty();
                if (!seen.IdentificationEnded && !bound.hasExpired())
                    return;
            }
            look->stop();
            QTest::mouseClick(dialog.Button(mrOk), Qt::LeftButton);
        });
        look->start();
        return mrNone;
    });
    const bool closed = session.CloseWindow();
    SetMsgDlgExecHook([&session](TfMsgDlg& dialog) {
        session.Shown() << dialog.Message()->text();
        return int32_t(mrOk);
    });
    EXPECT_FALSE(closed);
    EXPECT_EQ(seen.Text, CloseMessage(TCloseVerdict::RefuseSearch));
    EXPECT_TRUE(seen.Answered);
    EXPECT_TRUE(seen.ApplicationModal);
    if (c.AskedFirst) {
        EXPECT_FALSE(seen.Covered);
        EXPECT_EQ(session.Log().count(kHeldBack), 1);
        // Answered, the question lets the window show.
        EXPECT_TRUE(RunUntil([&] { return window && window->isVisible(); }, kBoundMs));
    } else {
        EXPECT_TRUE(seen.OwnedByIdentification);
    }
    if (desktop)
        EXPECT_TRUE(seen.Topmost);

    if (c.EndsWhileAsked) {
        // Its end was not lost to the question: its window has gone.
        EXPECT_TRUE(seen.IdentificationEnded);
        EXPECT_TRUE(window.isNull() || !window->isVisible());
    } else {
        // The identification goes on: its window waits for its buttons, and
        // the pause's button lets it go to its end.
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isVisible());
        for (QPushButton* button : {window->CancelButton(), window->PauseButton(), window->ScanButton()})
            EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_EQ(window->PauseButton()->text(), GetLangText(11186));
        QTest::mouseClick(window->PauseButton(), Qt::LeftButton);
        if (!window.isNull()) {
            EXPECT_EQ(window->PauseButton()->text(), GetLangText(11182));
        }
    }
    // The comparison follows on the search's page, to its end.
    EXPECT_TRUE(RunUntil([&] { return session.TabOf(*scan) != nullptr && session.IsEnded(*scan); }, kBoundMs))
        << session.Log().text().right(4000).toStdString();
    EXPECT_TRUE(session.Shown().isEmpty()) << session.Shown().join(u'|').toStdString();
}

TEST(IdentificationClose, TheQuestionBelongsAboveTheIdentificationWhichGoesOnOnceAnswered)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        CloseDuringIdentification(false, c);
    }
}

TEST(IdentificationClose, TheQuestionIsTheDesktopsTopWindow)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb") ||
        qEnvironmentVariableIsEmpty("ZENTROVO_TEST_WINDOW_MANAGER"))
        GTEST_SKIP() << "needs an X server and a window manager: run through scripts/with-window-manager.sh";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        CloseDuringIdentification(true, c);
    }
}

} // namespace
} // namespace endtoend
