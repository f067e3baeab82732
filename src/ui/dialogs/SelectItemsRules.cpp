/*
 * Runs the selection assistant's five tests over a results grid, and gives the dialog its opening
 * field values, help texts and date conversions. Select and Unselect each call Prepare first.
 * Prepare reads the size and similarity range fields into numbers and loads the name and folder
 * pattern lists kept in the rules object. Only when every range field that is on parses does
 * either command touch the grid. Each then walks the files ForEachCandidate hands out and applies
 * PassesFirstFour, and Select adds the similarity test against each group's first visible file.
 */
#include "ui/dialogs/SelectItemsRules.h"

#include "foundation/LibGenPaths.h"
#include "foundation/LibGenSizes.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemSimilarity.h"
#include "settings/Lang.h"
#include "ui/results/ScanGridModel.h"

#include <QTimeZone>

#include <limits>

namespace {

// One minute in 100-ns FILETIME ticks: 60 s × 10,000,000 ticks per second.
constexpr uint64_t kTicksPerMinute = 600000000ULL;
// 1601-01-01 to 1970-01-01 in FILETIME units.
constexpr uint64_t kUnixEpochTicks = 116444736000000000ULL;
// Used when a size splits past unit index 3 and has to be shown as a count of GB.
constexpr uint64_t kGiB = 1ULL << 30;
// The size fields hold four digits.
constexpr uint64_t kLargestFieldCount = 9999;

// The files the commands look at: visible, still in place, in shown groups.
template <class Fn>
void ForEachCandidate(const TScanGridModel& grid, Fn&& fn)
{
    // Hidden groups are skipped whole, so their files are neither selected nor unselected.
    for (TGroupItems* group : grid.Groups()) {
        if (group->IsHidden())
            continue;
        // The reference is the group's first visible file, whatever its state, so later files are
        // compared against it even when it is itself skipped below.
        const TScanItem* reference = nullptr;
        for (TScanItem* item : group->Items()) {
            if (!item->GroupState || IsItemHidden(*item->GroupState))
                continue;
            // The first visible file gets a null reference, because it has nothing to be compared
            // with.
            const bool first = reference == nullptr;
            if (first)
                reference = item;
            // Files whose State is 2 or more are left out of the commands, after they have had
            // their chance to become the reference.
            if (item->GroupState->State >= 2)
                continue;
            fn(item, first ? nullptr : reference);
        }
    }
}

// A field of digits as a whole number; false for anything else, empty
// included.
bool ReadCount(const QString& text, uint64_t& value)
{
    // Spaces around the digits are allowed, but a sign or a decimal point fails: " 42 " reads 42,
    // while "4.2" and "-1" are refused.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const QChar c : trimmed)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    // A run of digits can still overflow 64 bits; toULongLong then reports failure through ok, so
    // a 25-digit field is refused rather than wrapped.
    value = trimmed.toULongLong(&ok);
    return ok;
}

QString NotANumber(const QString& caption, const QString& text)
{
    return QStringLiteral("%1 \"%2\" is not a whole number. The selection is left as it was.")
        .arg(caption, text);
}

// The two fields of a test's range, named by the test's caption (text
// `captionId`) and "Min." or "Max." when one holds no whole number.
bool ReadBounds(int32_t captionId, const QString& fromText, const QString& toText, uint64_t& from, uint64_t& to,
                QString& error)
{
    // Only the first failing field is reported, and when From fails To is not read. Success is
    // judged by `error` being empty, so callers must clear it first.
    const QString caption = GetLangText(captionId) + u' ';
    if (!ReadCount(fromText, from))
        error = NotANumber(caption + GetLangText(12200), fromText);
    else if (!ReadCount(toText, to))
        error = NotANumber(caption + GetLangText(12202), toText);
    return error.isEmpty();
}

uint64_t SizeBound(uint64_t count, int32_t unit)
{
    // The unit picks a power of 1024, clamped to 0..3, and the product is computed in double so it
    // cannot wrap: count 5 with unit 2 gives 5 × 1048576 = 5242880 bytes.
    const double bytes = double(count) * double(uint64_t(1) << (10 * std::clamp(unit, 0, 3)));
    // Products at or beyond the uint64 range saturate to its maximum instead of overflowing the
    // conversion.
    return bytes >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max() : uint64_t(bytes);
}

} // namespace

