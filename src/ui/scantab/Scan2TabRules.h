#pragma once

#include <QString>

#include <cstdint>

// The window-free rules of a scan's tab button.

// What the button's popup offers, for a scan in `status` (the scan's
// ssXxx), `endedIdle` when it stopped or ended and its grid runs no job,
// and `countIdle` open scans in that state.
struct TScanTabPopupState {
    bool CloseVisible = false;
    bool StopVisible = false;
    bool CloseCompletedVisible = false;
    bool PauseRestartVisible = false;
    // 11197 "Pause the search" or 11198 "Restart the search"; 0 when hidden.
    int32_t PauseRestartText = 0;
};
TScanTabPopupState ScanTabPopupState(int32_t status, bool endedIdle, int32_t countIdle);

// The caption's top in a theme: higher for the theme fonts that draw tall.
// Font names are compared whole and case-sensitive, as the theme writes them.
int32_t ScanTabCaptionTop(const QString& tabFontName, const QString& defaultFontName, int32_t captionTop);

// The width of the progress fill in a strip `stripWidth` wide.
int32_t ScanTabFillWidth(int32_t stripWidth, int32_t percent);
