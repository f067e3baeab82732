#pragma once

// What the selection assistant does to a results grid, without any window:
// which shown files pass the user's tests, the bounds its fields open with,
// and the small texts it composes. The dialog reads its controls into
// TSelectItemsInput and hands it here.

#include "foundation/StringtoolsWildcard.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TGroupItems;
class TScanGridModel;
struct TResultsStats;

// The fields of the five tests as the user left them.
struct TSelectItemsInput {
    bool bFileName = false;
    bool bFileNameInv = false;
    QString FileName;

    bool bFolder = false;
    bool bFolderInv = false;
    QString Folder;
    // The sub-folder box, only where it is enabled (no wildcard in Folder).
    bool bIncludeSubDirs = false;
    // "And having at least one duplicate in the folder": empty for none.
    QString HavingDuplicateInDir;
    bool bHavingDuplicateIncludeSubDirs = true;

    bool bSize = false;
    bool bSizeInv = false;
    QString SizeFrom;
    QString SizeTo;
    int32_t SizeFromUnit = 0; // 0 B, 1 KB, 2 MB, 3 GB
    int32_t SizeToUnit = 0;

    bool bDate = false;
    bool bDateInv = false;
    uint64_t DateFrom = 0; // FILETIME, as the pickers show it (UTC)
    uint64_t DateTo = 0;

    bool bDegSim = false;
    bool bDegSimInv = false;
    QString DegSimFrom;
    QString DegSimTo;
};

// The escape character of the assistant's patterns: the setting's first
// character; "\" when the setting is empty or starts with the path separator.
char16_t SelectEscapeChar(const QString& escapeSetting);

// The name field's first text: "*" and the extension of the current file's
// name (from its last dot), or "*.*" without a file.
QString InitialNamePattern(const QString& fileName);

// The two help labels: "( Supported wildcard characters: ? * [!]    Esc.: \ )",
// with " ** " among them for folders.
QString WildcardHelpText(bool folders, char16_t escape);

// "Number of duplicates selected: x/y" over the shown files.
QString NumSelectedText(const TResultsStats& stats);

// A FILETIME (100-ns units since 1601, UTC) cut to its whole minute.
uint64_t FileTimeToMinute(uint64_t fileTime);
// The pickers show file times as they are, in UTC.
QDateTime FileTimeToUtc(uint64_t fileTime);
uint64_t UtcToFileTime(const QDateTime& time);

// What one size field shows: a whole count and a unit index 0..3.
struct TSizeField {
    uint64_t Count = 0;
    int32_t Unit = 0;
};

// The fields' opening values, from every visible file of every group.
struct TOpeningBounds {
    TSizeField SizeFrom;
    TSizeField SizeTo;
    uint64_t DateFrom = 0; // whole minutes
    uint64_t DateTo = 0;
};
// The lower field holds the smallest size, rounded down in its unit; the
// upper one the largest size's count plus 1. Sizes of 1 TiB or more show in
// GB, the upper bound rounded up. Without any visible file the fields take
// neutral values that pass every file: 0 B to 9999 GB, 1970 to 2099.
TOpeningBounds OpeningBounds(const std::vector<TGroupItems*>& groups);
TSizeField LowerSizeField(uint64_t bytes);
TSizeField UpperSizeField(uint64_t bytes);

// A similarity field left holding more than 100 shows 100.
QString ClampSimilarityText(const QString& text);

// A folder picked in the folder dialog, as the folder fields take it: an
// absolute path (a network path "//server/share" included) as it is; a
// portable-device path "#..." when `isDevicePath` finds it in the disk list;
// otherwise empty.
QString ResolvePickedFolder(const QString& picked, const std::function<bool(const QString&)>& isDevicePath);

// Select and Unselect over the grid's shown groups. Each checks the fields
// of the tests that are on first: a field that holds no whole number stops
// the command before anything changes, with the message in `error`.
class TSelectItemsRules {
public:
    explicit TSelectItemsRules(char16_t escape);

    // Adds the files that pass every test that is on (the degree of
    // similarity against the group's first visible file), after clearing the
    // selection unless `addToCurrent`.
    bool Select(TScanGridModel& grid, const TSelectItemsInput& input, bool addToCurrent, QString& error);
    // Removes the files that pass the tests on among name, folder, size and
    // date; with none of them on, every file of the shown groups.
    bool Unselect(TScanGridModel& grid, const TSelectItemsInput& input, QString& error);

private:
    struct TPrepared;
    bool Prepare(const TSelectItemsInput& input, bool withSimilarity, TPrepared& prepared, QString& error);

    TPatternList m_namePatterns;
    TPatternList m_folderPatterns;
};
