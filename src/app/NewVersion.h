#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class THttpRequest;

// The new-version check of the main window's first activation: from the
// third start on, while the user keeps it on, at most once in five days, it
// asks the web service for the latest version and announces a newer one
// once.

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
// Waits for the answer.
void CheckNewVersion(THttpRequest& client, bool forced, const TNewVersionHost& host);

// Runs `task` on the main thread later, or never when the program closes
// first.
using TMainThreadPost = std::function<void(std::function<void()> task)>;

// The same check without waiting: the request is queued to the client's
// sender and its answer reaches the host through `post`. What the window
// does at its first activation, so that neither the window nor an
// unattended run's search waits for the network.
void CheckNewVersionLater(THttpRequest& client, bool forced, const TNewVersionHost& host, TMainThreadPost post);
