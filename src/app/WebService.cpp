#include "app/WebService.h"

#include "app/Http.h"
#include "app/InitExeCommandLine.h"
#include "app/NewVersion.h"
#include "app/NewVersionWindow.h"
#include "app/Proxy.h"
#include "app/WebReports.h"
#include "ui/main/Main.h"
#include "ui/main/lifecycle/MainWebService.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>

void ConnectMainWebService()
{
    TMainWebService& service = MainWebService();
    service.CheckNewVersion = [](bool forced) {
        if (!gHttpRequest)
            return;
        TNewVersionHost host;
        host.NowUtcSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
        host.CheckBoxOn = [] {
            const auto* box = fMain ? fMain->Control<QCheckBox>(QStringLiteral("cbCheckNewVersion")) : nullptr;
            return box && box->isChecked();
        };
        host.Unattended = [] { return CmdLineParams().Unattended(); };
        host.ShowNewVersion = [](const QString& version) {
            if (fMain)
                ShowNewVersion(fMain, version);
        };
        // The answer comes back as a message of the main loop; a window
        // closed meanwhile takes nothing.
        CheckNewVersionLater(*gHttpRequest, forced, host, [](std::function<void()> task) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
        });
    };
    service.StatNewZtvInstall = [](bool forced) {
        if (gHttpRequest)
            StatNewZtvInstall(*gHttpRequest, forced);
    };
    service.SendAppliCrashEvent = [](TCrashFiles& crashFiles) {
        if (gHttpRequest)
            SendAppliCrashEventToServer(*gHttpRequest, crashFiles);
    };
    service.SendThreadCrashEvent = [](const QString& crashText) {
        if (gHttpRequest)
            SendThreadCrashEventToServer(*gHttpRequest, crashText);
    };
    service.ConfigureProxy = [](QWidget* parent) { ShowProxyDialog(parent); };
}
