/*
 * Widget-free rules for a scan's tab button: which popup items a scan's state shows, how far the
 * caption is raised for the theme's fonts, and how wide the progress fill is.
 */
#include "ui/scantab/Scan2TabRules.h"

#include "model/ScanGroup.h"

TScanTabPopupState ScanTabPopupState(int32_t status, bool endedIdle, int32_t countIdle)
{
    TScanTabPopupState state;
    state.CloseVisible = endedIdle;
    state.StopVisible = status == ssRun || status == ssPause;
    // The completed scans to close are others than this one.
    state.CloseCompletedVisible = countIdle > 1 || (countIdle == 1 && !endedIdle);
    if (status == ssRun) {
        state.PauseRestartVisible = true;
        // A running scan offers to pause, and a paused one offers to restart; any other status
        // keeps the item hidden with text 0.
        state.PauseRestartText = 11197;
    } else if (status == ssPause) {
        state.PauseRestartVisible = true;
        state.PauseRestartText = 11198;
    }
    return state;
}

int32_t ScanTabCaptionTop(const QString& tabFontName, const QString& defaultFontName, int32_t captionTop)
{
    if (tabFontName == QStringLiteral("Segoe Print"))
        return captionTop - 3;
    if (defaultFontName == QStringLiteral("Comic Sans MS") || defaultFontName == QStringLiteral("Monotype Corsiva"))
        return captionTop - 1;
    return captionTop;
}

int32_t ScanTabFillWidth(int32_t stripWidth, int32_t percent)
{
    // The width is widened to 64 bits before the multiply, and the result is truncated; e.g. a
    // 120-pixel strip at 37% gives 4440 / 100 = 44.
    return int32_t(int64_t(stripWidth) * percent / 100);
}
