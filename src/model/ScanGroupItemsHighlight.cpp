/*
 * Gives the items of a group highlight numbers, so that items sharing one property carry the same
 * number, and supplies the ordering by those numbers. Highlight builds one key per item for the
 * chosen code, stable-sorts the keys and walks runs of equal keys. For most codes a whole run
 * takes one number; for content and dimensions it compares pairs within each run and numbers only
 * the items that match. Numbers live in each item's group state and are taken from the group's
 * NextHighlightNo, which only grows until the next clearing. Code 13 instead stamps the caller's
 * colour value on the selected visible items.
 */
#include "model/ScanGroupItems.h"

#include "foundation/Logs.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemCollator.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemMediaValues.h"
#include "model/ScanItemPaths.h"
#include "model/ScanItemSimilarity.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// One item's key under one code: a number, a collated text (names and
// extensions, case ignored) or a plain text compared with case (folders).
struct HighlightKey {
    int64_t Number = 0;
    // Set only for collated codes; compareKeys uses it only when both keys have one.
    std::optional<QCollatorSortKey> Collated;
    QString Text;
};

struct Entry {
    TScanItem* Item;
    HighlightKey Key;
};

enum class KeyForm { Number, Collated, Text };

KeyForm formOf(int32_t code)
{
    switch (code) {
    case hcPath:
        return KeyForm::Text;
    case hcFileName:
    case hcExtension:
    case hcNameAndExtension:
        return KeyForm::Collated;
    default:
        return KeyForm::Number;
    }
}

// Texts sort ascending, numbers descending.
bool ascending(int32_t code)
{
    return formOf(code) != KeyForm::Number;
}

QString nameOf(const TScanItem& item)
{
    return item.Name ? *item.Name : QString();
}

// The name splits at its last dot, which may be its first character.
QString baseNameOf(const TScanItem& item)
{
    const QString name = nameOf(item);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Example: ".profile" has its dot at 0, so its base name is empty and its extension is the
    // whole name; "a.tar.gz" gives "a.tar" and ".gz".
    return dot < 0 ? name : name.left(dot);
}

