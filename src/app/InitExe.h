#pragma once

#include <cstdint>

// The application object: made first at program entry, it lives for the
// whole run.
struct TAppContext {
    TAppContext();

    // The program's start: 100-ns intervals since 1601-01-01 UTC.
    uint64_t StartTime = 0;
};

// Set by the entry right after the object is made.
extern TAppContext* AppContext;

// What the diagnostics start file says about the log.
struct TLogStartKeys {
    int32_t LogLevel = -1; // -1: the key is absent
    bool LogNoCrypt = false;
};

// Creates the process-wide logger in the working folder: the start file's
// level index (2 when absent; other values go to the logger untested),
// scrambled unless LogNoCrypt. Throws the logger's ExceptionEx when the log
// cannot be made: the program must not start then.
void PrepareLogsStep1(const TAppContext& app, const TLogStartKeys& keys = {});

// Frees the process-wide services once the windows and threads are gone;
// the log is archived here.
void ShutdownAppContext(TAppContext& app);
