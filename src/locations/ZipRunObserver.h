#pragma once

#include <QString>

#include <cstdint>

// What the work that uses an archive (a scan) lends to its runs of the
// archive tool: whether to give up, and where to tell how the runs go. Its
// calls come from the thread that uses the archive.
class ZipRunObserver {
public:
    virtual ~ZipRunObserver() = default;

    // Asked before a run and between waits: true kills a running tool and
    // ends waits for an extraction slot or a retry.
    virtual bool StopRequested() = 0;
    // The tool still runs for the archive: the time since it started.
    virtual void ToolRunning(const QString& archivePath, int64_t elapsedMs) = 0;
    // A listing or an extraction failed: the result code it answers and the
    // message that was logged.
    virtual void RunFailed(const QString& archivePath, int32_t result, const QString& message) = 0;
};
