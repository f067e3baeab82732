#include "app/InitExeServices.h"

#include "app/StartLog.h"

TMemLeak* gMemLeak = nullptr;

TStartUpHooks& StartUpHooks()
{
    static TStartUpHooks hooks;
    return hooks;
}

void RunStartUpHook(const std::function<void()>& hook, const char* function)
{
    if (hook) {
        hook();
        return;
    }
    START_LOG("InitExe", "InitExe", QString::fromLatin1(function) + QStringLiteral(": not available"), LOG_INIT,
              QString(), -1);
}
