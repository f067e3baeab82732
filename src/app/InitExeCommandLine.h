#pragma once

#include "engine/ScanEndAutomation.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The options of the command line that the start-up and the main window read;
// the ones that act when a scan ends go into the automation's own record
// (ScanCommandLine, engine/ScanEndAutomation.h).
struct TCmdLineParams {
    bool Uninstall = false;    // the run only cleans up
    QString Profile;           // the scan profile to load
    bool AutoStart = false;    // start the profile's scan once the cache is ready
    int32_t WindowState = 0;   // -1 minimized, 1 maximized, 0 unchanged
    // Set by the main window when Profile names no profile.
    int32_t bProfileNotFound = 0;
    // Why Profile could not be read as written (its opening quote never
    // closed), as a sentence for standard error; "" when it could.
    QString Unreadable;

    // A run nobody watches: a profile started on its own.
    bool Unattended() const { return !Profile.isEmpty() && AutoStart; }
};

// The process's record, filled once at start. Main thread.
TCmdLineParams& CmdLineParams();

// Reads the arguments (without the program's own path) into both records.
// Each argument is matched on its own, the option's name at its start and
// with case: "Name=yes" for a flag (any character but a letter or digit may
// follow "yes"), Name="value" or Name=value for a text (one or more
// characters, up to the closing double quote when it opens with one),
// Sort=word, SelectCol=all or all-1, WindowState=minimized or maximized. The
// first argument that gives an option wins; anything else is ignored.
void ParseCommandLine(const QStringList& arguments, TCmdLineParams& params, TScanCommandLine& automation);
// The same into the process's records.
void ParseCommandLine(const QStringList& arguments);
