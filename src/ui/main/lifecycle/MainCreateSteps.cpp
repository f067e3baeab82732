#include "ui/main/lifecycle/MainCreateSteps.h"

#include "foundation/Logs.h"
#include "settings/StepLog.h"

namespace {

const QString kModule = QStringLiteral("Main");
const QString kFunction = QStringLiteral("MainCreate");

} // namespace

const std::vector<TMainCreateStepInfo>& MainCreateSteps()
{
    using S = TMainCreateStep;
    static const std::vector<TMainCreateStepInfo> steps = {
        {S::ResetFields, "ResetFields", false},
        {S::PopupMenus, "PopupMenus", false},
        {S::OverlayPanel, "OverlayPanel", false},
        {S::StartPages, "StartPages", false},
        {S::ScrollBoxesTop, "ScrollBoxesTop", false},
        {S::ControlLists, "ControlLists", false},
        {S::CommandLineWindowState, "CommandLineWindowState", false},
        {S::HintWindow, "HintWindow", false},
        {S::TaskbarProgress, "TaskbarProgress", false},
        {S::CrashFiles, "CrashFiles", false},
        {S::ThreadChoices, "ThreadChoices", false},
        {S::WindowSettings, "WindowSettings", false},
        {S::CrashReport, "CrashReport", false},
        {S::ForceSimilarityLog, "ForceSimilarityLog", false},
        {S::FileKindCards, "FileKindCards", true},
        {S::FileListRow, "FileListRow", false},
        {S::WorkingFolder, "WorkingFolder", false},
        {S::DebugGrids, "DebugGrids", false},
        {S::SensibilitySlider, "SensibilitySlider", false},
        {S::DiskList, "DiskList", true},
        {S::FolderTree, "FolderTree", true},
        {S::Clouds, "Clouds", true},
        {S::LocationView, "LocationView", true},
        {S::DefaultConfiguration, "DefaultConfiguration", false},
        {S::FontsAndThemes, "FontsAndThemes", false},
        {S::ThemeRefresh, "ThemeRefresh", false},
        {S::MediaPlayer, "MediaPlayer", false},
        {S::SliderColours, "SliderColours", false},
        {S::ScanList, "ScanList", false},
        {S::ProgressTimer, "ProgressTimer", false},
        {S::HiddenAtStart, "HiddenAtStart", false},
        {S::LooksAndTexts, "LooksAndTexts", false},
        {S::KeyPreviewAndDrops, "KeyPreviewAndDrops", false},
        {S::CommandLineStart, "CommandLineStart", false},
        {S::ConfigurationChecks, "ConfigurationChecks", false},
        {S::StartFileSwitches, "StartFileSwitches", false},
        {S::ReleaseCheck, "ReleaseCheck", false},
        {S::MinimumSize, "MinimumSize", false},
        {S::WindowPlacement, "WindowPlacement", false},
        {S::AllStepsFinished, "AllStepsFinished", false},
    };
    return steps;
}

void RunMainCreateSteps(const std::function<void(TMainCreateStep)>& run)
{
    for (const TMainCreateStepInfo& info : MainCreateSteps()) {
        if (info.Step == TMainCreateStep::AllStepsFinished) {
            run(info.Step);
            ZT_LOG_AT(kModule, kFunction, QStringLiteral("Begin/End Step (All steps finished)"), LOG_INIT);
            continue;
        }
        if (!info.Numbered) {
            run(info.Step);
            continue;
        }
        TLogStep step(kModule, __LINE__, kFunction);
        try {
            run(info.Step);
        } catch (...) {
            step.Abandon();
            throw;
        }
    }
}
