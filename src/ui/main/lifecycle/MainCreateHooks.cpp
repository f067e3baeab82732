#include "ui/main/lifecycle/MainCreateHooks.h"

#include "ui/main/Main.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/main/scans/MainScanStart.h"

TMainCreateHooks::TMainCreateHooks()
    : ScanList([](TfMain& form) { return std::make_unique<TMainScans>(form); })
    , CmdLineAutoStart([](TfMain& form) { form.ScanStart().CmdLineAutoStart(); })
{
}

TMainCreateHooks& MainCreateHooks()
{
    static TMainCreateHooks hooks;
    return hooks;
}
