/*
 * Checks TLogs, which writes UTF-16 records after a byte-order mark into Logs.dat in a given
 * folder, scrambled or plain, and on destruction leaves them in Logs.zip. The fixture gives each
 * test its own temporary folder. Its helpers read either the live file or the archived copy, and
 * decode the records with the LogReadBack functions. The tests cover the record layout, level
 * masks, ids that follow file order across threads, records held back to the end, records posted
 * through a message window, the length limit on scrambled records, a failed archive, constructor
 * errors, and the logging macros.
 */
#include "foundation/Logs.h"
#include "LogReadBack.h"
#include "support/ZipReader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using logtest::descOf;
using logtest::levelAndId;

// folder() is not created in advance. The constructor under test has to create it.
class LogsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QStringLiteral("/work"); }
    QString logPath() const { return folder() + QStringLiteral("/Logs.dat"); }
    QString zipPath() const { return folder() + QStringLiteral("/Logs.zip"); }

    // Returns empty bytes when the file is missing, so taking the size of the result gives 0
    // before the log is written.
    QByteArray logBytes() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Logs.dat as archived at the end of the run; fails the test when the
    // archive is missing or holds anything else.
    QByteArray archivedLog() const
    {
        const auto entries = zt::test::readZip(zipPath());
        if (!entries || entries->size() != 1 || entries->front().name != "Logs.dat") {
            ADD_FAILURE() << "Logs.zip does not hold just Logs.dat";
            return {};
        }
        return entries->front().data;
    }

    // On a malformed archive the test records a failure but goes on with an empty list.
    QStringList archivedRecords() const
    {
        const auto records = logtest::scrambledRecords(archivedLog());
        EXPECT_TRUE(records.has_value()) << "the archived log is not well-formed";
        return records.value_or(QStringList());
    }
};

// Keeps only the permission bits, or gives 0 when stat fails.
uint32_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(LogsTest, RunLeavesOnlyTheArchiveWithHeaderAndEndRecords)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    // A leftover archive holding junk bytes. The new logger must delete it at its start.
    QFile previous(zipPath());
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("last run's archive");
    previous.close();

    // 2024-03-05 07:08:09.010 UTC
    const uint64_t start = (uint64_t(1709622489) + 11644473600ULL) * 10000000ULL + 10 * 10000ULL;
    // Start time in FILETIME ticks, a version text and a memory text. The memory text shows up in
    // the second record and again in the end record.
    TLogsHeaderSource header{start, [] { return QStringLiteral("ZTV 13.004 SRC x64"); },
                             [] { return QStringLiteral("Load: 12%\r\nFree: 3 GB"); }};
    {
        // Scrambled log. Leaving the block destroys the logger, which writes the end record and
        // archives the file.
        TLogs logs(2, true, folder(), header);
        EXPECT_FALSE(QFile::exists(zipPath())) << "the previous archive goes at the start";
        EXPECT_TRUE(logBytes().startsWith("\xFF\xFE"));
        EXPECT_EQ(modeOf(logPath()) & 077, 0u) << "the log names the user's files: it stays private";
        logs.Log("Here", 7, "Work", "one record", LOG_INFO);
    }
    // After destruction only the archive remains.
    EXPECT_FALSE(QFile::exists(logPath()));
    ASSERT_TRUE(QFile::exists(zipPath()));
    EXPECT_EQ(modeOf(zipPath()) & 077, 0u);
    // Checked only when the helper gives an answer.
    if (const auto accepted = zt::test::unzipAccepts(zipPath())) {
        EXPECT_TRUE(*accepted);
    }

    const QStringList records = archivedRecords();
    // The beginning record, the memory record, the one record that was logged, and the end record.
    ASSERT_EQ(records.size(), 4);
    // Date fields are printed without padding (2024/3/5 7:8:9:10) and followed by the raw tick
    // count.
    EXPECT_EQ(descOf(records[0]), QStringLiteral("<Beginning of log> [LogLevel:2] [ZTV 13.004 SRC x64] Date (UTC): "
                                                 "2024/3/5 7:8:9:10 (%1)")
                                      .arg(start));
    EXPECT_TRUE(records[0].contains(QStringLiteral("  File:\"Logs\"  Ln:")));
    EXPECT_TRUE(records[0].contains(QStringLiteral("  Fct:\"TLogs\"\r\n")));
    // Ids count from 0, so the end record has id 3.
    EXPECT_EQ(levelAndId(records[0]), std::pair(QStringLiteral("Init"), 0));
    EXPECT_TRUE(records[1].endsWith(QStringLiteral("Desc: Memory\r\nDump: [\r\nLoad: 12%\r\nFree: 3 GB\r\n]\r\n\r\n")));
    EXPECT_EQ(descOf(records[2]), QStringLiteral("one record"));
    EXPECT_EQ(levelAndId(records[3]), std::pair(QStringLiteral("Init"), 3));
    EXPECT_TRUE(records[3].contains(QStringLiteral("  Fct:\"~TLogs\"\r\nDesc: <End of log>\r\nDump: [\r\nLoad: 12%")));
}

