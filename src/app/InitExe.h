#pragma once

#include "settings/SettingsNetServ.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class InstanceLock;
}

// The application object: made first at program entry, it lives for the
// whole run.
struct TAppContext {
    TAppContext();
    ~TAppContext();
    TAppContext(const TAppContext&) = delete;
    TAppContext& operator=(const TAppContext&) = delete;

    // The single-instance lock while this run holds it; null otherwise.
    std::unique_ptr<platform::InstanceLock> MutexHandle;
    // This run's cache-purge request: 0 none, else the age in days beyond
    // which cached rows go.
    int32_t PurgeCacheDays = 0;
    // The program's start: 100-ns intervals since 1601-01-01 UTC.
    uint64_t StartTime = 0;
};

// Set by the entry right after the object is made.
extern TAppContext* AppContext;

// What the diagnostics start file says about the log.
struct TLogStartKeys {
    int32_t LogLevel = -1; // -1: the key is absent (level index 2)
    bool LogNoCrypt = false;
};
// The keys of the process's start-file record.
TLogStartKeys StartFileLogKeys();

// Creates the process-wide logger in the working folder: the start file's
// level index (2 when absent or outside 0..3), scrambled unless LogNoCrypt.
// Its first step record, "End Step" and the step counter, describes the
// program, the computer and the main folders with their files. Throws the
// logger's ExceptionEx when the log cannot be made: the program must not
// start then.
void PrepareLogsStep1(const TAppContext& app, const TLogStartKeys& keys = StartFileLogKeys());

// The step record that lists the current theme's files.
void PrepareLogsStep2();

// Makes the process's network-servers object from the discovery's settings
// (a numbered step); later changes of the settings do not reach it.
void PrepareNetServStep1();

// Frees the process-wide services once the windows and threads are gone, in
// this order: the media framework, the web request object, the leak report,
// the string pool, the logger (the log is archived here), the network-servers
// object, the single-instance lock and the leak tracker. Each only when it
// exists. The discovery is stopped and its threads, then every other thread
// let go, are given a bounded time to end and are joined before the logger
// goes.
void ShutdownAppContext(TAppContext& app);

// Set once a start-up step has said on standard error why the start fails,
// so that the program's end adds no second line.
bool& StartFailureToldOnStderr();
