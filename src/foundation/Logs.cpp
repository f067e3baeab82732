/*
 * Writes the run's log to Logs.dat as UTF-16 little-endian records, scrambling each one between
 * markers unless that is off, and archives the file into Logs.zip when the logger is destroyed.
 * Every write path takes m_lock and goes through appendRecord. That function formats a record and
 * either writes it through writeLocked or holds it in m_pending until Flush. PostLog defers a
 * record through a posted window message, so that LogPosted writes it on the main thread. The
 * level mask is read without the lock, so a filtered-out record costs no locking.
 * LogCaughtException rethrows the active exception to choose how to log it.
 */
#include "foundation/Logs.h"

#include "foundation/CharCrypt.h"
#include "foundation/LibGenPermissions.h"
#include "platform/FileOps.h"
#include "platform/ZipFile.h"

#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <QtEndian>

#include <array>
#include <unistd.h>

std::atomic<TLogs*> gLogs{nullptr};

namespace {

constexpr std::array<int32_t, 4> kLevelMasks = {0, 49, 55, 119};
// Used only by the constructor for an index outside the table; SetLogLevel keeps the current mask
// instead.
constexpr int32_t kDefaultLevelMask = 55;

const QString kLogFileName = QStringLiteral("Logs.dat");
const QString kCrLf = QStringLiteral("\r\n");

// A scrambled record stands between these markers; the end is the start
// reversed.
constexpr char16_t kStartMarker[] = {0x1A8D, 0xDC6D, 0x8897};
constexpr char16_t kEndMarker[] = {0x8897, 0xDC6D, 0x1A8D};
// What a record cut to fit the scrambler ends with.
constexpr char16_t kCutMark[] = {u'[', 0x2026, u']', u'\r', u'\n', u'\r', u'\n'};
// The room left for text, so that a cut record plus its mark is exactly kMaxEncodedLength units.
constexpr qsizetype kCutLength = CharCrypt::kMaxEncodedLength - qsizetype(std::size(kCutMark));

// English: log files carry English system texts whatever the user's language.
constexpr uint16_t kLogLanguage = 9;

QString units(const char16_t* data, size_t count)
{
    // The marker arrays carry no terminator, so the explicit count is what bounds the text.
    return QString(reinterpret_cast<const QChar*>(data), qsizetype(count));
}

// year/month/day hour:minute:second:milliseconds, plain numbers, then the raw value.
QString startDateText(uint64_t fileTime)
{
    // Milliseconds from 1601 to 1970. FILETIME counts 100 ns units from 1601, so the value divided
    // by 10000, minus this, gives Unix milliseconds: 116444736000000000 prints as 1970/1/1
    // 0:0:0:0.
    constexpr int64_t kUnixEpochMs = 11644473600000LL;
    const QDateTime start =
        QDateTime::fromMSecsSinceEpoch(int64_t(fileTime / 10000) - kUnixEpochMs, QTimeZone::utc());
    const QDate date = start.date();
    const QTime time = start.time();
    return QStringLiteral("%1/%2/%3 %4:%5:%6:%7 (%8)")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second())
        .arg(time.msec())
        .arg(fileTime);
}

QString textOf(const std::function<QString()>& source)
{
    // An unset header part gives an empty text instead of throwing std::bad_function_call.
    return source ? source() : QString();
}

} // namespace

TLogs::TLogs(int32_t levelIndex, bool scrambling, const QString& workingFolder, TLogsHeaderSource header)
    : m_logPath(workingFolder + u'/' + kLogFileName)
    , m_zipPath(workingFolder + QStringLiteral("/Logs.zip"))
    , m_levelIndex(levelIndex)
    , m_levelMask(uint32_t(levelIndex) < kLevelMasks.size() ? kLevelMasks[size_t(levelIndex)] : kDefaultLevelMask)
    , m_scrambling(scrambling)
    , m_header(std::move(header))
{
    // Taken before the first record, so that record's elapsed seconds start at 0.
    m_startTick = std::chrono::steady_clock::now();
    // Any failure to delete the old archive is ignored.
    platform::deleteEntry(m_zipPath); // the previous run's archive; none is fine

    if (const uint32_t error = platform::createFolders(workingFolder, 0700); error != 0) {
        throw MAKE_EXCEPTION_EX(QStringLiteral("Cannot create folder for logs: \"") + workingFolder
                                    + QStringLiteral("\"\r\nError=") + QString::number(error),
                                LOG_ERROR, workingFolder, int32_t(error));
    }
    if (const uint32_t error = m_file.create(m_logPath); error != 0) {
        throw MAKE_EXCEPTION_EX(QStringLiteral("Cannot create the log file: \"") + m_logPath
                                    + QStringLiteral("\"\r\nError=") + QString::number(error),
                                LOG_ERROR, workingFolder, int32_t(error));
    }
    ExtendUsersGroupRights(m_logPath);
    // The UTF-16 little-endian byte order mark, written raw, matches the byte order that
    // writeUnits always produces.
    const char byteOrderMark[] = {char(0xFF), char(0xFE)};
    m_file.write(byteOrderMark, sizeof byteOrderMark);

    // These go through Log, so the mask applies: index 0 has mask 0 and writes not even these
    // records.
    Log(ZT_SOURCE_FILE, __LINE__, QStringLiteral("TLogs"),
        QStringLiteral("<Beginning of log> [LogLevel:") + QString::number(levelIndex) + QStringLiteral("] [")
            + textOf(m_header.productText) + QStringLiteral("] Date (UTC): ") + startDateText(m_header.startTime),
        LOG_INIT);
    Log(ZT_SOURCE_FILE, __LINE__, QStringLiteral("TLogs"), QStringLiteral("Memory"), LOG_INIT,
        textOf(m_header.memoryReport));
}

