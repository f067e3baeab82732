#pragma once

// The unattended end of a scan: with a profile given on the command line, the
// first scan that ends is ordered, filtered, selected and exported as the
// command line asks, and the program may close after it.

#include <QString>

#include <cstdint>

class TScan;

// SelectCol values: every file, and every file but each group's first.
constexpr int32_t kSelectColAll = 2147483647;
constexpr int32_t kSelectColAllButFirst = -1;

// The command-line values read at the end of a scan. The start-up sets them
// once, before any scan runs; texts are empty and flags false when their
// option is absent.
struct TScanCommandLine {
    QString Profile;
    bool SearchDuplFolders = false;
    bool HideFilesAll = false;
    QString Sort;
    bool SortDesc = false;
    QString Export0;
    QString Export1;
    QString Export2;
    QString SelectDir;
    int32_t SelectCol = 0;
    bool SelectInv = false;
    bool RecycleBin = false;
    bool AutoClose = false;
    // No option sets these: the copy, move and delete steps stay idle.
    QString CopyFolder;
    QString MoveFolder;
    bool DeleteSelected = false;
    // An option the parse could not take as written (its value's opening
    // quote never closed), as a sentence for standard error; "" when none.
    QString Unreadable;
};

// Why an unattended run of these values cannot do what it was asked, as a
// sentence for standard error: an option that could not be read, an export
// whose extension names no format. "" when nothing stands in the way.
QString CommandLineProblem(const TScanCommandLine& commandLine);

// The process's values. Main thread.
TScanCommandLine& ScanCommandLine();

// The automation has run in this process; it runs once per program run.
// Main thread.
extern bool AutomationDone;

// The line an unattended run ends with when some of its exports were not
// written, for standard error: each such export's path and why, in the
// order they were tried. "" when all were written. Main thread.
QString AutomationExportFailures();

// Called when a scan reaches Ended without a pending close. Does nothing
// without a profile or once done; an identical-files scan asked for the
// duplicate-folders search first starts that search and runs the rest when
// the scan ends again.
void RunEndOfScanAutomation(TScan& scan);

// Writes the export whose format the path's extension names (.csv, .html,
// .xml, .json, any case); any other extension writes nothing and counts as
// not written. Answers "" when the file was written, else why it was not,
// in words.
QString ExportByExtension(TScan& scan, const QString& path);
