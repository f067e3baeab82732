#pragma once

#include <QString>

#include <functional>

class QWidget;
class TCrashFiles;

// The main window's contacts with the program's web service, whose client
// lives above the window: the program sets them before it makes the window.
// An unset one does nothing, so a window in a test asks nobody anything.
struct TMainWebService {
    // The first activation's new-version check and install statistics.
    // Main thread; the check may show the new-version window.
    std::function<void(bool forced)> CheckNewVersion;
    std::function<void(bool forced)> StatNewZtvInstall;
    // The previous run died during a scan, and its crash is counted. Main
    // thread, at the window's creation.
    std::function<void(TCrashFiles& crashFiles)> SendAppliCrashEvent;
    // A worker died on a file: its crash text. Any thread; never waits for
    // the network.
    std::function<void(const QString& crashText)> SendThreadCrashEvent;
    // The proxy dialog, modal over `parent`.
    std::function<void(QWidget* parent)> ConfigureProxy;
};

TMainWebService& MainWebService();
