/*
 * Defines the popup's entries as a constant table plus generated colour items, and derives
 * captions and order and highlight codes from them. GridMenuEntries builds the full list once
 * through buildEntries, which copies kEntries and inserts twelve colour commands right after
 * miSelectHighlighted and right after miHlSelection. GridMenuCaption chooses a caption for each
 * entry, trying special cases in a fixed order before the plain text number plus suffix. Three
 * name lists give each order or highlight item a 1-based code; itemOf and codeOf convert in either
 * direction, and filesItemOfGroupItem pairs group metadata items with files' items by their
 * position in those lists.
 */
#include "ui/results/ScanGridMenuItems.h"

#include "settings/Lang.h"

#include <QStringList>

#include <cstring>
#include <iterator>

namespace {

using K = TMenuEntryKind;
constexpr K Cmd = K::Command;
constexpr K Sub = K::SubMenu;
// Each row below reads Name, Parent, Kind, TextId, Suffix, Picture, Radio, Tag. Radio 1 marks a
// list of choices and Radio 2 the ascending and descending pair.
constexpr K Sep = K::Separator;

// The colour items are added in a loop; this table holds the rest.
constexpr TMenuEntry kEntries[] = {
    {"miOpen", nullptr, Cmd, 11200, "", 29, 0, 0},
    {"miViewer", nullptr, Cmd, 11213, "  [F10]", 42, 0, 0},
    {"miInternalPlayer", nullptr, Cmd, 11217, "  [P]", 55, 0, 0},
    {"miExplorer", nullptr, Cmd, 11201, "", 40, 0, 0},
    {"miShowProperties", nullptr, Cmd, 11202, "", 39, 0, 0},
    {"miSeparatorFile", nullptr, Sep, 0, "", -1, 0, 0},
    {"miRenameItem", nullptr, Cmd, 11205, "\u2026", 25, 0, 0},
    {"miLocateItem", nullptr, Cmd, 11219, "\u2026  [Ctrl+F]", 24, 0, 0},
    {"miDeleteEmptyFolders", nullptr, Cmd, 11510, "", 22, 0, 0},
    {"miDefineMaster", nullptr, Cmd, 11203, "", 41, 0, 0},
    {"miSeparatorMaster", nullptr, Sep, 0, "", -1, 0, 0},
    {"miSelection", nullptr, Sub, 11220, "", 26, 0, 0},
    {"miSelect", nullptr, Sub, 11400, "", 27, 0, 0},
    {"miHighlight", nullptr, Sub, 11540, "", 14, 0, 0},
    {"miOrder", nullptr, Sub, 11120, "", 23, 0, 0},
    {"miSeparatorView", nullptr, Sep, 0, "", -1, 0, 0},
    {"miGroupColumn", nullptr, Cmd, 0, "", 54, 0, 0},
    {"miShowSimilarity", nullptr, Cmd, 11521, "  [F2]", 33, 0, 0},
    {"miShowSingleItems", nullptr, Cmd, 11446, "  [F3]", 37, 0, 0},
    {"miShowHidden", nullptr, Cmd, 11440, "  [F4]", 34, 0, 0},
    {"miRefreshDisplay", nullptr, Cmd, 11209, "  [F5]", 38, 0, 0},
    {"miFullScreen", nullptr, Cmd, 11208, "  [F11]", 16, 0, 0},

    {"miOpenSelected", "miSelection", Cmd, 11015, "  [Ctrl+O]", 29, 0, 0},
    {"miDelete", "miSelection", Sub, 11250, "", 20, 0, 0},
    {"miDeleteSelected", "miDelete", Cmd, 11251, "  [DEL]", 21, 0, 0},
    {"miDeleteSelectedFolders", "miDelete", Cmd, 11252, "", 22, 0, 0},
    {"miCopyTo", "miSelection", Sub, 11231, "", 30, 0, 0},
    {"miCopyToFolder", "miCopyTo", Cmd, 11232, "\u2026  [Ctrl+C]", 56, 0, 0},
    {"miCopyToSeparateFolders", "miCopyTo", Cmd, 11234, "\u2026", 58, 0, 0},
    {"miCopyToDesktop", "miCopyTo", Cmd, 11235, "", 59, 0, 0},
    {"miMoveTo", "miSelection", Sub, 11230, "", 31, 0, 0},
    {"miMoveToFolder", "miMoveTo", Cmd, 11232, "\u2026  [Ctrl+M]", 56, 0, 0},
    {"miMoveToSeparateFolders", "miMoveTo", Cmd, 11234, "\u2026", 58, 0, 0},
    {"miMoveToDesktop", "miMoveTo", Cmd, 11235, "", 59, 0, 0},
    {"miMoveToStorage", "miMoveTo", Cmd, 11233, "  [Ctrl+Shift+M]", 57, 0, 0},
    {"miRenameSelected", "miSelection", Cmd, 11478, "\u2026", 25, 0, 0},
    {"miReplaceByLinks", "miSelection", Sub, 11480, "", 19, 0, 0},
    {"miReplaceBySymbolicLinks", "miReplaceByLinks", Cmd, 11482, "", -1, 0, 0},
    {"miReplaceByHardLinks", "miReplaceByLinks", Cmd, 11484, "", -1, 0, 0},
    {"miReplaceByShortcuts", "miReplaceByLinks", Cmd, 11486, "", -1, 0, 0},
    {"miGoTo", "miSelection", Sub, 11410, "", 18, 0, 0},
    {"miGoPrevDuplicate", "miGoTo", Cmd, 11413, "  [Ctrl+P]", 62, 0, 0},
    {"miGoNextDuplicate", "miGoTo", Cmd, 11412, "  [Ctrl+N]", 63, 0, 0},
    {"miGoPrevGroup", "miGoTo", Cmd, 11415, "  [Ctrl+Shift+P]", 64, 0, 0},
    {"miGoNextGroup", "miGoTo", Cmd, 11414, "  [Ctrl+Shift+N]", 65, 0, 0},
    {"miSimilarity", "miSelection", Sub, 11520, "", 17, 0, 0},
    {"miForceAsNotSimilar", "miSimilarity", Cmd, 11522, "  [Ctrl+T]", -1, 0, 0},
    {"miCancelForceAsNotSimilar", "miSimilarity", Cmd, 0, "", -1, 0, 0},
    {"miResetAnomalyFlag", "miSelection", Cmd, 11266, "", 67, 0, 0},
    {"miDefineNewMasters", "miSelection", Cmd, 11204, "", 41, 0, 0},
    {"miSeparatorExport", "miSelection", Sep, 0, "", -1, 0, 0},
    {"miCopyPath", "miSelection", Cmd, 11330, "  [Ctrl+Z]", 53, 0, 0},
    {"miExport", "miSelection", Sub, 11218, "", 28, 0, 0},
    {"miExportCSV", "miExport", Cmd, 0, "", -1, 0, 0},
    {"miExportHTML", "miExport", Cmd, 0, "", -1, 0, 0},
    {"miExportXML", "miExport", Cmd, 0, "", -1, 0, 0},
    {"miExportJSON", "miExport", Cmd, 0, "", -1, 0, 0},
    {"miHide", "miSelection", Sub, 11420, "", 35, 0, 0},
    {"miHideSelected", "miHide", Cmd, 11251, "  [Ctrl+H]", -1, 0, 0},
    {"miHideGroups", "miHide", Cmd, 11421, "  [Ctrl+Shift+H]", -1, 0, 0},
    {"miBlacklist", "miSelection", Cmd, 11560, "", 66, 0, 0},

    {"miSelectAssistant", "miSelect", Cmd, 11403, "\u2026  [Shift+S]", 49, 0, 0},
    {"miSelectAllButMaster", "miSelect", Cmd, 11226, "  [Ctrl+W]", 48, 0, 0},
    {"miSelectWholeGroups", "miSelect", Cmd, 11227, "  [Ctrl+Shift+A]", 50, 0, 0},
    {"miSelectSearched", "miSelect", Cmd, 11405, "", 52, 0, 0},
    {"miSelectFailed", "miSelect", Cmd, 11404, "", 51, 0, 0},
    {"miSelectHighlighted", "miSelect", Sub, 11546, "", 14, 0, 0},
    {"miSeparatorSelectColours", "miSelectHighlighted", Sep, 0, "", -1, 0, 0},
    {"miSelectAllHighlighted", "miSelectHighlighted", Cmd, 11548, " [Ctrl+*]", 12, 0, 0},
    {"miSeparatorSelectAll", "miSelect", Sep, 0, "", -1, 0, 0},
    {"miSelectAll", "miSelect", Cmd, 11221, "  [Ctrl+A]", 43, 0, 0},
    {"miUnselectAll", "miSelect", Cmd, 11225, "  [Ctrl+U]", 44, 0, 0},
    {"miInvertColumn", "miSelect", Cmd, 11222, "", 45, 0, 0},
    {"miInvertRow", "miSelect", Cmd, 11223, "", 46, 0, 0},
    {"miInvertAll", "miSelect", Cmd, 11224, "  [Ctrl+I]", 47, 0, 0},

    {"miHlSamePath", "miHighlight", Cmd, 11574, "", -1, 1, 0},
    {"miHlSameName", "miHighlight", Cmd, 11571, "", -1, 1, 0},
    {"miHlSameExt", "miHighlight", Cmd, 11572, "", -1, 1, 0},
    {"miHlSameNameExt", "miHighlight", Cmd, 11573, "", -1, 1, 0},
    {"miHlSameDate", "miHighlight", Cmd, 11575, "", -1, 1, 0},
    {"miHlSameSize", "miHighlight", Cmd, 11576, "", -1, 1, 0},
    {"miSeparatorHlMedia", "miHighlight", Sep, 0, "", -1, 0, 0},
    {"miHlSameContent", "miHighlight", Cmd, 11570, "", -1, 1, 0},
    {"miHlSameDimensions", "miHighlight", Cmd, 11578, "", -1, 1, 0},
    {"miHlSameDuration", "miHighlight", Cmd, 11579, "", -1, 1, 0},
    {"miHlSameCodec", "miHighlight", Cmd, 11580, "", -1, 1, 0},
    {"miHlSameRate", "miHighlight", Cmd, 11577, "", -1, 1, 0},
    {"miHlSameBitrate", "miHighlight", Cmd, 11581, "", -1, 1, 0},
    {"miSeparatorHlSelection", "miHighlight", Sep, 0, "", -1, 0, 0},
    {"miHlSelection", "miHighlight", Sub, 11220, "", -1, 1, 0},
    {"miSeparatorHlGroup", "miHighlight", Sep, 0, "", -1, 0, 0},
    {"miHlGroup", "miHighlight", Cmd, 11542, " [*]", 13, 0, 0},
    {"miHlCancel", "miHighlight", Cmd, 124, " [/]", 15, 0, 0},

    {"miOrderDuplicates", "miOrder", Sub, 11121, "", 60, 0, 0},
    {"miOrderGroups", "miOrder", Sub, 11122, "", 61, 0, 0},
    {"miDupBySize", "miOrderDuplicates", Cmd, 11130, "  [Ctrl+S]", -1, 1, 0},
    {"miDupByDate", "miOrderDuplicates", Cmd, 11131, "  [Ctrl+D]", -1, 1, 0},
    {"miDupByExt", "miOrderDuplicates", Cmd, 11136, "  [Ctrl+E]", -1, 1, 0},
    {"miDupByPathName", "miOrderDuplicates", Cmd, 11133, "  [Ctrl+J]", -1, 1, 0},
    {"miDupByName", "miOrderDuplicates", Cmd, 11134, "  [Ctrl+K]", -1, 1, 0},
    {"miDupByDimensions", "miOrderDuplicates", Cmd, 11135, "  [Ctrl+R]", -1, 1, 0},
    {"miDupByDuration", "miOrderDuplicates", Cmd, 11129, "", -1, 1, 0},
    {"miDupByQuality", "miOrderDuplicates", Cmd, 11132, "  [Ctrl+Q]", -1, 1, 0},
    {"miDupByBitrate", "miOrderDuplicates", Cmd, 11138, "", -1, 1, 0},
    {"miDupByRate", "miOrderDuplicates", Cmd, 11139, "", -1, 1, 0},
    {"miDupByMetaDate", "miOrderDuplicates", Cmd, 0, "", -1, 1, 0},
    {"miDupByModel", "miOrderDuplicates", Cmd, 11148, "", -1, 1, 0},
    {"miDupByTitle", "miOrderDuplicates", Cmd, 11145, "", -1, 1, 0},
    {"miDupByAlbum", "miOrderDuplicates", Cmd, 11146, "", -1, 1, 0},
    {"miDupByArtist", "miOrderDuplicates", Cmd, 11147, "", -1, 1, 0},
    {"miDupByGenre", "miOrderDuplicates", Cmd, 11151, "", -1, 1, 0},
    {"miDupByYear", "miOrderDuplicates", Cmd, 11150, "", -1, 1, 0},
    {"miSeparatorDupReverse", "miOrderDuplicates", Sep, 0, "", -1, 0, 0},
    {"miDupReverse", "miOrderDuplicates", Cmd, 11137, "  [Ctrl+X]", -1, 0, 0},
    {"miSeparatorDupDirection", "miOrderDuplicates", Sep, 0, "", -1, 0, 0},
    {"miDupAscending", "miOrderDuplicates", Cmd, 12210, "  [Ctrl+ +]", -1, 2, 0},
    {"miDupDescending", "miOrderDuplicates", Cmd, 12212, "  [Ctrl+ -]", -1, 2, 0},

    {"miGrpBySelected", "miOrderGroups", Cmd, 11127, "", -1, 1, 0},
    {"miGrpByCount", "miOrderGroups", Cmd, 11140, "  [Ctrl+Shift+Q]", -1, 1, 0},
    {"miGrpByVolume", "miOrderGroups", Cmd, 11141, "  [Ctrl+Shift+V]", -1, 1, 0},
    {"miGrpByMasterSize", "miOrderGroups", Cmd, 11142, "  [Ctrl+Shift+S]", -1, 1, 0},
    {"miGrpByMasterName", "miOrderGroups", Cmd, 11128, "  [Ctrl+Shift+K]", -1, 1, 0},
    {"miGrpByMediaType", "miOrderGroups", Cmd, 11144, "  [Ctrl+Shift+E]", -1, 1, 0},
    {"miGrpByDimensions", "miOrderGroups", Cmd, 11135, "  [Ctrl+Shift+R]", -1, 1, 0},
    {"miGrpByMetaDate", "miOrderGroups", Cmd, 0, "", -1, 1, 0},
    {"miGrpByModel", "miOrderGroups", Cmd, 0, "", -1, 1, 0},
    {"miGrpByTitle", "miOrderGroups", Cmd, 0, "", -1, 1, 0},
    {"miGrpByAlbum", "miOrderGroups", Cmd, 0, "", -1, 1, 0},
    {"miGrpByArtist", "miOrderGroups", Cmd, 0, "", -1, 1, 0},
    {"miGrpByGenre", "miOrderGroups", Cmd, 0, "", -1, 1, 0},
    {"miGrpByYear", "miOrderGroups", Cmd, 0, "", -1, 1, 0},
    {"miSeparatorGrpDirection", "miOrderGroups", Sep, 0, "", -1, 0, 0},
    {"miGrpAscending", "miOrderGroups", Cmd, 12210, "  [Ctrl+Shift+ +]", -1, 2, 0},
    {"miGrpDescending", "miOrderGroups", Cmd, 12212, "  [Ctrl+Shift+ -]", -1, 2, 0},
};

// Files order codes 1..17 and groups order codes 1..14.
constexpr const char* kDuplicatesOrderItems[] = {
    "miDupByPathName", "miDupByName", "miDupByDate", "miDupBySize", "miDupByExt", "miDupByQuality",
    "miDupByDimensions", "miDupByBitrate", "miDupByRate", "miDupByDuration", "miDupByMetaDate", "miDupByTitle",
    "miDupByAlbum", "miDupByArtist", "miDupByGenre", "miDupByYear", "miDupByModel",
};
// A code is the position in its list plus one, so this order, not the table's menu order, fixes
// the codes: miGrpBySelected is code 1 and miGrpByModel code 14.
constexpr const char* kGroupsOrderItems[] = {
    "miGrpBySelected", "miGrpByCount", "miGrpByVolume", "miGrpByMasterSize", "miGrpByMediaType",
    "miGrpByMasterName", "miGrpByDimensions", "miGrpByMetaDate", "miGrpByTitle", "miGrpByAlbum",
    "miGrpByArtist", "miGrpByGenre", "miGrpByYear", "miGrpByModel",
};
// Type 13 is miHlSelection, the sub-menu holding the colours, which shares radio group 1 with the
// other highlight items in the table.
constexpr const char* kHighlightItems[] = {
    "miHlSamePath", "miHlSameName", "miHlSameDate", "miHlSameSize", "miHlSameExt", "miHlSameNameExt",
    "miHlSameContent", "miHlSameDimensions", "miHlSameDuration", "miHlSameCodec", "miHlSameRate",
    "miHlSameBitrate", "miHlSelection",
};

// Each group metadata item shows the caption of the files' item of its key.
const char* filesItemOfGroupItem(const char* name)
{
    // Only group items from index 7 on have a files' counterpart, and the offset of 3 lines up the
    // two lists from there. For example, miGrpByTitle at index 8 maps to index 11, miDupByTitle,
    // and miGrpByMetaDate at 7 maps to miDupByMetaDate at 10. miGrpByDimensions, at 6, lies
    // outside the loop and keeps its own text.
    for (size_t i = 7; i < std::size(kGroupsOrderItems); ++i) {
        if (std::strcmp(kGroupsOrderItems[i], name) == 0)
            return kDuplicatesOrderItems[i + 3];
    }
    // Any other name, every files' item included, gives null, and the caption falls through to the
    // later cases.
    return nullptr;
}

std::vector<TMenuEntry> buildEntries()
{
    // The generated names live in this static array so that the const char* kept in each entry
    // stays valid. Row 0 holds the select list's names and row 1 the highlight list's.
    static QByteArray names[2][kMenuColours];
    std::vector<TMenuEntry> entries;
    for (const TMenuEntry& entry : kEntries) {
        // The parent is pushed first and its colour children follow at once, which keeps parents
        // before children. Under miSelectHighlighted the colours therefore come before its
        // separator and miSelectAllHighlighted.
        entries.push_back(entry);
        const bool selectList = std::strcmp(entry.Name, "miSelectHighlighted") == 0;
        if (!selectList && std::strcmp(entry.Name, "miHlSelection") != 0)
            continue;
        for (int32_t colour = 0; colour < kMenuColours; ++colour) {
            QByteArray& name = names[selectList ? 0 : 1][colour];
            name = (selectList ? QByteArrayLiteral("miSelectColor") : QByteArrayLiteral("miHlColor"))
                + QByteArray::number(colour);
            // A colour item uses its colour number as both Picture and Tag, has no radio group and
            // shares text number 11544, which GridMenuCaption and isColourItem test.
            // miSelectColor4, for example, gets Picture 4 and Tag 4.
            entries.push_back({name.constData(), entry.Name, Cmd, 11544, "", colour, 0, colour});
        }
    }
    return entries;
}

// Searches the full list, generated items included, by exact name, and gives null when the name is
// absent.
const TMenuEntry* findEntry(const char* name)
{
    for (const TMenuEntry& entry : GridMenuEntries()) {
        if (std::strcmp(entry.Name, name) == 0)
            return &entry;
    }
    return nullptr;
}

// Gives the 1-based position of item in the list. For example, "miDupByName" gives 2 in
// kDuplicatesOrderItems, and a name not in the list gives 0. Matching is exact and case-sensitive.
template <size_t N>
int32_t codeOf(const char* const (&items)[N], const QString& item)
{
    for (size_t i = 0; i < N; ++i) {
        if (item == QLatin1String(items[i]))
            return int32_t(i) + 1;
    }
    return 0;
}

template <size_t N>
const char* itemOf(const char* const (&items)[N], int32_t code)
{
    // The inverse of codeOf: code 1 gives items[0], and a code of 0, a negative code or one past
    // the end gives null, which lets the ApplyChecks loops stop.
    return code >= 1 && code <= int32_t(N) ? items[code - 1] : nullptr;
}

} // namespace

