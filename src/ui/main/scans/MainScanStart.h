#pragma once

#include "ui/main/scans/MainStartGuard.h"

#include <QString>

#include <cstdint>

class TfMain;

// Starts following the Escape key for the scan start's guard (Escape held
// lets a start through the debounce). Once per application.
void WatchEscapeKey();

// Starting a scan from the main window: the Start button's guard, the cache
// database's check, the scan read from the configuration pages, and the
// command line's unattended start. The main window owns it from its
// construction on (TfMain::ScanStart).
class TMainScanStart {
public:
    explicit TMainScanStart(TfMain& form) : m_form(form) {}

    void StartClickGuard(int32_t threadOverride);
    // Whether the cache database is open; else logs and, unless silent, tells
    // the user why not.
    bool VerifyDbLiteReady(bool silent);
    // 0 open, 1 still opening, 2 anything else (none at all included).
    int32_t DbLiteOpenState() const;
    // Reads the configuration into a new scan and hands it to its file
    // identification window.
    void StartScan(int32_t threadOverride, bool cmdLineStart);
    // The command line's own start, once, at the end of the creation.
    void CmdLineAutoStart();
    // Ends an unattended run that cannot search: logs why, says it in one
    // line on standard error and leaves the event loop with code 1.
    void EndUnattendedRun(const QString& reason);
    // The command line's scan is being identified: should it find nothing,
    // the run ends.
    bool bCmdLineScanPending = false;
    TStartDebounce StartDebounce;

private:
    TfMain& m_form;
};