// Any other first character, even a letter, becomes the escape.
char16_t SelectEscapeChar(const QString& escapeSetting)
{
    if (escapeSetting.isEmpty() || escapeSetting.front() == u'/')
        return kWildcardEscape;
    return escapeSetting.front().unicode();
}

QString InitialNamePattern(const QString& fileName)
{
    if (fileName.isEmpty())
        return QStringLiteral("*.*");
    // A dot counts only after the last '/': "a/photo.jpg" gives "*.jpg", "dir.d/name" gives "*",
    // and "name." gives "*.".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype separator = fileName.lastIndexOf(u'/');
    return QStringLiteral("*") + (dot > separator ? fileName.mid(dot) : QString());
}

QString WildcardHelpText(bool folders, char16_t escape)
{
    return QStringLiteral("( ") + GetLangText(18650)
         + (folders ? QStringLiteral(" ? * ** [!]    ") : QStringLiteral(" ? * [!]    ")) + GetLangText(18654)
         + QStringLiteral(": ") + QChar(escape) + QStringLiteral(" )");
}

QString NumSelectedText(const TResultsStats& stats)
{
    return GetLangText(18640) + u' ' + QString::number(stats.NumSelected) + u'/' + QString::number(stats.NumItems);
}

uint64_t FileTimeToMinute(uint64_t fileTime)
{
    // Subtracting the remainder truncates down to the minute, so two times within the same minute
    // compare equal in the date test.
    return fileTime - fileTime % kTicksPerMinute;
}

