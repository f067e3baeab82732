#pragma once

class TfMain;

// Every text of the main window in the current language, written from
// scratch: a second call gives the same window, and the selected items of
// the combo boxes and the check boxes' states stay as they were. Main thread
// only.
void SetMainTexts(TfMain& form);
