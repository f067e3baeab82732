#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The main window's creation, in its order. Only the five object steps
// (file-kind cards, disk list, folder tree, clouds, location view) are
// numbered steps of the creation itself; the others log their own steps or
// nothing.
enum class TMainCreateStep : int32_t {
    ResetFields = 1,
    PopupMenus,
    OverlayPanel,
    StartPages,
    ScrollBoxesTop,
    ControlLists,
    CommandLineWindowState,
    HintWindow,
    TaskbarProgress,
    CrashFiles,
    ThreadChoices,
    WindowSettings,
    CrashReport,
    ForceSimilarityLog,
    FileKindCards,
    FileListRow,
    WorkingFolder,
    DebugGrids,
    SensibilitySlider,
    DiskList,
    FolderTree,
    Clouds,
    LocationView,
    DefaultConfiguration,
    FontsAndThemes,
    ThemeRefresh,
    MediaPlayer,
    SliderColours,
    ScanList,
    ProgressTimer,
    HiddenAtStart,
    LooksAndTexts,
    KeyPreviewAndDrops,
    CommandLineStart,
    ConfigurationChecks,
    StartFileSwitches,
    ReleaseCheck,
    MinimumSize,
    WindowPlacement,
    AllStepsFinished,
};

struct TMainCreateStepInfo {
    TMainCreateStep Step;
    const char* Name;
    bool Numbered;
};

// The forty steps in their order.
const std::vector<TMainCreateStepInfo>& MainCreateSteps();

// Runs every step through `run`, the numbered ones between their
// "Begin Step"/"End Step" lines, and logs the closing line. A step that
// throws ends the run with its exception, without its end line.
void RunMainCreateSteps(const std::function<void(TMainCreateStep)>& run);
