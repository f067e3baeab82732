/*
 * Drives the results grid's cell hint as a small state machine over its one timer. MouseMoved and
 * TimerExpired each move state_ and answer with the timer and hint actions the grid carries out.
 * The grid starts Waiting over a thumbnail, becomes Shown when TimerOn runs out, and becomes
 * Expired when TimerOff runs out.
 */
#include "settings/SettingsCellHint.h"

#include "settings/Settings.h"

namespace {

// A negative interval counts as its default.
int32_t interval(const std::atomic<int32_t>& field, int32_t fallback)
{
    const int32_t value = ReadSetting(field);
    // TimerOn -5 counts as 1200 ms; 0 stays 0 and keeps the timer stopped.
    return value >= 0 ? value : fallback;
}

int32_t showDelay()
{
    return interval(Settings.TimerOn, 1200);
}

int32_t showTime()
{
    return interval(Settings.TimerOff, 8000);
}

// Starting with 0 means leaving the timer stopped.
void startTimer(TCellHintTimer::TActions& actions, int32_t ms)
{
    // The stop always comes with a start, so an interval of 0 still leaves the timer stopped.
    actions.bStopTimer = true;
    actions.StartTimerMs = ms;
}

} // namespace

TCellHintTimer::TActions TCellHintTimer::MouseMoved(bool bOtherCell, bool bCellHasItem, bool bCellHintsOn,
                                                    bool bInsideThumbnail)
{
    TActions actions;
    if (bOtherCell) {
        actions.bStopTimer = true;
        actions.bHideHint = true;
        state_ = TState::OverCell;
    }
    // Hints are off: only the reset for a new cell applies.
    if (bCellHasItem && !bCellHintsOn)
        return actions;
    if (bCellHasItem && bInsideThumbnail) {
        if (state_ == TState::Idle || state_ == TState::OverCell) {
            startTimer(actions, showDelay());
            state_ = TState::Waiting;
        } else if (state_ == TState::Shown) {
            // Each move over a shown hint's thumbnail restarts TimerOff, so the hint stays while
            // the mouse moves there. In Expired, neither branch acts, so the hint stays gone until
            // the mouse leaves the thumbnail.
            startTimer(actions, showTime());
        }
        return actions;
    }
    actions.bStopTimer = true;
    // Already OverCell means the hint is hidden, so there is nothing to hide again.
    if (state_ != TState::OverCell)
        actions.bHideHint = true;
    state_ = TState::OverCell;
    return actions;
}

TCellHintTimer::TActions TCellHintTimer::TimerExpired()
{
    TActions actions;
    if (state_ == TState::Waiting) {
        startTimer(actions, showTime());
        actions.bShowHint = true;
        state_ = TState::Shown;
    } else if (state_ == TState::Shown) {
        actions.bStopTimer = true;
        actions.bHideHint = true;
        state_ = TState::Expired;
    }
    return actions;
}
