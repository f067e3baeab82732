#pragma once

#include "locations/ZipRunObserver.h"

#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// Stands for the scan: answers the stop request it is given and keeps what
// the archive runs told it.
class RecordingZipObserver : public ZipRunObserver {
public:
    struct Failure {
        QString archivePath;
        int32_t result;
        QString message;
    };

    std::atomic<bool> stop{false};
    // Asks to stop once a run of the tool has lasted that long; -1 never.
    int64_t stopAfterMs = -1;
    // When set, the stop also waits until this holds, so that a test can
    // stop a tool only once the tool has reached a known point.
    std::function<bool()> stopOnlyOnce;

    bool StopRequested() override { return stop.load(); }

    void ToolRunning(const QString&, int64_t elapsedMs) override
    {
        std::lock_guard lock(mutex_);
        runningReports.append(elapsedMs);
        if (stopAfterMs >= 0 && elapsedMs >= stopAfterMs && (!stopOnlyOnce || stopOnlyOnce()))
            stop = true;
    }

    void RunFailed(const QString& archivePath, int32_t result, const QString& message) override
    {
        std::lock_guard lock(mutex_);
        failures.append({archivePath, result, message});
    }

    QList<int64_t> runningReports;
    QList<Failure> failures;

private:
    std::mutex mutex_;
};
