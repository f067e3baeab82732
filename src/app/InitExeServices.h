#pragma once

#include <QString>

#include <functional>
#include <utility>

class TMemLeak;

// The process-wide services that the start-up makes and ShutdownAppContext
// frees, and the start-up steps whose work belongs to modules that join the
// program later.

// The leak tracker: the start-up's first object, the shutdown's last.
extern TMemLeak* gMemLeak;

// The steps that later modules fill; their answers do not change the start.
// An empty hook logs that its facility is not available.
struct TStartUpHooks {
    std::function<void()> HeifLoadRessources;  // the HEIF decoder's library
    std::function<void()> MFStartup;           // the media framework's start
    std::function<void()> MFShutdownIfStarted; // its end, when it started
};
// Set by the entry before InitExe. Main thread.
TStartUpHooks& StartUpHooks();

// Runs the hook, or logs (Init, under `function`) that it is not available.
void RunStartUpHook(const std::function<void()>& hook, const char* function);
