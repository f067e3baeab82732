#pragma once

#include "platform/Messages.h"

#include <QString>

#include <cstdint>
#include <functional>

class TfMain;
class TTimerEx;

// What the main window does once around its first appearance: the logged
// reports of its creation and the first activation's network discovery.

// When the first activation posts discovery ticks: one after FirstTickMs
// (none when negative), then one every PeriodMs (none when 0), from the
// settings ScanOnStart and PeriodDiscov.
struct TDiscoveryTickPlan {
    int32_t FirstTickMs = -1;
    int64_t PeriodMs = 0;
};
TDiscoveryTickPlan DiscoveryTickPlan();

// Where the ticks come from: a delayed post and the network timer thread,
// unless a test sets its own clock here. Each is called with the main
// window's handle and message 1104; `Periodic` answers the timer it made,
// or null when the clock keeps the period itself.
struct TDiscoveryClock {
    std::function<void(platform::WindowHandle window, uint32_t message, int32_t delayMs)> Once;
    std::function<TTimerEx*(platform::WindowHandle window, uint32_t message, int64_t periodMs)> Periodic;
};
TDiscoveryClock& DiscoveryClock();

// The ribbon's line of conditions a shipped copy should not have; empty for
// none.
QString Ready4ReleaseText(bool startFileFound, bool startFileValid, bool debugMode, bool verboseMode);

// The creation's steps: the logger's cross-thread lines go to the window,
// and the computer report and the desktop's thumbnail cache are logged.
void PrepareLogsStep3(TfMain& form, const QString& thumbCacheReport);
// Logs the configuration issues the memo lists, or that there are none.
// The desktop settings the checks look at elsewhere have no counterpart
// here, so nothing adds an issue of its own yet.
void ConfigIssues(TfMain& form);
// Lists an issue for the user: its line, the remedy's line and an empty one.
// The issues' box stays hidden until it has one to show.
void AddConfigIssue(TfMain& form, const QString& issue, const QString& remedy);
// Shows the ribbon's line when there is one.
void ShowReady4ReleaseText(TfMain& form, bool startFileFound, bool startFileValid);
