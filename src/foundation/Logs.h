#pragma once

#include "foundation/ErrorTexts.h"
#include "foundation/ExceptionEx.h"
#include "platform/Messages.h"
#include "platform/OwnFiles.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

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

// The main window's message for a record handed over by TLogs::PostLog:
// wParam the record's address, lParam 0, the record the message's payload.
constexpr uint32_t WM_LogLine = 1072;

// One record on its way to the main thread. The posted message owns it, so a
// message that is never delivered frees it too.
struct LogMessageRecord : platform::MessagePayload {
    QString SourceFile;
    int32_t Line = 0;
    QString FunctionName;
    QString Message;
    int32_t Level = 0;
    QString Dump;
    int32_t ErrorCode = -1;
    bool Buffer = false;
};

// What the log's first and last records tell of the run. The start-up fills
// it from the application object and the system information; parts left
// unset print as empty texts.
struct TLogsHeaderSource {
    uint64_t startTime = 0; // the program's start, a FILETIME in UTC
    std::function<QString()> productText; // the short product text
    std::function<QString()> memoryReport;
};

class TLogs;

// The process-wide logger: null before the start-up step that makes it and
// after shutdown. Callers skip logging while it is null.
extern std::atomic<TLogs*> gLogs;

// The run's log: Logs.dat in the working folder, made anew at each start,
// archived into Logs.zip when the logger is destroyed. Any thread may log.
class TLogs {
public:
    // Level index 0..3 selects the mask 0, 49, 55 or 119; another index is
    // kept (the first record shows it) with the default mask 55. Throws
    // ExceptionEx when the folder or the file cannot be made.
    TLogs(int32_t levelIndex, bool scrambling, const QString& workingFolder, TLogsHeaderSource header = {});
    // Must not run while another thread can still log.
    ~TLogs();
    TLogs(const TLogs&) = delete;
    TLogs& operator=(const TLogs&) = delete;

    // Writes the record at once, or at the end of the run with `buffer` set;
    // a level outside the mask leaves no trace. errorCode -1 is none.
    void Log(const QString& sourceFile, int32_t line, const QString& functionName, const QString& message,
             int32_t level, const QString& dump = QString(), int32_t errorCode = -1, bool buffer = false);
    void LogExceptionEx(const ExceptionEx& e, bool buffer = false);

    // Hands the record to the main window (WM_LogLine) after the delay, to be
    // written on the main thread; before a window is set, logs at once and
    // ignores `buffer`.
    void PostLog(const QString& sourceFile, int32_t line, const QString& functionName, const QString& message,
                 int32_t level, const QString& dump, int32_t errorCode, bool buffer, int delayMs);
    // The main window's side of PostLog: logs the WM_LogLine payload.
    void LogPosted(std::unique_ptr<platform::MessagePayload> payload);

    // An index outside 0..3 is kept but leaves the mask as it was.
    void SetLogLevel(int32_t index);
    // The index last set; 3 is the verbose mode.
    int32_t LevelIndex() const { return m_levelIndex.load(std::memory_order_relaxed); }
    // The level bits written now; callers build costly texts of a level
    // (Verbose listings) only when its bit is in.
    int32_t LevelMask() const { return m_levelMask.load(std::memory_order_relaxed); }
    void SetWindowHandle(platform::WindowHandle handle);
    // Writes the records held back so far.
    void Flush();
    // "Info", "Warning", ... ; "???" for anything else.
    static QString LevelName(int32_t level);
    // Writes one record text (scrambled unless switched off).
    void WriteLine(const QString& text);

private:
    void appendRecord(const QString& sourceFile, int32_t line, const QString& functionName, const QString& message,
                      int32_t level, const QString& dump, int32_t errorCode, bool buffer);
    void writeLocked(QString text);
    void writeUnits(const QString& text);

    std::atomic<platform::WindowHandle> m_windowHandle{0};
    int32_t m_recordCounter = 0;
    // Held from the first record to the closing of the file.
    std::mutex m_lock;
    std::chrono::steady_clock::time_point m_startTick;
    QString m_logPath;
    QString m_zipPath;
    platform::OutputFile m_file;
    std::atomic<int32_t> m_levelIndex;
    QStringList m_pending;
    std::atomic<int32_t> m_levelMask;
    bool m_scrambling;
    TLogsHeaderSource m_header;
};

// The one way to log: a record of `module`'s `function` at the call's line,
// written when the logger exists; the message and the dump are only made
// then. ZT_LOG_AT(module, function, message, level, dump = {}, code = -1):
// the dump and the error code may be left out.
#define ZT_LOG_AT(module, function, message, ...)                                         \
    do {                                                                                   \
        if (TLogs* zt_logs_ = gLogs.load(std::memory_order_acquire))                       \
            ZtLogTo(*zt_logs_, (module), __LINE__, (function), (message), __VA_ARGS__);    \
    } while (0)

// ZT_LOG_AT's record, for the macro only.
inline void ZtLogTo(TLogs& logs, const QString& module, int32_t line, const QString& function,
                    const QString& message, int32_t level, const QString& dump = QString(), int32_t code = -1)
{
    logs.Log(module, line, function, message, level, dump, code);
}

// A caught std::exception as a record of `module`'s `function`, its message
// the exception's: ZT_LOG_EXCEPTION_AT(module, function, e, level, dump = {},
// code = -1).
#define ZT_LOG_EXCEPTION_AT(module, function, e, ...) \
    ZT_LOG_AT(module, function, QString::fromUtf8((e).what()), __VA_ARGS__)

// A record at a line the caller carries rather than its own: a step that
// logs its end at the line of its start, a check that reports for its
// caller. Line 0 writes the record without its source part.
inline void ZtLogAtLine(const QString& module, int32_t line, const QString& function, const QString& message,
                        int32_t level, const QString& dump = QString(), int32_t code = -1)
{
    if (TLogs* logs = gLogs.load(std::memory_order_acquire))
        logs->Log(module, line, function, message, level, dump, code);
}

// Whether records of `level` are written now: texts built only for them
// (Verbose listings, rejections of single files) are skipped otherwise.
inline bool LogLevelOn(int32_t level)
{
    const TLogs* logs = gLogs.load(std::memory_order_acquire);
    return logs != nullptr && (logs->LevelMask() & level) != 0;
}

// Logs under the source file's module and the calling function.
#define ZT_LOG(message, level, dump, errorCode) \
    ZT_LOG_AT(ZT_SOURCE_FILE, QString::fromLatin1(__func__), message, level, dump, errorCode)

// Logs the exception being handled at level Error, when the logger exists:
// an ExceptionEx with its own source, anything else under `module`, `line`
// and `function` with its message, or `unknownMessage` when it has none.
// Call only from inside a catch block.
void LogCaughtException(const QString& module, int32_t line, const QString& function,
                        const QString& unknownMessage);

// Logs a caught ExceptionEx when the logger exists.
#define ZT_LOG_EXCEPTION(e)                                             \
    do {                                                                \
        if (TLogs* zt_logs_ = gLogs.load(std::memory_order_acquire))    \
            zt_logs_->LogExceptionEx((e), false);                       \
    } while (0)