QDateTime FileTimeToUtc(uint64_t fileTime)
{
    // Shifts the epoch and divides the ticks by 10,000 to get Unix milliseconds, so
    // sub-millisecond ticks are dropped and times before 1970 give negative milliseconds.
    const int64_t ms = (int64_t(fileTime) - int64_t(kUnixEpochTicks)) / 10000;
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

uint64_t UtcToFileTime(const QDateTime& time)
{
    // Times before 1601 would give negative ticks, so they clamp to 0.
    const int64_t ticks = time.toMSecsSinceEpoch() * 10000 + int64_t(kUnixEpochTicks);
    return ticks < 0 ? 0 : uint64_t(ticks);
}

TSizeField LowerSizeField(uint64_t bytes)
{
    int32_t value = 0;
    int32_t index = 0;
    SplitByteSizeUnit(int64_t(bytes), value, index);
    // An index above 3 is folded back into GB by whole division, which rounds down.
    if (index > 3)
        return {bytes / kGiB, 3};
    return {uint64_t(value), index};
}

TSizeField UpperSizeField(uint64_t bytes)
{
    int32_t value = 0;
    int32_t index = 0;
    SplitByteSizeUnit(int64_t(bytes), value, index);
    if (index > 3)
        return {(bytes + kGiB - 1) / kGiB, 3};
    // Adds one to the split's count in the same unit: a split of 7 MB gives 8 MB, which SizeBound
    // later reads back as 8388608 bytes.
    return {uint64_t(value) + 1, index};
}

TOpeningBounds OpeningBounds(const std::vector<TGroupItems*>& groups)
{
    // The minimums start at the largest value and the maximums at 0, so the first visible file
    // sets both. `any` separates the empty case, where these start values are not bounds.
    uint64_t minSize = std::numeric_limits<uint64_t>::max();
    uint64_t maxSize = 0;
    uint64_t minDate = std::numeric_limits<uint64_t>::max();
    uint64_t maxDate = 0;
    bool any = false;
    // Unlike ForEachCandidate, this also covers hidden groups and files with State 2 or more; only
    // files without a GroupState or with a hidden one are left out.
    for (const TGroupItems* group : groups) {
        for (const TScanItem* item : group->Items()) {
            if (!item->GroupState || IsItemHidden(*item->GroupState))
                continue;
            any = true;
            minSize = std::min(minSize, item->Size);
            maxSize = std::max(maxSize, item->Size);
            minDate = std::min(minDate, item->FileDate);
            maxDate = std::max(maxDate, item->FileDate);
        }
    }
    TOpeningBounds bounds;
    if (!any) {
        bounds.SizeFrom = {0, 0};
        bounds.SizeTo = {kLargestFieldCount, 3};
        // The empty case opens the date range at the Unix epoch and closes it at the last minute
        // of 2099, both in FILETIME ticks.
        bounds.DateFrom = kUnixEpochTicks;
        bounds.DateTo = UtcToFileTime(QDateTime(QDate(2099, 12, 31), QTime(23, 59), QTimeZone::utc()));
        return bounds;
    }
    bounds.SizeFrom = LowerSizeField(minSize);
    bounds.SizeTo = UpperSizeField(maxSize);
    // Both date bounds are cut to whole minutes, like each file's date in PassesFirstFour, so the
    // newest file's minute stays inside the range.
    bounds.DateFrom = FileTimeToMinute(minDate);
    bounds.DateTo = FileTimeToMinute(maxDate);
    return bounds;
}

QString ClampSimilarityText(const QString& text)
{
    uint64_t value = 0;
    // Only a field that parses as a whole number above 100 is replaced; blank or non-numeric text
    // comes back unchanged, and Prepare refuses it later.
    return ReadCount(text, value) && value > 100 ? QStringLiteral("100") : text;
}

QString ResolvePickedFolder(const QString& picked, const std::function<bool(const QString&)>& isDevicePath)
{
    // A leading '/' covers both absolute paths and network paths that begin with "//".
    if (picked.startsWith(u'/'))
        return picked;
    // A '#' path is kept only when a checker is given and accepts it; with a null `isDevicePath`
    // every such path comes back empty.
    if (picked.startsWith(u'#') && isDevicePath && isDevicePath(picked))
        return picked;
    return QString();
}

// What Prepare derives from the input for one pass. The defaults stand when the size or similarity
// test is off.
struct TSelectItemsRules::TPrepared {
    uint64_t SizeFrom = 0;
    uint64_t SizeTo = 0;
    int32_t DegSimFrom = 0;
    int32_t DegSimTo = 100;
    bool bFolderWildcards = false;
    QString PlainFolder;
    bool bAnyOfFirstFour = false;
};

TSelectItemsRules::TSelectItemsRules(char16_t escape)
    : m_namePatterns(escape)
    , m_folderPatterns(escape)
{
}

bool TSelectItemsRules::Prepare(const TSelectItemsInput& input, bool withSimilarity, TPrepared& prepared,
                                QString& error)
{
    // Cleared first, because ReadBounds reports success by `error` staying empty.
    error.clear();
    uint64_t from = 0;
    uint64_t to = 0;
    if (input.bSize) {
        if (!ReadBounds(18630, input.SizeFrom, input.SizeTo, from, to, error))
            return false;
        // Each bound uses its own unit, so From 1 KB and To 2 MB read as 1024..2097152 bytes.
        prepared.SizeFrom = SizeBound(from, input.SizeFromUnit);
        prepared.SizeTo = SizeBound(to, input.SizeToUnit);
    }
    // Unselect passes false, so its similarity fields are never read and cannot stop it.
    if (withSimilarity && input.bDegSim) {
        if (!ReadBounds(18637, input.DegSimFrom, input.DegSimTo, from, to, error))
            return false;
        // Beyond 100 no file differs: the fields hold three digits at most.
        prepared.DegSimFrom = int32_t(std::min<uint64_t>(from, 1000));
        prepared.DegSimTo = int32_t(std::min<uint64_t>(to, 1000));
    }
    // Both pattern lists are reloaded from the current fields on every call, so a pass never uses
    // patterns from an earlier one.
    m_namePatterns.SetPatterns(input.FileName, QStringLiteral("|"));
    m_folderPatterns.SetPatterns(input.Folder, QStringLiteral("|"));
    // Whether the folder field has wildcards decides the folder test: pattern matching, or a plain
    // folder match that honours the sub-folder box.
    prepared.bFolderWildcards = HasWildcards(input.Folder, 0);
    prepared.PlainFolder = input.Folder;
    // One trailing separator goes, but the root stays itself.
    if (prepared.PlainFolder.size() > 1 && prepared.PlainFolder.endsWith(u'/'))
        prepared.PlainFolder.chop(1);
    // Similarity is left out of this flag because Select handles it apart: it cannot judge a
    // group's first file.
    prepared.bAnyOfFirstFour = input.bFileName || input.bFolder || input.bSize || input.bDate;
    return true;
}

namespace {

// Tests 1 to 4 on one file: whether every test that is on passes.
bool PassesFirstFour(const TScanItem& item, const TSelectItemsInput& input, const TPatternList& names,
                     const TPatternList& folders, const QString& plainFolder, bool folderWildcards, uint64_t sizeFrom,
                     uint64_t sizeTo)
{
    // Each test fails the file when its match equals its invert box: without invert a non-match
    // fails, and with invert a match fails.
    if (input.bFileName && names.Matches(*item.Name, false) == input.bFileNameInv)
        return false;
    if (input.bFolder) {
        bool matched = folderWildcards ? folders.Matches(*item.Folder, true)
                                       : MatchPathToFolder(plainFolder, *item.Folder, input.bIncludeSubDirs ? 1 : 0,
                                                           false);
        // The duplicate-in-folder condition can only narrow a folder match, and the sub-folder box
        // is passed negated.
        if (matched && !input.HavingDuplicateInDir.isEmpty())
            matched = item.GroupState->Group->HasItemInFolder(input.HavingDuplicateInDir,
                                                              !input.bHavingDuplicateIncludeSubDirs);
        if (matched == input.bFolderInv)
            return false;
    }
    // Both size bounds are inclusive.
    if (input.bSize && (sizeFrom <= item.Size && item.Size <= sizeTo) == input.bSizeInv)
        return false;
    if (input.bDate) {
        // The file's date is cut to its minute before the inclusive compare, matching the
        // minute-level bounds of the pickers.
        const uint64_t date = FileTimeToMinute(item.FileDate);
        if ((input.DateFrom <= date && date <= input.DateTo) == input.bDateInv)
            return false;
    }
    return true;
}

} // namespace

bool TSelectItemsRules::Select(TScanGridModel& grid, const TSelectItemsInput& input, bool addToCurrent,
                               QString& error)
{
    TPrepared prepared;
    if (!Prepare(input, true, prepared, error))
        return false;
    // Cleared only after Prepare has succeeded, so a field error leaves the old selection as it
    // was.
    if (!addToCurrent)
        grid.UnselectAll();
    // With every test off the command ends right after the clearing, and nothing is selected.
    if (!prepared.bAnyOfFirstFour && !input.bDegSim)
        return true;
    ForEachCandidate(grid, [&](TScanItem* item, const TScanItem* reference) {
        if (!PassesFirstFour(*item, input, m_namePatterns, m_folderPatterns, prepared.PlainFolder,
                             prepared.bFolderWildcards, prepared.SizeFrom, prepared.SizeTo))
            return;
        // With similarity on, every file except a group's first that passes the first four tests
        // is decided by the similarity range alone. The percent is taken against the reference,
        // using the item's criteria sensibility.
        if (input.bDegSim && reference != nullptr) {
            const int32_t s = GetSimilarityPercent(*item, *reference, item->Criteria().Sensibility);
            if ((prepared.DegSimFrom <= s && s <= prepared.DegSimTo) != input.bDegSimInv)
                grid.SelectItem(item);
            return;
        }
        // A group's first file, or any file when similarity is off, is selected only if one of the
        // first four tests is on. So with similarity alone on, first files stay unselected.
        if (prepared.bAnyOfFirstFour)
            grid.SelectItem(item);
    });
    return true;
}

bool TSelectItemsRules::Unselect(TScanGridModel& grid, const TSelectItemsInput& input, QString& error)
{
    TPrepared prepared;
    if (!Prepare(input, false, prepared, error))
        return false;
    // Similarity is ignored here. With none of the first four tests on, PassesFirstFour returns
    // true, so every candidate is unselected.
    ForEachCandidate(grid, [&](TScanItem* item, const TScanItem*) {
        if (PassesFirstFour(*item, input, m_namePatterns, m_folderPatterns, prepared.PlainFolder,
                            prepared.bFolderWildcards, prepared.SizeFrom, prepared.SizeTo))
            grid.UnselectItem(item);
    });
    return true;
}
