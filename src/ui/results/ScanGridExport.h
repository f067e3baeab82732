#pragma once

// The exports of the results grid: the selected visible files of the shown
// groups written as CSV (UTF-16LE with a byte-order mark), HTML, XML or JSON
// (UTF-8 without one). Each document is composed piece by piece and written
// to a temporary file beside the target, which replaces the target only once
// everything is written and synced; at most one group's text is held.

#include "platform/FileFacts.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TGroupItems;
class TScanItem;

enum class TExportFormat { Csv, Html, Xml, Json };

// The three times of one file; Known false when they cannot be read.
struct TExportTimes {
    bool Known = false;
    platform::FileTime Creation = 0;
    platform::FileTime LastAccess = 0;
    platform::FileTime LastWrite = 0;
};

struct TExportOptions {
    // The date order: 0 day/month/year, 1 year/month/day, 2 month/day/year;
    // any other value gives empty date-time texts.
    int32_t DateFormat = 0;
    // The CSV separator, "\t" already turned into TAB (CsvSeparatorOf).
    QString Separator = QStringLiteral(",");
    // "Results 3": HTML and XML only.
    QString Title;
    // Reads the times of a file; the file system's when not set.
    std::function<TExportTimes(const TScanItem&)> ReadTimes;
    // Called with every text whose characters the format cannot hold.
    std::function<void(const QString&)> OnReplacedCharacters;
};

// The times of the file at the item's path, read when the export runs.
TExportTimes ReadExportTimes(const TScanItem& item);

// "25/12/2023 08:05:09" in UTC in the given date order; empty for another order.
QString ExportDateTimeText(platform::FileTime time, int32_t dateFormat);

// The separator field's text with every "\t" replaced by a TAB.
QString CsvSeparatorOf(const QString& fieldText);

// Writes the export; 0 or the Windows error code of the step that failed,
// in which case a file that was at `path` is left as it was. Exceptions
// pass through, leaving the old file as it was too.
uint32_t WriteExport(TExportFormat format, const std::vector<TGroupItems*>& groups, const QString& path,
                     const TExportOptions& options);

