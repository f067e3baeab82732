#pragma once

// Full screen (F11) walks the main window through four looks, one per
// press: maximised; then without ribbon, group column and side panel; then
// borderless; then back to the ordinary window.

enum class TFullScreenStep {
    Maximize, // sizeable and maximised, nothing else changes
    HideChrome, // ribbon hidden, group column collapsed, side panel reduced
    Borderless, // full screen: no border, the whole screen
    Restore, // sizeable, normal, ribbon as its option says, column and panel back
};

struct TWindowLook {
    bool bMaximized = false;
    bool bSizeable = true;
    bool bGroupColumnCollapsed = false;
    bool bSidePanelReduced = false;
};

TFullScreenStep NextFullScreenStep(const TWindowLook& look);