TLogs::~TLogs()
{
    // Flushing first puts the buffered records ahead of the end record.
    Flush();
    // Made before taking the lock: whatever makes it may log.
    const QString memory = (m_levelMask.load(std::memory_order_relaxed) & LOG_INIT) ? textOf(m_header.memoryReport)
                                                                                      : QString();
    bool hadFile = false;
    {
        // Held until the file is closed, so that a late record from another
        // thread can neither interleave nor reach a closed file.
        std::lock_guard lock(m_lock);
        if (m_levelMask.load(std::memory_order_relaxed) & LOG_INIT)
            appendRecord(ZT_SOURCE_FILE, __LINE__, QStringLiteral("~TLogs"), QStringLiteral("<End of log>"),
                         LOG_INIT, memory, -1, false);
        hadFile = m_file.isOpen();
        m_file.close();
    }
    if (!hadFile || !platform::fileExists(m_logPath))
        return;
    // The log goes only once its archive is complete.
    if (platform::writeZipFile(m_zipPath, {{m_logPath, kLogFileName}}) != 0)
        return;
    ExtendUsersGroupRights(m_zipPath);
    platform::deleteEntry(m_logPath);
}

void TLogs::Log(const QString& sourceFile, int32_t line, const QString& functionName, const QString& message,
                int32_t level, const QString& dump, int32_t errorCode, bool buffer)
{
    // The mask is tested before locking, so a disabled level never waits on m_lock.
    if ((level & m_levelMask.load(std::memory_order_relaxed)) == 0)
        return;
    std::lock_guard lock(m_lock);
    appendRecord(sourceFile, line, functionName, message, level, dump, errorCode, buffer);
}

void TLogs::LogExceptionEx(const ExceptionEx& e, bool buffer)
{
    Log(e.SourceFile, e.Line, e.FunctionName, e.Message, e.Level, e.Dump, e.ErrorCode, buffer);
}

void TLogs::PostLog(const QString& sourceFile, int32_t line, const QString& functionName, const QString& message,
                    int32_t level, const QString& dump, int32_t errorCode, bool buffer, int delayMs)
{
    // Acquire pairs with the release in SetWindowHandle, so a visible handle is a fully published
    // one.
    const platform::WindowHandle window = m_windowHandle.load(std::memory_order_acquire);
    if (window == 0) {
        // Logged at once, so the buffer flag is dropped.
        Log(sourceFile, line, functionName, message, level, dump, errorCode, false);
        return;
    }
    auto record = std::make_unique<LogMessageRecord>();
    record->SourceFile = sourceFile;
    record->Line = line;
    record->FunctionName = functionName;
    record->Message = message;
    record->Level = level;
    record->Dump = dump;
    record->ErrorCode = errorCode;
    record->Buffer = buffer;
    // The address for wParam is taken before the record is moved into the message.
    const auto address = reinterpret_cast<uintptr_t>(record.get());
    // A window that is gone drops the message; the record goes with it.
    platform::postMessageDelayed(window, WM_LogLine, address, 0, delayMs, std::move(record));
}

void TLogs::LogPosted(std::unique_ptr<platform::MessagePayload> payload)
{
    // A payload of any other type is ignored, and it is freed when payload goes out of scope.
    if (const auto* record = dynamic_cast<const LogMessageRecord*>(payload.get())) {
        Log(record->SourceFile, record->Line, record->FunctionName, record->Message, record->Level, record->Dump,
            record->ErrorCode, record->Buffer);
    }
}

void TLogs::SetLogLevel(int32_t index)
{
    m_levelIndex.store(index, std::memory_order_relaxed);
    if (uint32_t(index) < kLevelMasks.size())
        m_levelMask.store(kLevelMasks[size_t(index)], std::memory_order_relaxed);
}

void TLogs::SetWindowHandle(platform::WindowHandle handle)
{
    m_windowHandle.store(handle, std::memory_order_release);
}

void TLogs::Flush()
{
    std::lock_guard lock(m_lock);
    // Records are written in the order they were held back, then the list is emptied.
    for (const QString& record : std::as_const(m_pending))
        writeLocked(record);
    m_pending.clear();
}

