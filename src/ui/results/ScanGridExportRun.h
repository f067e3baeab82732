#pragma once

// One export of the results grid as the user or the command line runs it:
// the log lines, the grid's redrawing held back while the file is written,
// and the closing message; and the save dialog of the popup's commands.

#include "ui/results/ScanGridExport.h"

class QWidget;

struct TExportRun {
    TExportFormat Format = TExportFormat::Csv;
    std::vector<TGroupItems*> Groups;
    TExportOptions Options;
    // A scan started from the command line shows no message.
    bool CmdLineScan = false;
    // Not repainted while the file is written.
    QWidget* Grid = nullptr;
};

// "ExportCSV", "ExportHTML", "ExportXML", "ExportJSON": the names of the
// log lines.
QString ExportFunctionName(TExportFormat format);

// Writes the export. A failure, an exception included, logs "End Export
// faild!" with its code and shows Error 11288 unless CmdLineScan; the grid
// redraws again and a file that was at `path` stays as it was. Answers 0
// when the file was written, else the failure's Windows error code.
uint32_t RunExport(const TExportRun& run, const QString& path);

// Why an export was not written, in words, from the code RunExport answered.
QString ExportFailureText(uint32_t code);

// The popup command's save dialog (default extension and filter by format,
// no overwrite prompt of its own) and the program's overwrite question; the
// chosen path, or empty when the user cancels or keeps the file.
QString AskExportPath(TExportFormat format, QWidget* owner);
