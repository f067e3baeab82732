#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class THttpRequest;

// The new-version check of the main window's first activation: from the
// third start on, while the user keeps it on, at most once in five days, it
// asks the web service for the latest version and announces a newer one
// once. Main thread: the request blocks it for the time-out at most.

// What the check asks of its surroundings.
struct TNewVersionHost {
    std::function<int64_t()> NowUtcSeconds;
    // The general settings' "check for new versions" box.
    std::function<bool()> CheckBoxOn;
    // A run without a user: the version is logged, never shown, and stays
    // to be announced at the next run with a user.
    std::function<bool()> Unattended;
    std::function<void(const QString& version)> ShowNewVersion;
};

// Logs its begin and end steps whatever stops it; nothing it meets raises.
void CheckNewVersion(THttpRequest& client, bool forced, const TNewVersionHost& host);
