#pragma once

#include <memory>

class QWidget;
class TMainOwned;

// The hint window the scan pages show their longer hints in: made at its
// step of the main window's creation, it is fHint until the main window
// frees it.
std::unique_ptr<TMainOwned> MakeMainHint(QWidget& mainWindow);
