#include "ui/results/ScanGridFullScreen.h"

TFullScreenStep NextFullScreenStep(const TWindowLook& look)
{
    if (!look.bMaximized)
        return TFullScreenStep::Maximize;
    if (look.bSizeable && (!look.bGroupColumnCollapsed || !look.bSidePanelReduced))
        return TFullScreenStep::HideChrome;
    if (look.bSizeable)
        return TFullScreenStep::Borderless;
    return TFullScreenStep::Restore;
}