QString TLogs::LevelName(int32_t level)
{
    switch (level) {
    case LOG_INFO:
        return QStringLiteral("Info");
    case LOG_WARNING:
        return QStringLiteral("Warning");
    case LOG_ERROR:
        return QStringLiteral("Error");
    case LOG_DEBUG:
        return QStringLiteral("Debug");
    case LOG_DEBUGREL:
        return QStringLiteral("DebugRel");
    case LOG_INIT:
        return QStringLiteral("Init");
    case LOG_VERBOSE:
        return QStringLiteral("Verbose");
    default:
        return QStringLiteral("???");
    }
}

void TLogs::WriteLine(const QString& text)
{
    std::lock_guard lock(m_lock);
    writeLocked(text);
}

void TLogs::appendRecord(const QString& sourceFile, int32_t line, const QString& functionName,
                         const QString& message, int32_t level, const QString& dump, int32_t errorCode, bool buffer)
{
    const QTime now = QTime::currentTime();
    const int32_t id = m_recordCounter;
    // Incrementing through unsigned lets the counter wrap from 2147483647 to -2147483648 without
    // signed overflow.
    m_recordCounter = int32_t(uint32_t(m_recordCounter) + 1);

    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_startTick).count();
    QString text = u'[' + LevelName(level) + QStringLiteral("]  Id:") + QString::number(id) + QStringLiteral(" (")
        + now.toString(QStringLiteral("hh:mm:ss.zzz")) + QStringLiteral(" +") + QString::number(elapsed)
        + QStringLiteral("s)");
    if (line != 0) {
        const auto thread = uint32_t(::gettid());
        // The thread id is printed twice, for example 0x1F(31).
        text += QStringLiteral("  Th:0x") + QString::number(thread, 16).toUpper() + u'(' + QString::number(thread)
            + QStringLiteral(")  File:\"") + sourceFile + QStringLiteral("\"  Ln:") + QString::number(line)
            + QStringLiteral("  Fct:\"") + functionName + u'"';
    }
    text += kCrLf;
    text += QStringLiteral("Desc: ") + message + kCrLf;
    if (errorCode != -1) {
        const auto code = uint32_t(errorCode);
        const QString codeText = (code & 0x80070000) ? HResultText(code) : SystemErrorText(code, kLogLanguage);
        text += QStringLiteral("GetLastError()=0x") + QString::number(code, 16).toUpper() + QStringLiteral(": ")
            + codeText + kCrLf;
    }
    if (!dump.isEmpty()) {
        // A multi-line dump puts its brackets on lines of their own.
        if (dump.contains(kCrLf))
            text += QStringLiteral("Dump: [\r\n") + dump + QStringLiteral("\r\n]\r\n");
        else
            text += QStringLiteral("Dump: [") + dump + QStringLiteral("]\r\n");
    }

    if (buffer)
        m_pending.append(text);
    else
        writeLocked(text);
}

void TLogs::writeLocked(QString text)
{
    if (!m_file.isOpen())
        return;
    // Every record line already ends with CRLF, so this extra one leaves a blank line between
    // records.
    text += kCrLf;
    if (!m_scrambling) {
        writeUnits(text);
        return;
    }
    // The length includes the CRLF added just above.
    if (text.size() > CharCrypt::kMaxEncodedLength) {
        qsizetype keep = kCutLength;
        // Cutting between a high and a low surrogate would leave half a character, so the record
        // keeps one unit less.
        if (text[keep - 1].isHighSurrogate())
            --keep; // never half a character
        text.truncate(keep);
        text += units(kCutMark, std::size(kCutMark));
    }
    // The record is encoded as a whole, framed by the markers, and written at once.
    writeUnits(units(kStartMarker, std::size(kStartMarker)) + CharCrypt::Encode(text)
               + units(kEndMarker, std::size(kEndMarker)));
}

void TLogs::writeUnits(const QString& text)
{
    // One write per record; a record that cannot be written is lost, and
    // logging goes on.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // The in-memory UTF-16 layout already matches the file's, so the units are written as they
        // are.
        m_file.write(text.constData(), size_t(text.size()) * sizeof(char16_t));
    } else {
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        qToLittleEndian<char16_t>(text.constData(), text.size(), bytes.data());
        m_file.write(bytes.constData(), size_t(bytes.size()));
    }
}

void LogCaughtException(const QString& module, int32_t line, const QString& function,
                        const QString& unknownMessage)
{
    TLogs* logs = gLogs.load(std::memory_order_acquire);
    if (logs == nullptr)
        return;
    try {
        // Rethrowing the exception being handled lets the catch clauses sort it by type; outside a
        // catch block, throw; calls std::terminate.
        throw;
    } catch (const ExceptionEx& e) {
        logs->LogExceptionEx(e);
    } catch (const std::exception& e) {
        logs->Log(module, line, function, QString::fromUtf8(e.what()), LOG_ERROR, QString(), -1);
    } catch (...) {
        logs->Log(module, line, function, unknownMessage, LOG_ERROR, QString(), -1);
    }
}
