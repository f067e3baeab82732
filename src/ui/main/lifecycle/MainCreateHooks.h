#pragma once

#include <functional>
#include <memory>

class TfMain;
class TfPrepareGroopPool;

// What the main window owns of the modules that join it later. Each such
// module derives its object from this, so the form frees it in its place.
class TMainOwned {
public:
    virtual ~TMainOwned() = default;
};

// The creation steps whose work belongs to the main window's other modules.
// Each is run in its place in the creation's order when it is set, and
// skipped while it is empty. A hook that throws ends the creation. The scan
// list and the command line's start are the window's own: they are set from
// the start, and a test may put others in their place.
struct TMainCreateHooks {
    using Step = std::function<void(TfMain&)>;
    using Maker = std::function<std::unique_ptr<TMainOwned>(TfMain&)>;

    TMainCreateHooks();

    Step RegistryLoadStep2;      // the window's settings (Controls, ParamsExpert)
    Step ManageCrashFiles;       // the crash report
    Step PrepareWorkingDirectoryStep3;
    Maker Clouds;                // the clouds, with their rows
    Maker LocationView;          // the location tree behind the folder tree
    Step DefaultConfiguration;   // the default scan configuration
    Maker ThemeFonts;            // the private fonts
    Step ThemesInit;             // the theme list and the current theme
    Step ApplyThemeAndTexts;     // the theme refresh, not re-applying
    Maker MediaPlayer;           // the shared player
    Maker ScanList;              // the list of open scans
    Step ApplyMainLooks;
    Step SetMainTexts;
    Step PrepareLogsStep3;
    Step CmdLineAutoStart;
    Step ConfigIssues;
    Step CheckReady4Release;
    // Not a creation step: makes the cache folders again once the cache
    // has been cleared. Without it only the Cache folder itself is made.
    Step CreateAllCacheDirectories;
    // Not a creation step: given each new identification before its threads
    // start. Empty in the program.
    std::function<void(TfPrepareGroopPool&)> IdentificationMade;
};

// The program's hooks, set by the modules before the form is made.
TMainCreateHooks& MainCreateHooks();
