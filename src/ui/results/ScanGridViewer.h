#pragma once

// The grid's full-screen viewer as the grid sees it. The viewer belongs to
// the result dialogs, above the grid: the main window installs the maker
// that builds it, and the grid hands it what it reads and plays.

#include "ui/results/ScanGridModel.h"

#include <cstdint>
#include <functional>

class QWidget;
class TGridItemCommands;

// What the viewer reads of the grid and asks of the main window.
struct TViewerRequest {
    // The grid's rows and cells; the viewer only reads them.
    TScanGridModel* Model = nullptr;
    // The grid's player (P on an audio file); may be null.
    TGridItemCommands* Items = nullptr;
    // The main window's shared player.
    std::function<bool()> IsMediaPlaying;
    std::function<void()> StopMediaPlayer;
    // The main window's cbDateFormat index.
    int32_t DateFormatIndex = 0;
    // The grid: the viewer goes with it, and opens on its window's screen.
    QWidget* Owner = nullptr;
    // The cell the viewer opens on.
    TCell Cell;
};

// Builds and shows the viewer; it closes and frees itself.
using TViewerMaker = std::function<void(const TViewerRequest&)>;
void SetViewerMaker(TViewerMaker maker);
const TViewerMaker& ViewerMaker();