TEST_F(LogsTest, RecordTextFollowsTheFormat)
{
    // The thread id is printed in upper-case hex and then in decimal.
    const auto thread = uint32_t(::gettid());
    const QString threadPart = QStringLiteral("  Th:0x%1(%2)  File:\"Src\"  Ln:42  Fct:\"Fn\"\r\n")
                                   .arg(QString::number(thread, 16).toUpper())
                                   .arg(thread);
    const struct {
        int32_t line;
        int32_t errorCode;
        QString dump;
        QString afterHead;
    } cases[] = {
        {42, -1, {}, threadPart + "Desc: msg\r\n"},
        {0, -1, {}, "\r\nDesc: msg\r\n"},
        {0, 0, {}, "\r\nDesc: msg\r\nGetLastError()=0x0: The operation completed successfully.\r\n"},
        {0, 5, "one line", "\r\nDesc: msg\r\nGetLastError()=0x5: Access is denied.\r\nDump: [one line]\r\n"},
        {0, 0xE000 + EIO, "a\r\nb",
         "\r\nDesc: msg\r\nGetLastError()=0xE005: Input/output error\r\nDump: [\r\na\r\nb\r\n]\r\n"},
        {0, int32_t(0x80070005), {}, "\r\nDesc: msg\r\nGetLastError()=0x80070005: Access is denied.\r\n\r\n"},
        {0, int32_t(0x80004008), {},
         "\r\nDesc: msg\r\nGetLastError()=0x80004008: Impossible de récupérer le message d'erreur.\r\n"},
        {0, 0x0BAD, {}, "\r\nDesc: msg\r\nGetLastError()=0xBAD: \r\n"},
    };

    // Plain log, so the bytes added after `before` are the new record's UTF-16 units.
    TLogs logs(2, false, folder());
    for (const auto& c : cases) {
        const qsizetype before = logBytes().size();
        logs.Log("Src", c.line, "Fn", "msg", LOG_WARNING, c.dump, c.errorCode);
        const QString record = logtest::unitsOf(logBytes().mid(before));
        const auto [level, id] = levelAndId(record);
        EXPECT_EQ(level, QStringLiteral("Warning"));
        // The head ends at "s)" after the uptime in seconds. Everything that follows must match
        // exactly, including the blank line that ends each record.
        const qsizetype headEnd = record.indexOf(QStringLiteral("s)")) + 2;
        EXPECT_EQ(record.mid(headEnd), c.afterHead + QStringLiteral("\r\n")) << c.line << " " << c.errorCode;
    }
}

TEST_F(LogsTest, LevelIndexSelectsTheMaskAndIdsStayGapFree)
{
    // Index 0 writes nothing, index 1 adds Info, DebugRel and Init, index 2 adds Warning and
    // Error, and index 3 adds Verbose. Unknown indexes such as 7 and -1 keep the mask of index 2.
    // Levels 8 and 128 are never written.
    const struct {
        int32_t index;
        QStringList written;
    } cases[] = {
        {0, {}},
        {1, {"Info", "DebugRel", "Init"}},
        {2, {"Info", "Warning", "Error", "DebugRel", "Init"}},
        {3, {"Info", "Warning", "Error", "DebugRel", "Init", "Verbose"}},
        {7, {"Info", "Warning", "Error", "DebugRel", "Init"}}, // kept, with the default mask
        {-1, {"Info", "Warning", "Error", "DebugRel", "Init"}},
    };
    for (const auto& c : cases) {
        {
            // Every case reuses the same folder, so each run replaces the archive of the one
            // before.
            TLogs logs(c.index, true, folder());
            for (const int32_t level : {1, 2, 4, 8, 16, 32, 64, 128})
                logs.Log("Src", 1, "Fn", "level", level);
        }
        const QStringList records = archivedRecords();
        QStringList levels;
        for (qsizetype i = 0; i < records.size(); ++i) {
            const auto [level, id] = levelAndId(records[i]);
            // Ids match each record's position, so a record the mask drops takes no id.
            EXPECT_EQ(id, i) << "index " << c.index;
            if (descOf(records[i]) == QStringLiteral("level"))
                levels.append(level);
        }
        EXPECT_EQ(levels, c.written) << "index " << c.index;
        if (c.index == 0) {
            // Just the byte-order mark.
            EXPECT_EQ(archivedLog(), QByteArray("\xFF\xFE")) << "not even the first and last records";
        } else {
            ASSERT_FALSE(records.isEmpty());
            // The beginning record names the index that was given, even an unknown one.
            EXPECT_TRUE(descOf(records[0]).startsWith(QStringLiteral("<Beginning of log> [LogLevel:%1]").arg(c.index)));
            EXPECT_EQ(descOf(records.last()), QStringLiteral("<End of log>"));
        }
    }
}

