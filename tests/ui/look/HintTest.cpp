/*
 * Checks THintModel, the timer-driven state behind a hint window, and TfHint, the widget that
 * follows it. FakeClock advances a millisecond at a time. It reads the model's two timer states
 * and calls the matching tick when one is due, so timings are exact without real timers. ModelRig
 * drives the model on its own, with a cursor position read at each show/hide tick. The Hint
 * fixture drives the widget through its timer slots and through events sent to its text label.
 */
#include "ui/look/Hint.h"
#include "ui/look/HintModel.h"
#include "ui/look/ThemeValues.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// A clock of the test's own over the hint's two timers: each running timer
// is due one interval after it was last (re)started, and ticks then.
template <typename TTick>
class FakeClock {
public:
    // The model is reached through a callback, so the clock always reads the current timer state,
    // even after the model changes it.
    FakeClock(std::function<const THintModel&()> model, TTick showHide, TTick fade)
        : m_model(std::move(model))
        , m_showHide{std::move(showHide)}
        , m_fade{std::move(fade)}
    {
    }

    // In each millisecond, restarts are noted before time moves on, so a timer started during the
    // last step is due one interval from that step. Due timers are then fired.
    void Advance(int64_t ms)
    {
        for (int64_t i = 0; i < ms; ++i) {
            Track(m_showHide, m_model().ShowHideTimer());
            Track(m_fade, m_model().FadeTimer());
            ++m_now;
            Fire(m_showHide, m_model().ShowHideTimer());
            Fire(m_fade, m_model().FadeTimer());
        }
    }
    int64_t Now() const { return m_now; }

private:
    struct TTimer {
        TTick Tick;
        uint32_t Starts = 0;
        bool Active = false;
        int64_t Due = 0;
    };
    // A timer is rescheduled when it becomes active or when its Starts counter changes. Restarting
    // an already running timer changes Starts, which moves its due time.
    void Track(TTimer& timer, const THintTimer& state)
    {
        if (state.Active && (!timer.Active || state.Starts != timer.Starts))
            timer.Due = m_now + state.IntervalMs;
        timer.Active = state.Active;
        timer.Starts = state.Starts;
    }
    // After a tick, the next due time is at least one millisecond later, so a zero interval ticks
    // once per step. The Track call after the tick picks up any restart the tick itself made.
    void Fire(TTimer& timer, const THintTimer& state)
    {
        Track(timer, state);
        if (timer.Active && m_now >= timer.Due) {
            timer.Due = m_now + std::max(1, state.IntervalMs);
            timer.Tick();
            Track(timer, state);
        }
    }

    std::function<const THintModel&()> m_model;
    TTimer m_showHide;
    TTimer m_fade;
    int64_t m_now = 0;
};

using TTick = std::function<void()>;

// The cursor is read at every show/hide tick, so moving it between advances changes where a
// reshown hint appears.
struct ModelRig {
    THintModel model;
    QPoint cursor{500, 400};
    FakeClock<TTick> clock{[this]() -> const THintModel& { return model; },
                           [this] { model.ShowHideTick(cursor); }, [this] { model.FadeTick(); }};
    void Show(bool fade = true, QSize label = {200, 13})
    {
        // The arguments are the label size, bounds, the vertical offset from the cursor, a 1000 ms
        // delay, a 20000 ms display time and whether to fade.
        model.Prepare(label, {115, 100, 885, 700}, -35, 1000, 20000, fade);
    }
};

