#include "ui/main/lifecycle/MainCrashReport.h"

#include "foundation/Crashfiles.h"
#include "foundation/Logs.h"
#include "platform/Locations.h"
#include "settings/Settings.h"
#include "settings/Sregistry.h"
#include "settings/StepLog.h"
#include "ui/main/Main.h"
#include "ui/main/lifecycle/MainWebService.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <exception>

namespace {

const QString kModule = QStringLiteral("Main");

void log(const QString& function, const QString& message, int32_t level, const QString& detail = QString())
{
    ZT_LOG_AT(kModule, function, message, level, detail);
}

} // namespace

TCrashReport CrashReportOf(TCrashFiles& crashFiles, const std::function<int32_t()>& countCrash)
{
    TCrashReport report;
    report.CrashMode = crashFiles.CrashMode();
    QString crashText;
    if (crashFiles.ScanWasRunning()) {
        int32_t total = Settings.NumAppliCr.load(std::memory_order_relaxed) + 1;
        try {
            total = countCrash();
            report.CrashCounted = true;
        } catch (const std::exception& e) {
            // Losing the count must not stop the window from opening.
            ZT_LOG_EXCEPTION_AT(kModule, QStringLiteral("ManageCrashFiles"), e, LOG_WARNING);
        }
        crashText = QStringLiteral("\r\nAppli crash detected on last ZTV execution!\r\n") +
                    QStringLiteral("Total num appli crashes=") + QString::number(total) + QStringLiteral("\r\n") +
                    crashFiles.CrashedScanParams() + QStringLiteral("\r\n\r\n");
    }
    QString listText = crashFiles.GetReport(false, false);
    // The report always carries its three section headers; it counts as
    // empty when no file follows them.
    if (!crashFiles.HasExcludedFiles())
        listText = QStringLiteral("Empty list");
    else
        report.ExcludedFiles = listText;
    report.Message = QStringLiteral("Crash files defense:") + (report.CrashMode ? QStringLiteral("On")
                                                                                : QStringLiteral("Off"));
    report.Detail = crashText + listText;
    return report;
}

void ManageCrashFiles(TfMain& form)
{
    TCrashFiles* crashFiles = form.CrashFiles();
    if (!crashFiles)
        return;
    const TCrashReport report = CrashReportOf(*crashFiles, [] {
        IncNumAppliCr();
        return Settings.NumAppliCr.load(std::memory_order_relaxed);
    });
    if (report.CrashCounted && MainWebService().SendAppliCrashEvent)
        MainWebService().SendAppliCrashEvent(*crashFiles);
    if (!report.ExcludedFiles.isEmpty())
        if (auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("mExcludedFiles")))
            memo->setPlainText(report.ExcludedFiles);
    log(QStringLiteral("ManageCrashFiles"), report.Message, LOG_INIT, report.Detail);
    if (auto* box = form.findChild<QCheckBox*>(QStringLiteral("cbCrashMode")))
        box->setChecked(report.CrashMode);
}

void PrepareWorkingDirectoryStep3(TfMain& form)
{
    TLogStep step(kModule, __LINE__, QStringLiteral("PrepareWorkingDirectoryStep3"));
    if (auto* trash = form.findChild<QLineEdit*>(QStringLiteral("eTrash")); trash && trash->text().isEmpty())
        trash->setText(platform::workingStorageDir());
}
