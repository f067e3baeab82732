#pragma once

#include "foundation/Logs.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace zt::test {

using namespace std::chrono_literals;

// Polls until `condition` holds. False after `limit`, so that a worker that
// never gets there fails the test instead of stalling the whole run.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(200us);
    }
    return true;
}

// Runs `work` on a helper thread. False when it has not returned within
// `limit`: the helper is then abandoned, the test fails, and the run goes on.
inline bool returnsWithin(std::function<void()> work, std::chrono::milliseconds limit = 10s)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread helper([work = std::move(work), done = std::move(done)]() mutable {
        work();
        done.set_value();
    });
    if (finished.wait_for(limit) != std::future_status::ready) {
        helper.detach();
        return false;
    }
    helper.join();
    return true;
}

// The run's logger, writing plain records into a temporary folder while the
// object lives. Threads that log must have ended before it goes.
class LogCapture {
public:
    LogCapture()
        : m_logs(3, false, m_dir.path())
    {
        gLogs.store(&m_logs);
    }
    ~LogCapture() { gLogs.store(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "function: message" of each record written by `sourceFile` so far.
    QStringList Records(const QString& sourceFile) const
    {
        QFile file(m_dir.path() + QStringLiteral("/Logs.dat"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll().mid(2); // after the byte-order mark
        const QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
        static const QRegularExpression record(
            QStringLiteral("File:\"([^\"]*)\"  Ln:\\d+  Fct:\"([^\"]*)\"\r\nDesc: ([^\r]*)"));
        QStringList found;
        for (const QRegularExpressionMatch& m : record.globalMatch(text))
            if (m.captured(1) == sourceFile)
                found.append(m.captured(2) + QStringLiteral(": ") + m.captured(3));
        return found;
    }

private:
    QTemporaryDir m_dir;
    TLogs m_logs;
};

} // namespace zt::test
