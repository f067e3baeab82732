/*
 * Builds the support summary line by line. Each value is gathered through ReportField, so a
 * failing source leaves only its own field empty. The run counters come from a callback that other
 * code installs with SetRunCountersSource. The callback is copied under the mutex and called after
 * the lock is released. A callback that is slow, or that sets a new source, therefore neither
 * holds up nor deadlocks on the lock.
 */
#include "sysinfo/SysinfoSupportSummary.h"

#include "sysinfo/SysinfoDriveAnalysis.h"
#include "sysinfo/SysinfoEdition.h"
#include "sysinfo/SysinfoMachineId.h"
#include "sysinfo/SysinfoMotherboard.h"
#include "sysinfo/SysinfoProduct.h"
#include "sysinfo/SysinfoReportField.h"
#include "sysinfo/SysinfoUser.h"

#include <mutex>
#include <optional>

namespace {

std::mutex gCountersLock;
RunCountersSource gCountersSource;

std::optional<RunCounters> ReadRunCounters()
{
    RunCountersSource source;
    {
        const std::lock_guard lock(gCountersLock);
        source = gCountersSource;
    }
    // Until a source is set, the counters are unknown and each of their three lines ends right
    // after its label.
    if (!source)
        return std::nullopt;
    return source();
}

} // namespace

void SetRunCountersSource(RunCountersSource source)
{
    const std::lock_guard lock(gCountersLock);
    gCountersSource = std::move(source);
}

QString BuildSupportSummary()
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString summary;
    summary += QStringLiteral("ZTV:")
               + ReportField([] { return GetProductText(1, true, QStringLiteral(" "), 3, true); }) + lineEnd;

    // The three counters come from one source: when it fails, all three are unknown.
    const std::optional<RunCounters> counters = ReportField(ReadRunCounters);
    // A pointer to member selects the field. counter(&RunCounters::NumStarts) gives that number as
    // text, or the empty text when the counters are unknown.
    const auto counter = [&counters](int32_t RunCounters::*field) {
        return counters ? QString::number((*counters).*field) : QString();
    };
    summary += QStringLiteral("Num Starts:") + counter(&RunCounters::NumStarts) + lineEnd;
    summary += QStringLiteral("Num appli crash:") + counter(&RunCounters::NumAppliCr) + lineEnd;
    summary += QStringLiteral("Num thread crash:") + counter(&RunCounters::NumThreadCr) + lineEnd;

    const QString separator = QStringLiteral(" - ");
    const QString wtg; // the WTG identifier is always empty
    // The five identifiers are separated by " - ". The WTG slot is empty, so the text between IDS
    // and MAC2 reads " -  - ".
    summary += QStringLiteral("MAC - IDS - WTG - MAC2 - MBSN: ")
               + ReportField([] { return MachineIdMacText(GetMachineIdMAC()); }) + separator
               + ReportField([] { return MachineIdIdsText(GetMachineIdIDS()); }) + separator + wtg + separator
               + ReportTextField(GetMachineIdMAC2) + separator + ReportTextField(GetMachineIdMBSN) + lineEnd;

    summary += QStringLiteral("Win:") + ReportTextField(GetWindowsEditionText) + lineEnd;
    summary += QStringLiteral("ComputerName:") + ReportField(GetComputerNameText) + lineEnd;
    summary += QStringLiteral("MB:") + ReportTextField(GetMotherboardText) + lineEnd;
    // "Disks:" ends its own line, and the disk analysis text follows as it comes, with no line end
    // added after it.
    summary += QStringLiteral("Disks:\r\n") + ReportTextField([](QString& text) { AnalyseDisks(text, true); });
    return summary;
}
