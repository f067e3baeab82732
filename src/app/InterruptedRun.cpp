#include "app/InterruptedRun.h"

#include "app/InitExeCommandLine.h"
#include "engine/ScanEndAutomation.h"
#include "platform/TerminationSignals.h"

#include <cstdio>

int InterruptedRunExitCode()
{
    if (!platform::terminationRequested())
        return 0;
    // That is its one line even when its settings could not be saved
    // either: it says why no export was written.
    if (CmdLineParams().Unattended() && !AutomationDone) {
        std::fprintf(stderr, "Zentrovo was asked to end (signal %d) before its unattended run was over; its "
                             "exports are not written.\n",
                     platform::terminationSignal());
        return platform::interruptedExitCode();
    }
    if (platform::fileTaskCutShort()) {
        std::fprintf(stderr, "Zentrovo was asked to end (signal %d) during a file task of its results; the task "
                             "stopped after the file it was at, and the files it had not reached are left as "
                             "they were.\n",
                     platform::terminationSignal());
        return platform::interruptedExitCode();
    }
    return 0;
}
