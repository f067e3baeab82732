#include "app/InitExe.h"

#include "app/LibSpec.h"
#include "foundation/Logs.h"
#include "platform/FileFacts.h"
#include "sysinfo/SysinfoMemory.h"
#include "sysinfo/SysinfoProduct.h"

#include <chrono>

TAppContext* AppContext = nullptr;

namespace {

uint64_t systemTimeAsFileTime()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds);
    return platform::fileTimeFromUnix(seconds.count(), uint32_t(nanoseconds.count()));
}

} // namespace

TAppContext::TAppContext()
    : StartTime(systemTimeAsFileTime())
{
}

void PrepareLogsStep1(const TAppContext& app, const TLogStartKeys& keys)
{
    TLogsHeaderSource header;
    header.startTime = app.StartTime;
    header.productText = [] { return GetProductText(1, true, QStringLiteral(" "), 3, true); };
    header.memoryReport = [] { return GetMemoryStatusText(); };
    const int32_t levelIndex = keys.LogLevel == -1 ? 2 : keys.LogLevel;
    gLogs.store(new TLogs(levelIndex, !keys.LogNoCrypt, GetWorkingDir(), std::move(header)),
                std::memory_order_release);
}

void ShutdownAppContext(TAppContext& /*app*/)
{
    // Nobody may reach the logger once its destruction begins.
    delete gLogs.exchange(nullptr, std::memory_order_acq_rel);
}
