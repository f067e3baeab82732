#include "app/SettingsSaveFailure.h"

#include "app/InitExeCommandLine.h"
#include "app/ZentrovoFatalError.h"
#include "foundation/Logs.h"
#include "platform/RegistryStore.h"
#include "platform/TerminationSignals.h"

#include <QtGlobal>

#include <cstdio>

void LogRegistryWarnings()
{
    // Called with the store's lock held, from any thread: the log takes its
    // own lock and never reads the registry.
    platform::setRegistryWarningSink([](const QString& text) {
        if (gLogs.load(std::memory_order_acquire))
            ZT_LOG_AT(QStringLiteral("InitExe"), QStringLiteral("Registry"), text, LOG_WARNING);
        else
            qWarning("%s", qUtf8Printable(text));
    });
}

int SettingsSaveExitCode(int exitCode)
{
    const QString failure = platform::RegistryStore::global().saveFailure();
    if (failure.isEmpty() || exitCode != 0)
        return exitCode;
    // A box would keep an end that a signal asked for (a logout, say)
    // waiting for a click nobody gives.
    if (CmdLineParams().Unattended() || platform::terminationRequested())
        std::fprintf(stderr, "Zentrovo: its settings could not be saved: %s\n", qUtf8Printable(failure));
    else
        ShowFatalErrorBox(failure);
    return 1;
}