// Index 1 drops the warning. Index 3 lets Verbose through. Index 9 is unknown and leaves that mask
// as it is. Index 0 drops "off".
TEST_F(LogsTest, SetLogLevelChangesTheMaskOnlyForKnownIndexes)
{
    {
        TLogs logs(1, true, folder());
        logs.Log("Src", 1, "Fn", "dropped", LOG_WARNING);
        logs.SetLogLevel(3);
        logs.Log("Src", 1, "Fn", "verbose", LOG_VERBOSE);
        logs.SetLogLevel(9);
        logs.Log("Src", 1, "Fn", "still verbose", LOG_VERBOSE);
        logs.SetLogLevel(0);
        logs.Log("Src", 1, "Fn", "off", LOG_INFO);
        // Set back to 2 so the end record is written. Under index 0 no end record is written at
        // all.
        logs.SetLogLevel(2);
    }
    QStringList descs;
    for (const QString& record : archivedRecords())
        descs.append(descOf(record));
    // The first two records are the ones the logger writes at its start.
    EXPECT_EQ(descs.mid(2), (QStringList{"verbose", "still verbose", "<End of log>"}));
}

TEST_F(LogsTest, SixteenThreadsWriteWholeRecordsWithIdsInFileOrder)
{
    constexpr int kThreads = 16;
    constexpr int kPerThread = 300;
    {
        TLogs logs(2, true, folder());
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Dumps of up to 49 characters make the records differ in size, so any interleaving
            // would break the scrambled framing.
            threads.emplace_back([&logs, t] {
                for (int i = 0; i < kPerThread; ++i)
                    logs.Log("Src", 1, "Fn", QStringLiteral("t%1 r%2").arg(t).arg(i), LOG_INFO,
                             QString(i % 50, QChar(u'a' + t)));
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    const QStringList records = archivedRecords();
    // Two opening records, every logged record, and the end record.
    ASSERT_EQ(records.size(), 2 + kThreads * kPerThread + 1);
    std::vector<int> next(kThreads, 0);
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Ids must follow the order in which records land in the file.
        ASSERT_EQ(levelAndId(records[i]).second, i);
        const QString desc = descOf(records[i]);
        if (!desc.startsWith(u't'))
            continue;
        // The thread number lies between 't' and the first space.
        const int t = desc.mid(1, desc.indexOf(u' ') - 1).toInt();
        EXPECT_EQ(desc, QStringLiteral("t%1 r%2").arg(t).arg(next[size_t(t)])) << "each thread's records in order";
        ++next[size_t(t)];
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
}

// With the last argument true, a record takes its id at once but is written only at the end,
// before the end record.
TEST_F(LogsTest, HeldBackRecordsComeLastWithTheirOwnIds)
{
    {
        TLogs logs(2, true, folder());
        logs.Log("Src", 1, "Fn", "held 1", LOG_INFO, {}, -1, true);
        logs.Log("Src", 1, "Fn", "direct 1", LOG_INFO);
        logs.Log("Src", 1, "Fn", "held 2", LOG_WARNING, {}, -1, true);
        logs.Log("Src", 1, "Fn", "direct 2", LOG_INFO);
        // Only the two opening records and the two direct records are in the file so far.
        EXPECT_EQ(logtest::scrambledRecords(logBytes())->size(), 4) << "held back until the end";
    }
    QStringList order;
    for (const QString& record : archivedRecords())
        order.append(descOf(record) + u'#' + QString::number(levelAndId(record).second));
    EXPECT_EQ(order.mid(2), (QStringList{"direct 1#3", "direct 2#5", "held 1#2", "held 2#4", "<End of log>#6"}));
}

// Runs the event loop until `done` or the time is up.
template <typename Done>
void processEventsUntil(Done done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST_F(LogsTest, PostedRecordsAreWrittenOnTheMainThread)
{
    {
        TLogs logs(2, true, folder());
        // Until a window handle is set, even a held post is written at once: it is the third
        // record.
        logs.PostLog("Http", 1, "Get", "before window", LOG_INFO, {}, -1, true, 0);
        EXPECT_EQ(logtest::scrambledRecords(logBytes())->size(), 3) << "no window yet: written at once";

        int delivered = 0;
        // wParam carries the payload's address. The unique_ptr hands its ownership to LogPosted,
        // which writes the record.
        platform::MessageTarget window([&](uint32_t message, uintptr_t wParam, intptr_t lParam,
                                           std::unique_ptr<platform::MessagePayload> payload) {
            EXPECT_EQ(message, WM_LogLine);
            EXPECT_EQ(wParam, reinterpret_cast<uintptr_t>(payload.get()));
            EXPECT_EQ(lParam, 0);
            ++delivered;
            logs.LogPosted(std::move(payload));
        });
        logs.SetWindowHandle(window.handle());
        std::thread worker([&logs] {
            logs.PostLog("Http", 2, "Get", "posted", LOG_INFO, "dump", 5, false, 0);
            logs.PostLog("Http", 3, "Get", "posted held", LOG_INFO, {}, -1, true, 30);
        });
        worker.join();
        // Written at once, while the posted records wait for the event loop below.
        logs.Log("Src", 1, "Fn", "direct", LOG_INFO);
        // Waits up to 5 s for both messages.
        processEventsUntil([&] { return delivered == 2; });
        EXPECT_EQ(delivered, 2);
    }
    QStringList descs;
    for (const QString& record : archivedRecords())
        descs.append(descOf(record));
    EXPECT_EQ(descs.mid(2), (QStringList{"before window", "direct", "posted", "posted held", "<End of log>"}));
}

TEST_F(LogsTest, RecordPostedToAVanishedWindowIsDropped)
{
    // Under the sanitizer, a record that nobody frees fails the run.
    {
        // The window is destroyed before its handle is given to the logger, so every post has no
        // live target.
        TLogs logs(2, true, folder());
        platform::WindowHandle gone = 0;
        {
            platform::MessageTarget window;
            gone = window.handle();
        }
        logs.SetWindowHandle(gone);
        logs.PostLog("Http", 1, "Get", "lost", LOG_INFO, {}, -1, false, 0);
        logs.PostLog("Http", 1, "Get", "lost later", LOG_INFO, {}, -1, true, 10);
        // Runs events for 100 ms so the post with a 10 ms delay comes due. Neither record may
        // reach the file.
        processEventsUntil([] { return false; }, 100); // past the delay
    }
    for (const QString& record : archivedRecords())
        EXPECT_FALSE(descOf(record).startsWith(QStringLiteral("lost")));
}

TEST_F(LogsTest, OnlyScrambledRecordsAreCutToTheScramblersLimit)
{
    // A dump of 70000 units, past the 65535-unit limit for scrambled records.
    const QString longDump(70000, u'x');
    // Characters beyond the basic plane at both parities: one of the two
    // records would be cut inside a pair.
    QString pairs;
    // 35000 surrogate pairs make 70000 units. The second record starts with an extra 'x', which
    // moves the pairs to the other parity.
    for (int i = 0; i < 35000; ++i)
        pairs += QStringLiteral("\U0001F600");
    // A cut record ends with "[…]" and two CRLFs.
    const QList<QChar> cutMark = {QChar(u'['), QChar(0x2026), QChar(u']'), QChar(u'\r'), QChar(u'\n'),
                                  QChar(u'\r'), QChar(u'\n')};
    const QString cutText(cutMark.constData(), cutMark.size());
    {
        TLogs logs(2, true, folder());
        logs.Log("Src", 1, "Fn", "long", LOG_INFO, longDump);
        logs.Log("Src", 1, "Fn", "pairs", LOG_INFO, pairs);
        logs.Log("Src", 1, "Fn", "pairs", LOG_INFO, u'x' + pairs);
    }
    const QStringList records = archivedRecords();
    ASSERT_EQ(records.size(), 6);
    // The cut record, mark included, is exactly 65535 units long.
    EXPECT_EQ(records[2].size(), 65535);
    EXPECT_TRUE(records[2].endsWith(cutText));
    for (const QString& record : {records[3], records[4]}) {
        ASSERT_TRUE(record.endsWith(cutText));
        // The unit just before the mark must not be the first half of a pair. Dropping that half
        // makes the record one unit shorter, 65534.
        const QChar last = record[record.size() - cutText.size() - 1];
        EXPECT_FALSE(last.isHighSurrogate()) << "a character is never cut in half";
        EXPECT_GE(record.size(), 65534);
    }

    {
        // A plain log keeps the whole dump.
        TLogs logs(2, false, folder());
        logs.Log("Src", 1, "Fn", "long", LOG_INFO, longDump);
    }
    // The archive now holds this second, plain run.
    const auto text = logtest::logText(archivedLog());
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral("Dump: [") + longDump + QStringLiteral("]\r\n\r\n")));
    EXPECT_TRUE(text->contains(QStringLiteral("Desc: <End of log>"))) << "plain logs are not scrambled";
}

TEST_F(LogsTest, FailedArchiveKeepsTheLog)
{
    {
        TLogs logs(2, true, folder());
        // A folder where the archive should go cannot be replaced.
        ASSERT_TRUE(QDir().mkpath(zipPath() + QStringLiteral("/inside")));
        logs.Log("Src", 1, "Fn", "kept", LOG_INFO);
    }
    // The log stays in place, complete down to its end record.
    const auto records = logtest::scrambledRecords(logBytes());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 4);
    EXPECT_EQ(descOf(records->last()), QStringLiteral("<End of log>"));
    // Hidden is included so that temporary files would show up too.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Logs.dat"})
        << "no half archive is left";
}

TEST_F(LogsTest, ConstructorFailuresRaiseWithTheFolderAsDump)
{
    // A regular file where a folder would have to be created.
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString underFile = dir.path() + QStringLiteral("/file/logs");
    try {
        TLogs logs(2, true, underFile);
        FAIL() << "no exception";
    } catch (const ExceptionEx& e) {
        // Error 3, level LOG_ERROR, and the folder as the dump.
        EXPECT_EQ(e.Message, QStringLiteral("Cannot create folder for logs: \"%1\"\r\nError=3").arg(underFile));
        EXPECT_EQ(e.ErrorCode, 3);
        EXPECT_EQ(e.Level, LOG_ERROR);
        EXPECT_EQ(e.Dump, underFile);
        EXPECT_EQ(e.FunctionName, QStringLiteral("TLogs"));
        EXPECT_EQ(e.SourceFile, QStringLiteral("Logs"));
    }

    // A folder where Logs.dat should go makes the file fail to open with EISDIR, reported offset
    // by 0xE000.
    ASSERT_TRUE(QDir().mkpath(logPath())); // a folder in the log file's place
    try {
        TLogs logs(2, true, folder());
        FAIL() << "no exception";
    } catch (const ExceptionEx& e) {
        const int code = 0xE000 + EISDIR;
        EXPECT_EQ(e.Message, QStringLiteral("Cannot create the log file: \"%1\"\r\nError=%2").arg(logPath()).arg(code));
        EXPECT_EQ(e.ErrorCode, code);
        EXPECT_EQ(e.Dump, folder());
    }
}

// The call sites log through the macros; each must write what the logger
// itself writes for the same record, at the caller's line, and make nothing
// while there is no logger.
TEST_F(LogsTest, EntryPointsWriteTheLoggersRecordAtTheCallersLine)
{
    // Index 3, so the verbose check below starts out true.
    TLogs logs(3, false, folder());
    // A record without its head (level, id and clock), which two logs never share.
    const auto lastRecord = [&](qsizetype before) {
        const QString record = logtest::unitsOf(logBytes().mid(before));
        return record.mid(record.indexOf(QStringLiteral("s)")) + 2);
    };
    // What the logger itself writes for the record.
    const auto expected = [&](int32_t line, const QString& message, int32_t level, const QString& dump,
                              int32_t code) {
        // A second logger in its own folder writes the same record through Log, as the reference.
        QTemporaryDir other;
        TLogs reference(3, false, other.path());
        QFile file(other.path() + QStringLiteral("/Logs.dat"));
        const qsizetype before = QFileInfo(file).size();
        reference.Log(QStringLiteral("Mod"), line, QStringLiteral("Fct"), message, level, dump, code);
        file.open(QIODevice::ReadOnly);
        const QString record = logtest::unitsOf(file.readAll().mid(before));
        return record.mid(record.indexOf(QStringLiteral("s)")) + 2);
    };
    const QString mod = QStringLiteral("Mod");
    const QString fct = QStringLiteral("Fct");
    const std::runtime_error failure("it broke");

    // The macros write through this global. It is cleared again at the end of the block.
    gLogs.store(&logs);
    struct Case {
        const char* form;
        int32_t line;
        QString message;
        int32_t level;
        QString dump;
        int32_t code;
    };
    qsizetype before = logBytes().size();
    // Compares the new record and moves `before` past it.
    const auto written = [&](Case c) {
        EXPECT_EQ(lastRecord(before), expected(c.line, c.message, c.level, c.dump, c.code)) << c.form;
        before = logBytes().size();
    };
    ZT_LOG_AT(mod, fct, QStringLiteral("bare"), LOG_INFO);
    // The macro records its own line, so the expected line is the one above.
    written({"message and level", __LINE__ - 1, "bare", LOG_INFO, {}, -1});
    ZT_LOG_AT(mod, fct, QStringLiteral("dumped"), LOG_WARNING, QStringLiteral("a\r\nb"));
    written({"with a dump", __LINE__ - 1, "dumped", LOG_WARNING, "a\r\nb", -1});
    ZT_LOG_AT(mod, fct, QStringLiteral("coded"), LOG_ERROR, QString(), 5);
    written({"with a code", __LINE__ - 1, "coded", LOG_ERROR, {}, 5});
    ZT_LOG_EXCEPTION_AT(mod, fct, failure, LOG_WARNING, QStringLiteral("d"));
    // The exception's message text becomes the record's message.
    written({"an exception", __LINE__ - 1, "it broke", LOG_WARNING, "d", -1});
    ZtLogAtLine(mod, 77, fct, QStringLiteral("carried"), LOG_INFO);
    written({"a carried line", 77, "carried", LOG_INFO, {}, -1});
    // A carried line of 0 drops the source part, as Log does.
    ZtLogAtLine(mod, 0, fct, QStringLiteral("no source"), LOG_INFO, QStringLiteral("d"), 2);
    written({"line 0", 0, "no source", LOG_INFO, "d", 2});
    EXPECT_TRUE(LogLevelOn(LOG_VERBOSE));
    // Index 1 leaves Verbose out of the mask.
    logs.SetLogLevel(1);
    EXPECT_FALSE(LogLevelOn(LOG_VERBOSE));
    EXPECT_TRUE(LogLevelOn(LOG_INFO));
    gLogs.store(nullptr);

    int made = 0;
    const auto message = [&] {
        ++made;
        return QStringLiteral("never");
    };
    // With no logger set, the macro must not evaluate its arguments: `made` counts each
    // evaluation.
    ZT_LOG_AT(mod, fct, message(), LOG_INFO, message());
    ZtLogAtLine(mod, 1, fct, QStringLiteral("nowhere"), LOG_INFO);
    EXPECT_EQ(made, 0) << "without a logger no text is made";
    EXPECT_FALSE(LogLevelOn(LOG_ERROR));
    // Nothing was added to the file.
    EXPECT_EQ(logBytes().size(), before);
}

TEST(LogsNames, LevelNamesAndErrorTexts)
{
    const std::pair<int32_t, const char*> names[] = {{1, "Info"},      {2, "Warning"}, {4, "Error"},
                                                    {8, "Debug"},     {16, "DebugRel"}, {32, "Init"},
                                                    {64, "Verbose"},  {3, "???"},      {0, "???"}};
    for (const auto& [level, name] : names)
        EXPECT_EQ(TLogs::LevelName(level), QLatin1String(name)) << level;

    EXPECT_EQ(SystemErrorText(2, 9), QStringLiteral("The system cannot find the file specified."));
    // Language 12 gives the same text as language 9.
    EXPECT_EQ(SystemErrorText(2, 12), SystemErrorText(2, 9)) << "other languages fall back to English";
    EXPECT_EQ(SystemErrorText(0xE000 + ENOENT, 9), QStringLiteral("No such file or directory"));
    EXPECT_EQ(SystemErrorText(99999, 9), QString());
    EXPECT_EQ(HResultText(5), QString()) << "not an HRESULT";
    // The low word 2 of this HRESULT gives the same text as error 2, followed by CRLF. A value
    // such as 5 gives no text.
    EXPECT_EQ(HResultText(0x80070002), QStringLiteral("The system cannot find the file specified.\r\n"));
}

} // namespace
