/*
 * Builds the multi-line machine report with CRLF line ends and writes it to the log. Each value
 * goes through ReportField or ReportTextField, either directly or through a small lambda that
 * adapts a call needing an argument or a second step, and the lines follow a fixed order starting
 * with the processor.
 */
#include "sysinfo/SysinfoComputerReport.h"

#include "foundation/LibGenPaths.h"
#include "foundation/LibGenSizes.h"
#include "sysinfo/SysinfoDriveAnalysis.h"
#include "sysinfo/SysinfoEdition.h"
#include "sysinfo/SysinfoLanguage.h"
#include "sysinfo/SysinfoMachineId.h"
#include "sysinfo/SysinfoMemory.h"
#include "sysinfo/SysinfoMotherboard.h"
#include "sysinfo/SysinfoProcessorCounts.h"
#include "sysinfo/SysinfoProcessors.h"
#include "sysinfo/SysinfoReportField.h"
#include "sysinfo/SysinfoSupportSummary.h"
#include "sysinfo/SysinfoUser.h"

#include <algorithm>
#include <limits>

namespace {

QString MemorySizeText(uint64_t bytes)
{
    // Byte counts above the int64 range are capped there, since FormatByteSize takes a signed
    // count.
    const int64_t count = int64_t(std::min<uint64_t>(bytes, std::numeric_limits<int64_t>::max()));
    return FormatByteSize(count, 0, QStringLiteral(" ")) + QStringLiteral("Bytes.");
}

QString ProcessorLine()
{
    // For example "<name>, 4/8 cores (Physical/Logical)".
    return ReportField(GetProcessorNameText) + QStringLiteral(", ") + QString::number(ReportField(GetPhysicalCoreCount))
           + QLatin1Char('/') + QString::number(ReportField(GetLogicalProcessorCount))
           + QStringLiteral(" cores (Physical/Logical)");
}

QString AccountLine()
{
    // The administrator check picks the ending; the account name is put in double quotes.
    const QString ending = ReportField(IsUserAnAdmin) ? QStringLiteral(" is an administrator or run as administrator.")
                                                      : QStringLiteral(" is an user.");
    return QLatin1Char('"') + ReportField(GetUserAccountName) + QLatin1Char('"') + ending;
}

} // namespace

QString GetPhysicalMemoryText()
{
    const MemoryFigures figures = ReadMemoryFigures();
    return MemorySizeText(figures.AvailPhys) + QStringLiteral(" / ") + MemorySizeText(figures.TotalPhys);
}

void GetComputerReport(QString& report)
{
    // Assigning here replaces whatever report held before.
    report = ProcessorLine();
    report += QStringLiteral("\r\nRAM: available ") + ReportField(GetPhysicalMemoryText);
    report += QStringLiteral("\r\nComputer name:") + ReportField(GetComputerNameText);

    report += QStringLiteral("\r\nMAC:") + ReportField([] { return MachineIdMacText(GetMachineIdMAC()); });
    report += QStringLiteral("\r\nIDS:") + ReportField([] { return MachineIdIdsText(GetMachineIdIDS()); });
    // The WTG label is written with no value after it.
    report += QStringLiteral("\r\nWTG:");
    report += QStringLiteral("\r\nMAC2:") + ReportTextField(GetMachineIdMAC2);
    report += QStringLiteral("\r\nMBSN:") + ReportTextField(GetMachineIdMBSN);

    report += QStringLiteral("\r\n") + AccountLine();
    report += QStringLiteral("\r\nExeName:") + ReportField(GetExeFileName);

    report += QStringLiteral("\r\nWin:") + ReportTextField(GetWindowsEditionText);
    report += QStringLiteral("\r\nMotherboard:") + ReportTextField(GetMotherboardText);
    report += QStringLiteral("\r\nPrimary/Sub language Identifier:") + ReportField([] { return GetUILanguageText(); });
    // AnalyseDisks writes into the text it is given, called with false as its second argument.
    report += QStringLiteral("\r\n\r\nDisks\r\n=====\r\n")
              + ReportTextField([](QString& text) { AnalyseDisks(text, false); });
    report += QStringLiteral("\r\n\r\nComputer Summary\r\n================\r\n") + ReportField(BuildSupportSummary);
    report += QStringLiteral("\r\n");
}

void LogComputerReport()
{
    QString report;
    GetComputerReport(report);
    // An extra CRLF goes after the report's own final one; the error value passed is -1.
    SYSINFO_LOG(QStringLiteral("Computer"), LOG_INIT, report + QStringLiteral("\r\n"), -1);
}
