/*
 * Default main-form hooks, kept in one shared instance: one builds the form's scan list and the
 * other runs its command-line auto-start.
 */
#include "ui/main/MainCreateHooks.h"

#include "ui/main/Main.h"
#include "ui/main/MainScanStartScans.h"

TMainCreateHooks::TMainCreateHooks()
    : ScanList([](TfMain& form) { return std::make_unique<TMainScans>(form); })
    , CmdLineAutoStart([](TfMain& form) { form.CmdLineAutoStart(); })
{
}

TMainCreateHooks& MainCreateHooks()
{
    static TMainCreateHooks hooks;
    return hooks;
}
