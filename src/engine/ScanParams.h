#pragma once

#include "foundation/LibGenDateSeparators.h"
#include "foundation/SystemTime.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <optional>

// The upper bounds a scan carries while its date or size filter is off.
constexpr uint64_t kFilterFileDateMaxOff = 2650466880000000000ULL; // 9999-12-31 00:00
constexpr uint64_t kFilterFileSizeMaxOff = uint64_t(std::numeric_limits<int64_t>::max());

// The search parameters of one scan that are not comparison criteria. Filled
// once at the scan start; from then on only read, from any thread, without a
// lock.
//
// The three filter modes share one encoding: 0 off, 1 keep only the files
// that match or lie within the bounds, -1 reject those. Bounds are inclusive
// and written also while their filter is off; readers test the mode first.
struct ScanParams {
    int32_t SearchId = 0;
    int32_t NumMaxThread = 0; // worker threads per pool; 0: the processor count
    bool CompareDurationVideo = false;
    bool CompareDurationAudio = false;
    bool SearchFilesMode = false;  // the "Search for files" list too
    bool CompareFilesMode = false; // only the "Compare files" list
    bool ScanHiddenFolders = false;
    bool ScanHiddenFiles = false;
    bool ScanSystemFolders = false;
    bool FollowJunctionPoints = false;
    bool ProcessExcludedFiles = false;
    bool ScanArchives = false;
    bool ScanArchivesUnalterable = false;
    bool ArchivesLikeFolder = false;
    uint32_t ItemDateType = 0; // 0 creation, 1 last access, 2 last write
    int32_t ImageMargin100Value = 0;
    uint32_t ImageMargin100Mode = 0; // 0 "%", 1 "% Min(W, H)", 2 "% Max(W, H)"
    uint32_t VideoAnalysisMode = 0;  // 0 "Default", 1 "Thorough (Slow)"
    bool DuplicateFoldersFastMode = false;
    int8_t FilterFileNameMode = 0;
    QString FilterFileName; // patterns separated by "|"
    int8_t FilterPathMode = 0;
    QString FilterPath;     // one pattern per line
    int8_t FilterFileDateMode = 0;
    uint64_t FilterFileDateMin = 0; // FILETIME, UTC
    uint64_t FilterFileDateMax = kFilterFileDateMaxOff;
    int8_t FilterFileSizeMode = 0;
    uint64_t FilterFileSizeMin = 0;
    uint64_t FilterFileSizeMax = kFilterFileSizeMaxOff;
    int64_t FilterFileSizeSlowMin = 0; // files on portable devices
    int64_t FilterFileSizeSlowMax = std::numeric_limits<int64_t>::max();
    uint64_t ArchivesSizeMax = 0;     // larger archives are not listed
    uint64_t ArchivesFileSizeMax = 0; // entries of this size or more are skipped
    bool SimilarContentDefaultMode = false;
    bool RegroupEmptyMetadata = false;
    bool CompareCodecByFamily = false;
    // JPEG and TIFF pictures are fingerprinted from their embedded EXIF
    // preview when one is usable. No control sets it.
    bool bHashExifPreview = false;
};

// One filter of the configuration tabs: its switch and its negation box.
struct TFilterChoice {
    bool bOn = false;
    bool bInverted = false;
};

// A size as typed: a number and the index of its unit ("B", "KB", "MB", "GB").
struct TSizeChoice {
    int64_t Number = 0;
    int32_t UnitIndex = 0;
};

// What the main window's configuration tabs show when the user starts a
// scan, read from its controls, with the program's own state that bears on
// the parameters.
struct TScanStartChoices {
    bool bDebugMode = false;
    int32_t ThreadOverride = 0;  // from the caller: 0 none (the F3 key passes 1)
    int32_t MaxThreadsIndex = 0; // cbMaxThreads; 0 "No limit"
    bool CompareDurationVideo = false;
    bool CompareDurationAudio = false;
    bool SearchFilesMode = false;  // entry checked and its list not empty
    bool CompareFilesMode = false; // likewise
    bool ScanHiddenFolders = false;
    bool ScanHiddenFiles = false;
    bool ScanSystemFolders = false;
    bool FollowJunctionPoints = false;
    bool ProcessExcludedFiles = false;
    bool ScanArchives = false;
    bool ScanArchivesUnalterable = false;
    bool ArchivesLikeFolder = false;
    uint32_t ItemDateType = 0;
    int32_t ImageMargin100Value = 0;
    uint32_t ImageMargin100Mode = 0;
    uint32_t VideoAnalysisMode = 0;
    bool DuplicateFoldersFastMode = false;
    TFilterChoice FileNameFilter;
    QString FileNamePatterns;
    TFilterChoice PathFilter;
    QString PathPatterns;
    TFilterChoice FileDateFilter;
    SYSTEMTIME FileDateFrom; // local wall-clock time, as the pickers show it
    SYSTEMTIME FileDateTo;
    TFilterChoice FileSizeFilter;
    TSizeChoice FileSizeMin;
    TSizeChoice FileSizeMax;
    TSizeChoice ArchivesSizeMax;
    TSizeChoice ArchivesFileSizeMax;
    bool SimilarContentDefaultMode = false; // the search-mode list on "Default"
    bool RegroupEmptyMetadata = false;
    bool CompareCodecByFamily = false;
};

// The parameters of the scan numbered `searchId`, with the settings as they
// are now (SkipHiddenDir, FileSizeSlowMin, FileSizeSlowMax). A date bound
// that is no time of the calendar, while the date filter is on, raises
// ExceptionEx: the scan must not start with a filter other than the one shown.
ScanParams BuildScanParams(const TScanStartChoices& choices, int32_t searchId);

// The filter mode of a switch and its negation box.
int8_t FilterMode(TFilterChoice choice);

// The FILETIME (UTC) of a date picker's local wall-clock time, cut to the
// whole minute the picker shows (file dates are compared to the minute);
// nullopt for a time the calendar does not hold.
std::optional<uint64_t> LocalPickerTimeToUtc(const SYSTEMTIME& local);

// number x 1024^unit in bytes: a negative number counts as 0, a unit index
// outside 0..3 as the nearest one, and a result past 64 bits as the largest.
uint64_t SizeInBytes(TSizeChoice size);

// The readable form of the parameters, every line ending in CR LF. The
// short form keeps the scan's number, its modes and its thread limit. Dates
// are the stored UTC values, written with the user's separators.
QString ScanParams2Text(const ScanParams& params, bool bShort,
                        TDateSeparators separators = UserDateSeparators());
