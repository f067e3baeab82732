#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class ZipRunObserver;

// How a run keeps the tool's console output (standard output and error
// together). Both capturing modes keep it in memory.
enum ZipCaptureMode : int32_t {
    kZipCapturePipe = 0,
    kZipCaptureFile = 1,
    kZipCaptureNone = 2,
};

// Result codes of the archive operations, besides the tool's own exit codes.
constexpr int32_t kZipOk = 0;
constexpr int32_t kZipRetry = 2;      // the tool's "fatal error", worth another try
constexpr int32_t kZipLowSpace = 8;   // refused: the cache folder's disk is nearly full
constexpr int32_t kZipFailed = 257;   // not started, no listing, or no file extracted
constexpr int32_t kZipBroken = -1;    // the tool crashed, or was killed because the work stopped
constexpr int32_t kZipEncrypted = 258; // the entry needs a password, which is never given
constexpr int32_t kZipDamaged = 259;   // the tool found the entry's data damaged

struct ZipToolRun {
    int32_t result = kZipFailed;
    QString output;      // what the tool wrote, read as UTF-8 (bytes that are not kept as escapes)
    QString commandLine; // as the log shows it
};

// Runs the tool once, its arguments passed one by one (no shell) under the
// C.UTF-8 locale with an empty standard input, waiting in slices so that the
// observer can stop it. A result other than 0 is logged with the command line
// and told to the observer.
ZipToolRun RunZipTool(const QString& toolPath, const QStringList& arguments, int32_t mode,
                      const QString& archivePath, ZipRunObserver* observer);

// The command line as the log shows it: the tool and its arguments, a
// password masked as "-p***", the names after "--" in quotation marks.
QString ZipCommandLineText(const QString& toolPath, const QStringList& arguments);

// The observer's stop request; false without an observer.
bool ZipStopRequested(ZipRunObserver* observer);