QString extensionOf(const TScanItem& item)
{
    const QString name = nameOf(item);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

int64_t area(const TScanItem& item)
{
    // Widened before the multiplication, so the product is computed in 64 bits.
    return int64_t(ItemWidth(item)) * ItemHeight(item);
}

bool codecByFamily(const TScanItem& item)
{
    return item.Device != nullptr && item.Device->CompareCodecByFamily();
}

int64_t numberOf(const TScanItem& item, int32_t code)
{
    switch (code) {
    case hcDate:
        return int64_t(item.FileDate);
    case hcSize:
        return int64_t(item.Size);
    case hcContent:
        // What the content test compares first: a link's target's size.
        return int64_t(item.ContentSize());
    case hcDimensions:
        return area(item);
    case hcDuration:
        return ItemRoundedDuration(item);
    case hcCodec:
        return GetCodecKey(item, codecByFamily(item));
    case hcRate:
        return ItemRate(item);
    default: // hcBitrate
        return GetDataRate(item);
    }
}

HighlightKey keyOf(const TScanItem& item, int32_t code)
{
    HighlightKey key;
    switch (code) {
    case hcPath:
        key.Text = item.Folder ? *item.Folder : QString();
        break;
    case hcFileName:
        key.Collated = UserSortKey(baseNameOf(item));
        break;
    case hcExtension:
        key.Collated = UserSortKey(extensionOf(item));
        break;
    case hcNameAndExtension:
        key.Collated = UserSortKey(nameOf(item));
        break;
    default:
        key.Number = numberOf(item, code);
        break;
    }
    return key;
}

int32_t compareKeys(const HighlightKey& a, const HighlightKey& b)
{
    if (a.Collated && b.Collated) {
        const int c = a.Collated->compare(*b.Collated);
        // Reduced to -1, 0 or 1, whatever the magnitude compare returns.
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // For number codes Text is empty on both sides; for the path code Number is 0 on both. Each
    // form is therefore decided by its own field.
    if (a.Number != b.Number)
        return a.Number < b.Number ? -1 : 1;
    const int c = a.Text.compare(b.Text, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool appliesTo(int32_t code, int8_t poolKind)
{
    switch (code) {
    case hcDimensions:
        return poolKind == skImage || poolKind == skVideo;
    case hcDuration:
    case hcCodec:
        return poolKind == skVideo || poolKind == skAudio;
    default:
        // Codes outside 1..13 are refused. Highlight then leaves such a code in HighlightCode with
        // every number cleared.
        return code >= hcPath && code <= hcSelection;
    }
}

bool isVisible(const TScanItem* item)
{
    return !IsItemHidden(*item->GroupState);
}

int32_t& numberOf(TScanItem* item)
{
    return item->GroupState->HighlightNo;
}

bool cancelled(const THighlightHooks& hooks)
{
    return hooks.Cancel != nullptr && hooks.Cancel->load(std::memory_order_relaxed);
}

// The end of the run that starts at `begin`: entries with a key equal to it.
size_t runEnd(const std::vector<Entry>& entries, size_t begin)
{
    // The end is always at least begin + 1, so Highlight's walk over the runs always advances.
    size_t end = begin + 1;
    while (end < entries.size() && compareKeys(entries[begin].Key, entries[end].Key) == 0)
        ++end;
    return end;
}

bool sameContent(TScanItem* a, TScanItem* b, const THighlightHooks& hooks)
{
    try {
        return IsSameContent(*a, *b, a->GroupState->bBigFile, hooks.Cancel);
    } catch (...) {
        // The test marked the file; the pass goes on with the others.
        LogCaughtException(QStringLiteral("ScanGroupItems"), __LINE__, QStringLiteral("Highlight"),
                           QStringLiteral("Same content test failed!"));
        return false;
    }
}

bool sameDimensions(const TScanItem* a, const TScanItem* b)
{
    return ItemWidth(*a) == ItemWidth(*b) && ItemHeight(*a) == ItemHeight(*b);
}

} // namespace

int32_t CompareHighlightNumbers(const TScanItem* a, const TScanItem* b)
{
    const auto number = [](const TScanItem* item) {
        // An item without a group state counts as unnumbered.
        return item->GroupState ? item->GroupState->HighlightNo : kNoHighlight;
    };
    const int32_t x = number(a), y = number(b);
    if (x != y)
        return x < y ? -1 : 1;
    if (a == b)
        return 0;
    if (const int32_t d = CompareItemPaths(*a, *b); d != 0)
        return d;
    // Addresses decide only between two distinct items with equal numbers and equal paths.
    return std::less<const TScanItem*>()(a, b) ? -1 : 1;
}

void TGroupItems::Highlight(int32_t code, int32_t value, const THighlightHooks& hooks)
{
    // Only a repeated code 13 skips the clearing, so successive selection colours add to the
    // numbers already given.
    if (!(code == hcSelection && HighlightCode == hcSelection)) {
        HighlightCode = 0;
        NextHighlightNo = 0;
        for (TScanItem* item : m_items)
            numberOf(item) = kNoHighlight;
        if (code == hcCancel)
            return;
        HighlightCode = code;
    }
    // Without a pool the master's kind decides; an empty group without a pool uses kind 0.
    const int8_t poolKind = Pool != nullptr ? Pool->PoolKind() : (m_items.empty() ? 0 : m_items.front()->PoolKind());
    if (!appliesTo(code, poolKind))
        return;

    if (code == hcSelection) {
        for (TScanItem* item : m_items) {
            if (isVisible(item) && item->GroupState->bSelected)
                numberOf(item) = value;
        }
        return;
    }

    std::vector<Entry> entries;
    entries.reserve(m_items.size());
    // Each key is built once per item before the sort rather than in every comparison.
    for (TScanItem* item : m_items)
        entries.push_back({item, keyOf(*item, code)});
    const bool up = ascending(code);
    // Equal keys keep the group's order: the pairs tested inside a run, and
    // so the numbers given, are the same from run to run.
    std::stable_sort(entries.begin(), entries.end(), [up](const Entry& a, const Entry& b) {
        const int32_t c = compareKeys(a.Key, b.Key);
        return up ? c < 0 : c > 0;
    });

    const bool pairCode = code == hcContent || code == hcDimensions;
    for (size_t begin = 0; begin < entries.size();) {
        const size_t end = runEnd(entries, begin);
        if (!pairCode) {
            // Example: sizes 10, 20, 10, 30 with NextHighlightNo 0 sort descending to 30, 20, 10,
            // 10. Only the run of two 10s takes a number, 0, and NextHighlightNo becomes 1.
            if (end - begin >= 2) {
                // The number is spent even when every item of the run is hidden.
                const int32_t n = NextHighlightNo++;
                for (size_t i = begin; i < end; ++i) {
                    if (isVisible(entries[i].Item))
                        numberOf(entries[i].Item) = n;
                }
            }
            begin = end;
            continue;
        }

        bool stop = false;
        for (size_t i = begin; i < end && !stop; ++i) {
            TScanItem* first = entries[i].Item;
            // Items already numbered by an earlier match in this run are not used as starting
            // points, so each set is started once.
            if (!isVisible(first) || numberOf(first) != kNoHighlight)
                continue;
            for (size_t k = i + 1; k < end; ++k) {
                // Checked before each comparison; on cancel the rest of this run and all later
                // runs stay unnumbered.
                if (cancelled(hooks)) {
                    stop = true;
                    break;
                }
                TScanItem* other = entries[k].Item;
                const bool match =
                    code == hcContent ? sameContent(first, other, hooks) : sameDimensions(first, other);
                if (!match)
                    continue;
                // The first item takes a number only on its first match, so an item that matches
                // nothing stays unnumbered. Example: in a run A, B, C where A matches only C, A
                // and C share one number and NextHighlightNo grows by one.
                if (numberOf(first) == kNoHighlight)
                    numberOf(first) = NextHighlightNo++;
                numberOf(other) = numberOf(first);
            }
        }
        // A run cut short by cancel is still reported, before the return below.
        if (code == hcContent && hooks.Progress)
            hooks.Progress(int32_t(end - begin));
        if (stop)
            return;
        begin = end;
    }
}

void TGroupItems::SortByHighlight()
{
    // HighlightCode 0 means no code is in force.
    if (HighlightCode == 0)
        return;
    // Equal numbers keep the group's order, never the items' addresses.
    const auto number = [](const TScanItem* item) {
        return item->GroupState ? item->GroupState->HighlightNo : kNoHighlight;
    };
    // Unlike CompareHighlightNumbers, no path or address tie-break is applied here.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&number](const TScanItem* a, const TScanItem* b) { return number(a) < number(b); });
}
