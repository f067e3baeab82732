/*
 * Turns the choices read from the configuration tabs into the ScanParams of one scan, and writes
 * those parameters out as readable text. BuildScanParams copies most choices field by field. It
 * encodes each filter's switch and negation box through FilterMode, converts the date pickers'
 * local times to UTC FILETIME values through LocalPickerTimeToUtc, and converts typed sizes to
 * bytes through SizeInBytes. A filter that is off still receives bounds, taken from the
 * kFilter…Off constants. ScanParams2Text then writes one labelled, CR LF-terminated line per
 * value, with a short form that keeps only the scan's number, its modes and its thread limit.
 */
#include "engine/ScanParams.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "settings/SettingsLimits.h"
#include "settings/SettingsSwitches.h"
#include "sysinfo/SysinfoProcessorCounts.h"

#include <algorithm>

namespace {

constexpr uint64_t kFileTimeUnitsPerMinute = 60 * kFileTimeUnitsPerSecond;
// The largest index SizeInBytes accepts; any higher unit index is clamped down to it, and a
// negative one up to 0.
constexpr int32_t kLargestUnitIndex = 3; // "GB"

const QString kEndOfLine = QStringLiteral("\r\n");

// The first rule that applies wins: debug mode always runs one worker, then a positive caller
// override, and only then the limit picked in the combo box combined with the logical processor
// count.
int32_t numMaxThread(const TScanStartChoices& choices)
{
    if (choices.bDebugMode)
        return 1;
    if (choices.ThreadOverride > 0)
        return choices.ThreadOverride;
    return ScanThreadLimit(choices.MaxThreadsIndex, GetLogicalProcessorCount());
}

// `which` names the bound ("From" or "To") in the logged detail, together with the picker's date
// and time, so a rejected filter can be traced to its picker; the exception stops BuildScanParams
// and the scan does not start.
uint64_t dateBound(const SYSTEMTIME& local, const char* which)
{
    if (const std::optional<uint64_t> utc = LocalPickerTimeToUtc(local))
        return *utc;
    throw ExceptionEx(QStringLiteral("Scan"), __LINE__, QStringLiteral("BuildScanParams"),
                      QStringLiteral("Invalid date filter!"), LOG_ERROR,
                      QString::fromLatin1(which) + QStringLiteral("=%1-%2-%3 %4:%5")
                                                       .arg(local.wYear)
                                                       .arg(local.wMonth)
                                                       .arg(local.wDay)
                                                       .arg(local.wHour)
                                                       .arg(local.wMinute),
                      -1);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The stored value itself, UTC, so that the log shows what files are
// compared with.
QString dateText(uint64_t fileTime, TDateSeparators separators)
{
    SYSTEMTIME st;
    // If the stored value cannot be turned into a calendar time, the raw number is written
    // instead, so the line is never empty.
    if (!FileTimeToSystemTime(fileTime, st))
        return QString::number(fileTime);
    // The pattern is fixed and only the separators vary, so every log shows the same field order
    // whatever the locale.
    return FormatDatePattern(QStringLiteral("yyyy/mm/dd hh:nn"), st, separators);
}

// CR LF is replaced first, so a Windows line break becomes one " | " rather than two; the lone LF
// and CR passes then catch any other line endings.
QString oneLine(QString lines)
{
    lines.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    lines.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    lines.replace(QLatin1Char('\r'), QStringLiteral(" | "));
    return lines;
}

void line(QString& text, const char* label, const QString& value)
{
    text += QLatin1String(label);
    text += value;
    text += kEndOfLine;
}

} // namespace

// Example: on and inverted gives -1, on alone gives 1, and off gives 0 whatever the negation box
// shows.
int8_t FilterMode(TFilterChoice choice)
{
    if (!choice.bOn)
        return 0;
    return choice.bInverted ? -1 : 1;
}

std::optional<uint64_t> LocalPickerTimeToUtc(const SYSTEMTIME& local)
{
    FILETIME wallClock = 0;
    if (!SystemTimeToFileTime(local, wallClock))
        return std::nullopt;
    // Cuts off seconds and smaller units before the UTC conversion, e.g. a wall-clock 12:34:56.7
    // becomes 12:34:00, matching the minute precision of the comparisons.
    wallClock -= wallClock % kFileTimeUnitsPerMinute;
    FILETIME utc = 0;
    if (!LocalFileTimeToFileTime(wallClock, utc))
        return std::nullopt;
    return utc;
}

uint64_t SizeInBytes(TSizeChoice size)
{
    if (size.Number <= 0)
        return 0;
    // Each unit step is a factor of 1024, i.e. 10 bits: KB shifts by 10, MB by 20, GB by 30.
    // Example: 5 MB is 5 << 20 = 5242880 bytes.
    const int shift = 10 * std::clamp(size.UnitIndex, 0, kLargestUnitIndex);
    const uint64_t number = uint64_t(size.Number);
    // Shifting back the maximum gives the largest number that still fits; e.g. in GB anything
    // above 2^34 - 1 saturates to the 64-bit maximum instead of losing its high bits.
    if (number > (std::numeric_limits<uint64_t>::max() >> shift))
        return std::numeric_limits<uint64_t>::max();
    return number << shift;
}

ScanParams BuildScanParams(const TScanStartChoices& choices, int32_t searchId)
{
    ScanParams p;
    p.SearchId = searchId;
    p.NumMaxThread = numMaxThread(choices);
    p.CompareDurationVideo = choices.CompareDurationVideo;
    p.CompareDurationAudio = choices.CompareDurationAudio;
    p.SearchFilesMode = choices.SearchFilesMode;
    p.CompareFilesMode = choices.CompareFilesMode;
    // Entry into hidden folders is decided by ScanEntersHiddenFolders from the choice, not copied
    // as is like the other switches.
    p.ScanHiddenFolders = ScanEntersHiddenFolders(choices.ScanHiddenFolders);
    p.ScanHiddenFiles = choices.ScanHiddenFiles;
    p.ScanSystemFolders = choices.ScanSystemFolders;
    p.FollowJunctionPoints = choices.FollowJunctionPoints;
    p.ProcessExcludedFiles = choices.ProcessExcludedFiles;
    p.ScanArchives = choices.ScanArchives;
    p.ScanArchivesUnalterable = choices.ScanArchivesUnalterable;
    p.ArchivesLikeFolder = choices.ArchivesLikeFolder;
    p.ItemDateType = choices.ItemDateType;
    p.ImageMargin100Value = choices.ImageMargin100Value;
    p.ImageMargin100Mode = choices.ImageMargin100Mode;
    p.VideoAnalysisMode = choices.VideoAnalysisMode;
    p.DuplicateFoldersFastMode = choices.DuplicateFoldersFastMode;

    p.FilterFileNameMode = FilterMode(choices.FileNameFilter);
    p.FilterFileName = choices.FileNamePatterns;
    p.FilterPathMode = FilterMode(choices.PathFilter);
    p.FilterPath = choices.PathPatterns;

    // File times are UTC; the pickers show the user's local time.
    p.FilterFileDateMode = FilterMode(choices.FileDateFilter);
    // Both bounds are converted only while the filter is on, so an invalid picker date throws only
    // when it would actually filter.
    if (choices.FileDateFilter.bOn) {
        p.FilterFileDateMin = dateBound(choices.FileDateFrom, "From");
        p.FilterFileDateMax = dateBound(choices.FileDateTo, "To");
    } else {
        // With the filter off, the bounds are the widest span the header defines; the mode 0
        // written above is what readers test first.
        p.FilterFileDateMin = 0;
        p.FilterFileDateMax = kFilterFileDateMaxOff;
    }

    p.FilterFileSizeMode = FilterMode(choices.FileSizeFilter);
    if (choices.FileSizeFilter.bOn) {
        p.FilterFileSizeMin = SizeInBytes(choices.FileSizeMin);
        p.FilterFileSizeMax = SizeInBytes(choices.FileSizeMax);
    } else {
        p.FilterFileSizeMin = 0;
        p.FilterFileSizeMax = kFilterFileSizeMaxOff;
    }

    // The size window for files on portable devices comes from the current settings, not from the
    // scan's choices.
    const TSizeWindow portable = PortableFileSizeWindow();
    p.FilterFileSizeSlowMin = portable.Min;
    p.FilterFileSizeSlowMax = portable.Max;
    // The archive limits are converted even when archive scanning is off, so these fields are
    // always in bytes.
    p.ArchivesSizeMax = SizeInBytes(choices.ArchivesSizeMax);
    p.ArchivesFileSizeMax = SizeInBytes(choices.ArchivesFileSizeMax);
    p.SimilarContentDefaultMode = choices.SimilarContentDefaultMode;
    p.RegroupEmptyMetadata = choices.RegroupEmptyMetadata;
    p.CompareCodecByFamily = choices.CompareCodecByFamily;
    return p;
}

// Builds the text line by line with `line`, which appends the label, the value and CR LF; blank
// lines separate the groups.
QString ScanParams2Text(const ScanParams& p, bool bShort, TDateSeparators separators)
{
    QString text;
    line(text, "Search Id:", QString::number(p.SearchId));
    line(text, "SearchFilesMode:", boolText(p.SearchFilesMode));
    line(text, "CompareFilesMode:", boolText(p.CompareFilesMode));
    line(text, "DuplicateFoldersFastMode:", boolText(p.DuplicateFoldersFastMode));
    text += kEndOfLine;
    // The long form adds the filters, each preceded by its mode in brackets (e.g. "[-1] "),
    // followed by the folder, file and archive switches.
    if (!bShort) {
        const auto mode = [](int8_t m) { return QLatin1Char('[') + QString::number(m) + QStringLiteral("] "); };
        line(text, "Filter FileName:", mode(p.FilterFileNameMode) + p.FilterFileName);
        // Path patterns are stored one per line, so they are flattened to keep the whole filter on
        // one log line.
        line(text, "Filter Path:", mode(p.FilterPathMode) + oneLine(p.FilterPath));
        line(text, "Filter FileDate:",
             mode(p.FilterFileDateMode) + dateText(p.FilterFileDateMin, separators) + QStringLiteral(" < Date < ")
                 + dateText(p.FilterFileDateMax, separators));
        line(text, "Filter FileSize:",
             mode(p.FilterFileSizeMode) + QString::number(p.FilterFileSizeMin) + QStringLiteral(" < Size < ")
                 + QString::number(p.FilterFileSizeMax));
        line(text, "Filter FileSizeSlow:",
             QString::number(p.FilterFileSizeSlowMin) + QStringLiteral(" < Size < ")
                 + QString::number(p.FilterFileSizeSlowMax));
        line(text, "Filter FileSizeZip:",
             QString::number(p.ArchivesSizeMax) + QLatin1Char(' ') + QString::number(p.ArchivesFileSizeMax));
        text += kEndOfLine;
        line(text, "ScanHiddenFolders:", boolText(p.ScanHiddenFolders));
        line(text, "ScanHiddenFiles:", boolText(p.ScanHiddenFiles));
        line(text, "ScanSystemFolders:", boolText(p.ScanSystemFolders));
        line(text, "FollowJunctionPoints:", boolText(p.FollowJunctionPoints));
        line(text, "ProcessExcludedFiles:", boolText(p.ProcessExcludedFiles));
        line(text, "ScanArchives:", boolText(p.ScanArchives));
        line(text, "ScanArchivesUnalterable:", boolText(p.ScanArchivesUnalterable));
        // The archive limits are repeated in bytes only when archives are scanned.
        if (p.ScanArchives) {
            line(text, "ArchivesSizeMax:", QString::number(p.ArchivesSizeMax) + QStringLiteral(" bytes"));
            line(text, "ArchivesFileSizeMax:", QString::number(p.ArchivesFileSizeMax) + QStringLiteral(" bytes"));
        }
    }
    // The thread limit closes both forms.
    line(text, "NumMaxThread:", QString::number(p.NumMaxThread));
    return text;
}
