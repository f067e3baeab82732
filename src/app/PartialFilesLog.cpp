#include "app/PartialFilesLog.h"

#include "foundation/Logs.h"
#include "platform/PartialFiles.h"

#include <QStringList>

#include <mutex>

namespace {

std::mutex gWaitingMutex;
QStringList gWaiting;

void writeRemoval(const QString& path)
{
    ZT_LOG_AT(QStringLiteral("InitExe"), QStringLiteral("PartialFiles"),
              QStringLiteral("Removed a partial file an earlier run left"), LOG_INFO, path);
}

} // namespace

void LogPartialFileRemovals()
{
    // Called from whichever thread wrote a file; the log takes its own lock.
    platform::setPartialRemovalSink([](const QString& path) {
        if (gLogs.load(std::memory_order_acquire) != nullptr) {
            writeRemoval(path);
            return;
        }
        std::lock_guard lock(gWaitingMutex);
        gWaiting.append(path);
    });
}

void WriteWaitingPartialFileRemovals()
{
    QStringList waiting;
    {
        std::lock_guard lock(gWaitingMutex);
        waiting.swap(gWaiting);
    }
    for (const QString& path : waiting)
        writeRemoval(path);
}
