#pragma once

#include "foundation/ExceptionEx.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>

// Level bits of a log record.
enum LogLevel : int32_t {
    LOG_INFO = 1,
    LOG_WARNING = 2,
    LOG_ERROR = 4,
    LOG_DEBUG = 8,
    LOG_DEBUGREL = 16,
    LOG_INIT = 32,
    LOG_VERBOSE = 64,
};

class TLogs;

// The process-wide logger: null before the start-up step that makes it and
// after shutdown. Callers skip logging while it is null.
extern std::atomic<TLogs*> gLogs;

class TLogs {
public:
    TLogs(int32_t levelIndex, bool scrambling, const QString& workingFolder);
    ~TLogs();
    TLogs(const TLogs&) = delete;
    TLogs& operator=(const TLogs&) = delete;

    void Log(const QString& sourceFile, int32_t line, const QString& functionName, const QString& message,
             int32_t level, const QString& dump = QString(), int32_t errorCode = -1, bool buffer = false);
    void LogException(const QString& sourceFile, int32_t line, const QString& functionName,
                      const std::exception& caught, int32_t level, const QString& dump = QString(),
                      int32_t errorCode = -1, bool buffer = false);
    void LogExceptionEx(const ExceptionEx& e, bool buffer = false);

    // ... the rest of the interface (PostLog, LogPosted, SetLogLevel,
    // SetWindowHandle, Flush, LevelName, WriteLine) comes with the logger.
};

// Logs from the call site when the logger exists.
#define ZT_LOG(message, level, dump, errorCode)                                                              \
    do {                                                                                                     \
        if (TLogs* zt_logs_ = gLogs.load(std::memory_order_acquire))                                         \
            zt_logs_->Log(ZT_SOURCE_FILE, __LINE__, QString::fromLatin1(__func__), (message), (level), (dump), \
                          (errorCode));                                                                      \
    } while (0)

// Logs a caught ExceptionEx when the logger exists.
#define ZT_LOG_EXCEPTION(e)                                             \
    do {                                                                \
        if (TLogs* zt_logs_ = gLogs.load(std::memory_order_acquire))    \
            zt_logs_->LogExceptionEx((e), false);                       \
    } while (0)