const std::vector<TMenuEntry>& GridMenuEntries()
{
    // Built on the first call and kept for the rest of the program, so the pointers that findEntry
    // returns into it stay valid.
    static const std::vector<TMenuEntry> entries = buildEntries();
    return entries;
}

QString GridMenuCaption(const TMenuEntry& entry, bool groupColumnCollapsed)
{
    const QString name = QString::fromLatin1(entry.Name);
    // The cases are tried in this order and each one returns, so an entry matched early never
    // reaches the plain text-number caption at the end.
    if (entry.Kind == TMenuEntryKind::Separator)
        return QStringLiteral("-");
    // miGroupColumn has text number 0 and chooses between two texts by groupColumnCollapsed.
    if (name == QLatin1String("miGroupColumn"))
        return GetLangText(groupColumnCollapsed ? 11352 : 11350);
    if (name == QLatin1String("miCancelForceAsNotSimilar"))
        return GetLangText(11523).replace(QStringLiteral("%0%"), u'"' + GetLangText(11522) + u'"');
    if (name == QLatin1String("miDupByMetaDate"))
        return GetLangText(11149) + QStringLiteral(" (") + GetLangText(15950) + u')';
    if (entry.Parent != nullptr && std::strcmp(entry.Parent, "miExport") == 0)
        return name.mid(8) + QChar(0x2026);
    if (const char* filesItem = filesItemOfGroupItem(entry.Name))
        return GridMenuCaption(*findEntry(filesItem), groupColumnCollapsed);
    if (entry.TextId == 11544) {
        // For colour items Tag is the colour number, 0 to 11.
        const QString colour = QString::number(entry.Tag);
        QString caption = GetLangText(11544).replace(QStringLiteral("%0%"), colour);
        // Only colours 0 to 9 get a shortcut: miSelectColor3 gets " [Ctrl+3]", miHlColor3 gets "
        // [3]", and colours 10 and 11 get none.
        if (entry.Tag <= 9)
            caption += name.startsWith(QLatin1String("miSelectColor")) ? QStringLiteral(" [Ctrl+") + colour + u']'
                                                                      : QStringLiteral(" [") + colour + u']';
        return caption;
    }
    QString caption = GetLangText(entry.TextId);
    // Suffixes such as the ellipsis are held as UTF-8, so they are decoded as UTF-8 rather than as
    // Latin-1.
    QString suffix = QString::fromUtf8(entry.Suffix);
    // A text that already ends with its ellipsis gets no second one.
    if (suffix.startsWith(QChar(0x2026)) && caption.endsWith(QChar(0x2026)))
        suffix.remove(0, 1);
    // For example, miLocateItem's suffix "…  [Ctrl+F]" becomes "  [Ctrl+F]" when its text already
    // ends in "…".
    return caption + suffix;
}

// Public wrappers over the private lists: codes are 1-based positions, and null comes back outside
// the range.
const char* DuplicatesOrderItem(int32_t code)
{
    return itemOf(kDuplicatesOrderItems, code);
}

const char* GroupsOrderItem(int32_t code)
{
    return itemOf(kGroupsOrderItems, code);
}

const char* HighlightItem(int32_t type)
{
    return itemOf(kHighlightItems, type);
}

int32_t DuplicatesOrderCode(const QString& item)
{
    return codeOf(kDuplicatesOrderItems, item);
}

int32_t GroupsOrderCode(const QString& item)
{
    return codeOf(kGroupsOrderItems, item);
}

int32_t HighlightType(const QString& item)
{
    return codeOf(kHighlightItems, item);
}
