#include "app/WebReports.h"

#include "app/Http.h"
#include "app/HttpWire.h"
#include "foundation/Crashfiles.h"
#include "foundation/LibGenTaggedValues.h"
#include "foundation/Logs.h"
#include "settings/ProgramKey.h"
#include "settings/Settings.h"
#include "settings/SettingsUpdateCheck.h"
#include "settings/SettingsWebService.h"
#include "settings/Sregistry.h"
#include "settings/StepLog.h"
#include "sysinfo/SysinfoSupportSummary.h"

#include <mutex>

namespace {

const QString kModule = QStringLiteral("Main");
// The program is built for x86-64 only.
const QString kArchitecture = QStringLiteral("x64");

std::mutex gSummaryLock;
TSupportSummarySource gSummarySource;

QString supportSummary()
{
    std::lock_guard guard(gSummaryLock);
    return gSummarySource ? gSummarySource() : BuildSupportSummary();
}

QString field(const QString& value, const char* tag)
{
    return JoinParts(value, QString::fromLatin1(tag));
}

// The fields both crash reports open with.
QString crashHead()
{
    return field(ProgramVersionText(), HttpWire::kVersionFieldTag) + field(kArchitecture, HttpWire::kArchitectureTag) +
           field(supportSummary(), HttpWire::kSupportSummaryTag);
}

THttpExchange report(const char* path, bool zlib, QString parameter)
{
    return THttpExchange{QString::fromLatin1(path), QByteArray(HttpWire::kReportKey), zlib, {std::move(parameter)}, {}, {}};
}

void logEvent(const QString& function, const QString& message)
{
    ZT_LOG_AT(kModule, function, message, LOG_INFO);
}

// Says it was sent only once the service answered; a transfer that failed,
// or that the closing dropped, says so instead.
std::function<void(const THttpAnswer&)> logOutcome(QString function)
{
    return [function = std::move(function)](const THttpAnswer& answer) {
        if (answer.Result == HttpFailed)
            ZT_LOG_AT(kModule, function, QStringLiteral("An event could not be sent to Server!"), LOG_WARNING,
                      answer.Url);
        else
            logEvent(function, QStringLiteral("An event has been sent to Server!"));
    };
}

} // namespace

void SetSupportSummarySource(TSupportSummarySource source)
{
    std::lock_guard guard(gSummaryLock);
    gSummarySource = std::move(source);
}

void StatNewZtvInstall(THttpRequest& client, bool forced)
{
    if (!AutomaticServiceContactOn())
        return;
    TLogStep step(kModule, __LINE__, QStringLiteral("StatNewZtvInstall"));
    if (forced || InstallStatisticsDue())
        client.Queue(report(HttpWire::kInstallPath, false, field(ProgramVersionText(), HttpWire::kInstallVersionTag)));
}

void SendAppliCrashEventToServer(THttpRequest& client, TCrashFiles& crashFiles)
{
    const TCrashDetail detail = CrashEventDetail();
    if (detail == TCrashDetail::None)
        return;
    const QString function = QStringLiteral("SendAppliCrashEventToServer");
    logEvent(function, QStringLiteral("An event will be sent to Server!"));
    QString parameter = crashHead() + field(crashFiles.CrashedScanParams(), HttpWire::kLastScanParamsTag);
    if (detail == TCrashDetail::Full)
        parameter += field(crashFiles.GetReport(false, true), HttpWire::kCrashListTag);
    client.Queue(report(HttpWire::kAppliCrashPath, true, std::move(parameter)), logOutcome(function));
}

void SendThreadCrashEventToServer(THttpRequest& client, const QString& crashText)
{
    IncNumThreadCr();
    if (CrashEventDetail() == TCrashDetail::None)
        return;
    const QString function = QStringLiteral("SendThreadCrashEventToServer");
    logEvent(function, QStringLiteral("An event will be sent to Server!"));
    THttpExchange exchange = report(HttpWire::kThreadCrashPath, true, QString());
    exchange.Parameters.clear();
    // The summary reads the system: the sender thread makes it, not the
    // worker, whose replacement waits for this call's end.
    exchange.LateParameter = [detail = ThreadCrashTextToSend(crashText)] {
        return crashHead() + field(detail, HttpWire::kCrashDetailTag);
    };
    client.Queue(std::move(exchange), logOutcome(function));
}
