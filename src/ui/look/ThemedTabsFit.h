#pragma once

// Keeps the captions of a page control's themed tabs whole in the width the
// control has. Where the desktop's fonts are wider than the design's, the
// tabs of a window at its designed size need more room than the bar has, and
// the bar scrolls them, cutting the captions at its ends: the captions are
// drawn smaller instead, a step at a time down to `least` of the theme's
// size, and grow back as room comes. A bar still too narrow at `least`
// scrolls as before. Main thread only.

class QTabWidget;

// Once per control; the fit lasts as long as the control.
void KeepThemedTabCaptionsWhole(QTabWidget* pages, float least);
