/*
 * Reads the configuration controls by object name into TScanStartChoices: ticks, list indexes,
 * filters with their inversion, dates and sizes. Numbers are parsed as 32-bit whole numbers. The
 * first edit that fails is kept as the error, with its name and text, while reading goes on with 0
 * in its place. The caller checks the returned error before using the choices.
 */
#include "ui/main/scans/MainScanStartParams.h"

#include "foundation/SystemTime.h"

namespace {

using TCtl = const TCriteriaControls;

// A whole number as the edits hold it: 32 bits, spaces around allowed.
std::optional<int32_t> wholeNumber(const QString& text)
{
    bool ok = false;
    // Spaces around the number are allowed, but "" or "1e3", or a value outside 32 bits, fails and
    // gives nullopt.
    const int32_t value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

class TReader {
public:
    explicit TReader(TCtl& controls) : c(controls) {}

    int64_t Number(const char* edit)
    {
        const QString text = c.Text(QLatin1String(edit));
        const std::optional<int32_t> value = wholeNumber(text);
        // Only the first failing edit is recorded, and every failing edit reads as 0.
        if (!value && !error)
            error = TStartInputError{QLatin1String(edit), text};
        return value.value_or(0);
    }
    TSizeChoice Size(const char* edit, const char* unit)
    {
        // The number comes with the unit list's index, and a bad number records the error as any
        // other.
        return TSizeChoice{Number(edit), c.Index(QLatin1String(unit))};
    }
    TFilterChoice Filter(const char* toggle, const char* inverted) const
    {
        return TFilterChoice{c.Checked(QLatin1String(toggle)), c.Checked(QLatin1String(inverted))};
    }
    SYSTEMTIME Date(const char* picker) const
    {
        // Zeroed first, so fields the conversion leaves alone stay 0.
        SYSTEMTIME st{};
        DateTimeToSystemTime(c.DateTime(QLatin1String(picker)), st);
        return st;
    }

    TCtl& c;
    std::optional<TStartInputError> error;
};

} // namespace

TStartChoicesRead ReadScanStartChoices(const TCriteriaControls& controls, bool debugMode, int32_t threadOverride,
                                       bool searchFilesMode, bool compareFilesMode)
{
    TReader r(controls);
    TCtl& c = controls;
    auto on = [&c](const char* name) { return c.Checked(QLatin1String(name)); };
    auto index = [&c](const char* name) { return c.Index(QLatin1String(name)); };
    TScanStartChoices s;
    s.bDebugMode = debugMode;
    s.ThreadOverride = threadOverride;
    s.MaxThreadsIndex = index("cbMaxThreads");
    s.CompareDurationVideo = on("cbCompareDurationVideo");
    s.CompareDurationAudio = on("cbCompareDurationAudio");
    s.SearchFilesMode = searchFilesMode;
    s.CompareFilesMode = compareFilesMode;
    s.ScanHiddenFolders = on("cbScanHiddenFolders");
    s.ScanHiddenFiles = on("cbScanHiddenFiles");
    s.ScanSystemFolders = on("cbScanSystemFolders");
    s.FollowJunctionPoints = on("cbFollowJunctionPoints");
    s.ProcessExcludedFiles = on("cbProcessExcludedFiles");
    s.ScanArchives = on("cbScanArchives");
    s.ScanArchivesUnalterable = on("cbArchivesScanArchivesUnalterable");
    s.ArchivesLikeFolder = on("cbArchivesLikeFolder");
    // A negative index is clamped to 0 before the unsigned conversion, so it reads as the first
    // entry.
    s.ItemDateType = uint32_t(std::max(0, index("cbItemDateType")));
    s.ImageMargin100Value = int32_t(r.Number("leImageMargin100Value"));
    s.ImageMargin100Mode = uint32_t(std::max(0, index("cbImageMargin100Mode")));
    s.VideoAnalysisMode = uint32_t(std::max(0, index("cmbVideoAnalysisMode")));
    s.DuplicateFoldersFastMode = on("cbDuplFoldersFastMode");
    s.FileNameFilter = r.Filter("tsFilenameWildcards", "cbFilenameWildcardsInv");
    s.FileNamePatterns = c.Text(QStringLiteral("cobFilenameWildcards"));
    s.PathFilter = r.Filter("tsPathWildcards", "cbPathWildcardsInv");
    s.PathPatterns = c.Text(QStringLiteral("mPathWildcards"));
    s.FileDateFilter = r.Filter("tsMinMaxFileDate", "cbMinMaxFileDateInv");
    s.FileDateFrom = r.Date("dtpDateTimeFrom");
    s.FileDateTo = r.Date("dtpDateTimeTo");
    s.FileSizeFilter = r.Filter("tsMinMaxFileSize", "cbMinMaxFileSizeInv");
    // The size edits are read only while the size filter is on, so bad text in them does not block
    // a start when it is off. The archive sizes are always read.
    if (s.FileSizeFilter.bOn) {
        s.FileSizeMin = r.Size("leFileSizeMin", "cbFileSizeMinUnit");
        s.FileSizeMax = r.Size("leFileSizeMax", "cbFileSizeMaxUnit");
    }
    s.ArchivesSizeMax = r.Size("leArchivesSizeMax", "cbArchivesSizeMax");
    s.ArchivesFileSizeMax = r.Size("leArchivesFileSizeMax", "cbArchivesFileSizeMax");
    // True only for the first entry; any other index, a negative one included, gives false.
    s.SimilarContentDefaultMode = index("cmbMediaSimilarContentSearchMode") == 0;
    s.RegroupEmptyMetadata = on("cbRegroupEmptyMetadata");
    s.CompareCodecByFamily = on("cbCompareCodecByFamily");
    // The choices are returned even with an error.
    return {s, r.error};
}

QString StartInputErrorText(const QString& caption, const QString& text)
{
    // Example: caption "Min size" and text "abc" give: Min size: "abc" is not a whole number. The
    // search does not start.
    return QStringLiteral("%1: \"%2\" is not a whole number. The search does not start.").arg(caption, text);
}