// The window is centred on the cursor horizontally and placed 35 above it, then kept inside the
// bounds. For example, cursor (120, 400) gives x = 120 - 110 = 10, which is pushed to 115. Cursor
// (880, 695) gives x = 770, whose right edge 990 passes 885, so x becomes 885 - 220 = 665.
TEST(HintModel, PlacementKeepsTheWindowInsideItsBounds)
{
    const THintBounds main{115, 100, 885, 700};
    const struct {
        QPoint cursor;
        QSize size;
        THintBounds bounds;
        QPoint topLeft;
    } cases[] = {
        {{500, 400}, {220, 33}, main, {390, 365}},
        {{120, 400}, {220, 33}, main, {115, 365}},
        {{500, 110}, {220, 33}, main, {390, 100}},
        {{880, 695}, {220, 33}, main, {665, 660}},
        // Larger than the area: the bottom and right edges win.
        {{500, 400}, {900, 700}, main, {885 - 900, 700 - 700}},
        // No bounds: at the cursor, wherever that is.
        {{5, 10}, {220, 33}, {}, {5 - 110, 10 - 35}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceHint(c.cursor, c.size, -35, c.bounds), c.topLeft) << c.cursor.x() << "," << c.cursor.y();
}

TEST(HintModel, ShowsAfterTheDelayAndFadesIn)
{
    ModelRig rig;
    rig.Show();
    // The window is the 200x13 label plus 20 in each direction.
    EXPECT_EQ(rig.model.Geometry().size(), QSize(220, 33));
    rig.clock.Advance(999);
    EXPECT_FALSE(rig.model.Visible());
    rig.clock.Advance(1);
    ASSERT_TRUE(rig.model.Visible());
    // The top 35 pixels above the cursor: a one-line hint ends 2 above it.
    EXPECT_EQ(rig.model.Geometry().top(), 365);
    // The top is 400 - 35 = 365, and 365 + 33 = 398.
    EXPECT_EQ(rig.model.Geometry().bottom() + 1, 398);
    // A fading hint appears at alpha 150 and rises to 255 over the fade-in, counted here in 10 ms
    // steps.
    EXPECT_EQ(rig.model.Alpha(), 150);
    int ticks = 0;
    while (rig.model.FadeTimer().Active) {
        rig.clock.Advance(10);
        ++ticks;
    }
    EXPECT_EQ(ticks, 27);
    EXPECT_EQ(rig.model.Alpha(), 255);
}

TEST(HintModel, LeftAloneItFadesOutAndComesBackOneDisplayTimeLater)
{
    ModelRig rig;
    rig.Show();
    rig.clock.Advance(1000 + 20000);
    EXPECT_TRUE(rig.model.Visible());
    // Once the display time is over, the fade-out starts at 200 and steps by -7.
    EXPECT_EQ(rig.model.Alpha(), 200);
    EXPECT_EQ(rig.model.FadeStep(), -7);
    int ticks = 0;
    while (rig.model.Visible()) {
        rig.clock.Advance(10);
        ++ticks;
    }
    EXPECT_EQ(ticks, 25);
    EXPECT_EQ(rig.model.Alpha(), 30);
    EXPECT_TRUE(rig.model.ShowHideTimer().Active);
    rig.cursor = {600, 500};
    // The fade-out already used 250 ms, so reappearance comes exactly one display time after the
    // fade-out began. It appears at the moved cursor: 600 - 110 = 490 and 500 - 35 = 465.
    rig.clock.Advance(20000 - 250 - 1);
    EXPECT_FALSE(rig.model.Visible());
    rig.clock.Advance(1);
    EXPECT_TRUE(rig.model.Visible());
    EXPECT_EQ(rig.model.Geometry().topLeft(), QPoint(490, 465));
}

TEST(HintModel, LeavingCancellingAndANewText)
{
    // Leaving fades out from 200 and closes.
    ModelRig rig;
    rig.Show();
    // 270 ms covers the whole fade-in, so the leave starts from a fully shown hint.
    rig.clock.Advance(1000 + 270);
    rig.model.MouseLeave();
    EXPECT_EQ(rig.model.Alpha(), 200);
    rig.clock.Advance(250);
    EXPECT_FALSE(rig.model.Visible());

    // Without fading, leaving closes at once and stops everything.
    ModelRig plain;
    plain.Show(false);
    plain.clock.Advance(1000);
    EXPECT_TRUE(plain.model.Visible());
    EXPECT_FALSE(plain.model.AlphaBlend());
    plain.model.MouseLeave();
    EXPECT_FALSE(plain.model.Visible());
    EXPECT_FALSE(plain.model.ShowHideTimer().Active);

    // Cancelled during the delay: nothing shows, ever.
    ModelRig cancelled;
    cancelled.Show();
    cancelled.clock.Advance(500);
    cancelled.model.Cancel();
    cancelled.clock.Advance(60000);
    EXPECT_FALSE(cancelled.model.Visible());

    // A shown hint that is cancelled stays until the mouse leaves.
    ModelRig stays;
    stays.Show(false);
    stays.clock.Advance(1000);
    stays.model.Cancel();
    stays.clock.Advance(60000);
    EXPECT_TRUE(stays.model.Visible());

    // A new text while visible: the new size at once, the next tick hides.
    ModelRig again;
    again.Show(false);
    again.clock.Advance(1000);
    const QPoint where = again.model.Geometry().topLeft();
    // The size changes at once, 300x26 plus 20 giving 320x46, while the top-left stays where it
    // was.
    again.model.Prepare({300, 26}, {115, 100, 885, 700}, -35, 1000, 20000, false);
    EXPECT_TRUE(again.model.Visible());
    EXPECT_EQ(again.model.Geometry(), QRect(where, QSize(320, 46)));
    again.clock.Advance(1000);
    EXPECT_FALSE(again.model.Visible());
}

TEST(HintModel, MovingRestartsTheDisplayTimeAndDraggingMoves)
{
    ModelRig rig;
    rig.Show(false);
    rig.clock.Advance(1000);
    rig.clock.Advance(15000);
    // A plain move at 16 s restarts the display time, so the hint is still shown 15 s later, past
    // the original 21 s end.
    rig.model.MouseMove({10, 5}, false);
    rig.clock.Advance(15000);
    EXPECT_TRUE(rig.model.Visible());
    const QPoint start = rig.model.Geometry().topLeft();
    rig.model.MouseDown({10, 5});
    // While dragging, the window moves by the cursor's offset from the press point: (30, 15) -
    // (10, 5) = (20, 10). The drag also restarts the display time, so hiding comes exactly 20000
    // ms later.
    rig.model.MouseMove({30, 15}, true);
    EXPECT_EQ(rig.model.Geometry().topLeft(), start + QPoint(20, 10));
    rig.clock.Advance(19999);
    EXPECT_TRUE(rig.model.Visible());
    rig.clock.Advance(1);
    EXPECT_FALSE(rig.model.Visible());
}

class Hint : public ::testing::Test {
protected:
    // Border style 4 gives the plain box checked below. The cursor source is replaced so that
    // placement uses the fixture's fixed cursor.
    void SetUp() override
    {
        InitThemeValues();
        ThemeValues().CellHintBorderStyle = 4;
        hint.SetCursorSource([this] { return cursor; });
    }
    TfHint hint;
    QPoint cursor{500, 400};
    FakeClock<TTick> clock{[this]() -> const THintModel& { return hint.Model(); }, [this] { hint.tShowHideTimer(); },
                           [this] { hint.tFaddingTimer(); }};
};

TEST_F(Hint, TheWindowFollowsItsModel)
{
    // fHint points at the live hint widget.
    EXPECT_EQ(fHint, &hint);
    hint.ShowHintWindow(QStringLiteral("Files to scan: 1,234"), 115, 100, 885, 700, -35, 1000, 20000, true);
    const QSize label = hint.Text()->size();
    // The label sits 10 pixels in from each edge, so the window is the label plus 20 each way.
    EXPECT_EQ(hint.size(), label + QSize(20, 20));
    EXPECT_EQ(hint.Text()->pos(), QPoint(10, 10));
    EXPECT_EQ(hint.Panel()->frameShape(), QFrame::Box);
    EXPECT_TRUE(hint.windowFlags() & Qt::ToolTip);
    clock.Advance(999);
    EXPECT_FALSE(hint.isVisible());
    clock.Advance(1);
    ASSERT_TRUE(hint.isVisible());
    // Horizontally centred on cursor x 500, and 35 above cursor y 400.
    EXPECT_EQ(hint.pos(), QPoint(500 - hint.width() / 2, 365));
    // Window opacity follows the model's alpha divided by 255.
    EXPECT_NEAR(hint.windowOpacity(), 150 / 255.0, 0.01);
    clock.Advance(270);
    EXPECT_NEAR(hint.windowOpacity(), 1.0, 0.01);

    // Dragged by its text.
    const QPoint start = hint.pos();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), hint.Text()->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Press and move events sent to the label are enough to drag the whole window.
    QCoreApplication::sendEvent(hint.Text(), &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(24, 14), hint.Text()->mapToGlobal(QPointF(24, 14)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(hint.Text(), &move);
    EXPECT_EQ(hint.pos(), start + QPoint(20, 10));

    // Leaving fades it out and closes it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(hint.Text(), &leave);
    EXPECT_NEAR(hint.windowOpacity(), 200 / 255.0, 0.01);
    clock.Advance(250);
    EXPECT_FALSE(hint.isVisible());

    hint.CancelHintWindow();
    // Cancelling after the hint has closed keeps it hidden, however long the clock runs.
    clock.Advance(60000);
    EXPECT_FALSE(hint.isVisible());
}

} // namespace
