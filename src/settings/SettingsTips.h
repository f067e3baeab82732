#pragma once

#include <atomic>
#include <cstdint>

// The tip counters of key Tips, by the tip kind the tip message carries:
// 0 TipOnStarting1, 1 TipOn1stDoublon, 2 TipMinMaxPanels, 4 TipClicTabSearch,
// 5 TipMoveCell. Main thread only.

// The counter of a tip kind; nullptr for a kind without one.
std::atomic<int32_t>* TipCounterOfKind(int32_t kind);

// One occasion of a tip, with hints on or off: true when the tip shows now.
// With hints off, or a counter at 0 or below (-1: turned off by the user),
// nothing moves. Otherwise the counter falls by one; reaching 0 it shows the
// tip and starts again at 10.
bool CountTipOccasion(int32_t kind, bool bHintsOn);
