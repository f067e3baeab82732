#pragma once

// The program's own look for a main window made in this process: its
// default theme, copied from the sources as the start unpacks it, the
// pictures' container, and the creation steps that apply them (the theme and
// its fonts, the clouds' rows, the window's looks). A window made with them
// shows what a user sees; the window must be gone before the object.

#include "ui/main/lifecycle/MainCreateHooks.h"

#include <QString>

#include <memory>

class TdmContainer;

namespace endtoend {

class ProgramLookInProcess {
public:
    // The theme goes under `home`.
    explicit ProgramLookInProcess(const QString& home);
    ~ProgramLookInProcess();
    ProgramLookInProcess(const ProgramLookInProcess&) = delete;
    ProgramLookInProcess& operator=(const ProgramLookInProcess&) = delete;

    // The creation steps that apply the look, besides those given already.
    static void AddSteps(TMainCreateHooks& hooks);

private:
    std::unique_ptr<TdmContainer> m_container;
};

} // namespace endtoend
