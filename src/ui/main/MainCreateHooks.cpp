#include "ui/main/MainCreateHooks.h"

TMainCreateHooks& MainCreateHooks()
{
    static TMainCreateHooks hooks;
    return hooks;
}
