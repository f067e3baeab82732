#pragma once

#include "platform/LauncherProgress.h"

#include <cstdint>
#include <memory>

// A scan's progress on the program's launcher entry. The main window makes
// one when it is created, feeds it percentages while scans run and ends it
// when it goes. The launcher knows no busy state without a value, so
// nothing shows until the first percentage. Without a session bus, or
// without the create flag, every call does nothing. Main thread.
class TTaskbarProgress {
public:
    // The launcher entry is the application's desktop file name.
    void Init(bool create);
    // Shows the percentage, kept to 0..100.
    void SetTaskbarProgress(int32_t percent);
    // Hides the progress; after it every call does nothing.
    void Done();

    bool Active() const { return m_launcher != nullptr; }

private:
    std::unique_ptr<platform::LauncherProgress> m_launcher;
};
