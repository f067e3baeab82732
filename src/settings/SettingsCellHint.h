#pragma once

#include <cstdint>

// When the results grid shows the hint of the cell under the mouse, and for
// how long (TimerOn, TimerOff of key Scan\CellHint). The grid feeds mouse
// moves and expiries of its one timer in and carries out the answers.
class TCellHintTimer {
public:
    enum class TState { Idle, OverCell, Waiting, Shown, Expired };

    // What the grid does after an event, in this order: stop its timer or
    // (re)start it with an interval, then hide or show the hint.
    struct TActions {
        bool bStopTimer = false;
        int32_t StartTimerMs = 0; // above 0: (re)start the timer with it
        bool bHideHint = false;
        bool bShowHint = false;
    };

    // The mouse moved over the grid: onto another cell or within the same
    // one, over a cell with an item or not, with the option that shows cell
    // hints on or off, inside the item's thumbnail or not.
    TActions MouseMoved(bool bOtherCell, bool bCellHasItem, bool bCellHintsOn, bool bInsideThumbnail);

    // The timer went off: the hint shows after TimerOn and goes after
    // TimerOff without a move over the thumbnail. An interval of 0 leaves
    // the timer stopped: TimerOn 0 never shows a hint, TimerOff 0 keeps it
    // until the mouse leaves the thumbnail.
    TActions TimerExpired();

    TState state() const { return state_; }

private:
    TState state_ = TState::Idle;
};
