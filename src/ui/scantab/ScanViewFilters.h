#pragma once

#include "engine/ScanViews.h"

struct TScanCriteria;

// Whether a filter button of a new page can be pressed and is shown: the
// kind buttons serve the media modes, the files and folders buttons the
// identical-files mode; the folders button waits for the scan to enable it.
struct TFilterButtonState {
    bool Enabled = false;
    bool Visible = false;
};
TFilterButtonState FilterButtonState(eScanButton button, const TScanCriteria& criteria);
