#pragma once

// The end of a scan: the main window's handling of WM_ScanChangeStatus, and
// what the end-of-scan log and automation ask of the scan's results grid.

#include <QString>

#include <cstdint>

class TScan;

// A count for a column of the end-of-scan log: one blank, then the decimal
// number with its sign; the blank is dropped when the number is wider than
// `width` characters.
QString IntToTextWidth(int64_t value, int32_t width);

// The results grid of one scan as the end of the scan uses it: its counters
// for the closing log line, and the order, selection, export and file
// commands of the unattended automation. Implemented by the results grid;
// every call is made on the main thread. A command reports its own failure
// (the grid shows or logs it); the caller goes on regardless.
class TScanResultsGrid {
public:
    virtual ~TScanResultsGrid() = default;

    // Groups numbered so far, and the groups, files and bytes shown.
    virtual int64_t GroupCounter() const = 0;
    virtual int64_t ShownGroupCount() const = 0;
    virtual int64_t ShownFileCount() const = 0;
    virtual uint64_t ShownVolume() const = 0;

    // Orders the files inside every shown group.
    virtual void OrderByPathFilename(bool ascending) = 0;
    virtual void OrderByFilename(bool ascending) = 0;
    virtual void OrderByFileDate(bool ascending) = 0;
    virtual void OrderByFileSize(bool ascending) = 0;
    virtual void OrderByFileExt(bool ascending) = 0;
    virtual void OrderByQuality(bool ascending) = 0;
    virtual void OrderByDimension(bool ascending) = 0;
    virtual void OrderByBitrate(bool ascending) = 0;
    virtual void OrderByRate(bool ascending) = 0;
    virtual void OrderByDuration(bool ascending) = 0;

    // Selection over the groups shown at the moment of the call.
    virtual void SelectAll() = 0;
    virtual void UnselectAll() = 0;
    virtual void SelectInFolder(const QString& folder, bool withSubFolders) = 0;
    virtual void SelectAllExceptMaster() = 0;
    virtual void InvertSelection() = 0;
    // Some shown group has every one of its files selected.
    virtual bool IsWholeGroupSelected() const = 0;

    // Exports of the selected files of the shown groups; each answers ""
    // when its file was written, else why it was not, in words ("No such
    // file or directory").
    virtual QString ExportCSV(const QString& path) = 0;
    virtual QString ExportHTML(const QString& path) = 0;
    virtual QString ExportXML(const QString& path) = 0;
    virtual QString ExportJSON(const QString& path) = 0;

    // File jobs on the selected files.
    virtual void CopySelectedItems(const QString& folder) = 0;
    virtual void MoveSelectedItems(const QString& folder) = 0;
    virtual void DeleteSelectedItems(bool recycleBin, bool inThread) = 0;
};

// Completes what WM_ScanChangeStatus asks (`status` 2 Pausing, 4 Aborting or
// 6 Ending): the scan reaches Pause, Aboarted or Ended, and a stop or an end
// writes its closing log line with durations and counts. Main thread.
void OnChangeStatus(TScan& scan, int32_t status);
