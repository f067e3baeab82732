/*
 * Orders the items of a group by one chosen key, in either direction, and computes the quality
 * score that one of the keys uses. A signed item order selects both the key and the direction: its
 * magnitude names the key and a negative sign reverses the comparison. For each item a key is
 * built once, as a number, a collation key or an ASCII-folded text, and then compared. SortItems
 * stable-sorts these keys and writes the items back into the group's span, while the compare
 * functions serve single pairs. Both reorderings answer how the master's size changed.
 */
#include "model/ScanGroupItemsOrder.h"

#include "filekinds/IdCardsQuality.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemCollator.h"
#include "model/ScanItemMediaValues.h"
#include "model/ScanItemPaths.h"

#include <QCollatorSortKey>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// Indexed by channel count; ItemQualityScore uses the last entry for any count beyond the last
// index.
const std::array<float, 9> AudioChannelWeights = {0.0f, 1.0f, 10.0f, 10.1f, 10.2f, 10.3f, 10.4f, 10.5f, 10.6f};

namespace {

// One item's key under one code. Numbers are compared, never subtracted, so
// that no difference can overflow.
struct OrderKey {
    uint64_t Number = 0;
    std::optional<QCollatorSortKey> Collated; // names, extensions, paths
    QString Folded; // metadata texts
};

enum class KeyForm { None, Number, Collated, Folded };

KeyForm formOf(int32_t key)
{
    switch (key) {
    case ioPathFileName:
    case ioFileName:
    case ioFileExt:
        return KeyForm::Collated;
    case ioFileDate:
    case ioFileSize:
    case ioQuality:
    case ioDimension:
    case ioBitrate:
    case ioRate:
    case ioDuration:
    case ioMetadataDate:
    case ioYear:
        return KeyForm::Number;
    case ioTitle:
    case ioAlbum:
    case ioArtist:
    case ioGenre:
    case ioModel:
        return KeyForm::Folded;
    default:
        return KeyForm::None;
    }
}

int32_t keyOf(int32_t itemOrder)
{
    // The magnitude without negating INT32_MIN.
    if (itemOrder < -kDuplicatesOrderKeys || itemOrder > kDuplicatesOrderKeys)
        return ioNone;
    // Example: -3 gives key 3 with the direction reversed. A magnitude above kDuplicatesOrderKeys
    // gives ioNone, whose empty key makes all items compare equal.
    return itemOrder < 0 ? -itemOrder : itemOrder;
}

QString nameOf(const TScanItem& item)
{
    return item.Name ? *item.Name : QString();
}

QString extensionOf(const TScanItem& item)
{
    const QString name = nameOf(item);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The extension keeps its dot; a name without a dot has an empty extension.
    return dot < 0 ? QString() : name.mid(dot);
}

QString collatedText(const TScanItem& item, int32_t key)
{
    switch (key) {
    case ioPathFileName:
        return GetItemPathFileName(item);
    case ioFileName:
        return nameOf(item);
    default:
        return extensionOf(item);
    }
}

// Only a-z are folded: two texts that differ in the case of any other letter
// stay different.
QString foldAscii(QString text)
{
    for (QChar& c : text) {
        // Example: "café" becomes "CAFé".
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

QString metadataText(const TScanItem& item, int32_t key)
{
    if (!item.Metadata())
        return {};
    const TItemMetadata& metadata = *item.Metadata();
    switch (key) {
    case ioTitle:
        return metadata.Title;
    case ioAlbum:
        return metadata.Album;
    case ioArtist:
        return metadata.Artist;
    case ioGenre:
        return metadata.Genre;
    default:
        // Camera model and serial are joined with no separator between them.
        return metadata.CameraModel + metadata.CameraSerial;
    }
}

uint64_t pixels(const TScanItem& item)
{
    return uint64_t(ItemWidth(item)) * ItemHeight(item);
}

uint64_t dimensionOf(const TScanItem& item)
{
    switch (item.PoolKind()) {
    case skImage:
    case skVideo:
        return pixels(item);
    case skAudio:
        // For audio the dimension key is the rate rather than a pixel count.
        return ItemRate(item);
    default:
        return 0;
    }
}

uint64_t numberOf(const TScanItem& item, int32_t key)
{
    switch (key) {
    case ioFileDate:
        return item.LastWrite;
    case ioFileSize:
        return item.Size;
    case ioQuality:
        return uint64_t(ItemQualityScore(item));
    case ioDimension:
        return dimensionOf(item);
    case ioBitrate:
        return GetDataRate(item);
    case ioRate:
        return ItemRate(item);
    case ioDuration:
        return uint64_t(ItemRoundedDuration(item));
    case ioMetadataDate:
        return item.Metadata() ? item.Metadata()->DateTaken : 0;
    default: // ioYear
        return item.Metadata() ? uint16_t(item.Metadata()->Year) : 0;
    }
}

OrderKey makeKey(const TScanItem& item, int32_t key)
{
    OrderKey result;
    switch (formOf(key)) {
    case KeyForm::Number:
        result.Number = numberOf(item, key);
        break;
    case KeyForm::Collated:
        result.Collated = UserSortKey(collatedText(item, key));
        break;
    case KeyForm::Folded:
        result.Folded = MetadataOrderText(item, key);
        break;
    case KeyForm::None:
        // An unknown key leaves every field at its default, so all items compare equal and a
        // stable sort keeps their order.
        break;
    }
    return result;
}

int32_t sign(int64_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Ascending three-way comparison of two keys of the same form.
int32_t compareKeys(const OrderKey& a, const OrderKey& b)
{
    // Collation keys are used only when both sides have one; numeric and folded keys fall through
    // to the fields below.
    if (a.Collated && b.Collated)
        return sign(a.Collated->compare(*b.Collated));
    if (a.Number != b.Number)
        return a.Number < b.Number ? -1 : 1;
    // Code unit by code unit; a text that begins the other sorts first.
    return sign(a.Folded.compare(b.Folded, Qt::CaseSensitive));
}

int32_t compareDirected(const OrderKey& a, const OrderKey& b, int32_t itemOrder)
{
    const int32_t ascending = compareKeys(a, b);
    // A negative item order flips the sign, so larger values sort first.
    return itemOrder < 0 ? -ascending : ascending;
}

// Equal keys fall back on the items' paths, an order that holds from run to
// run; the records' addresses only part two records of one path.
int32_t compareItems(
    const TScanItem* a, const OrderKey& keyA, const TScanItem* b, const OrderKey& keyB, int32_t itemOrder)
{
    if (const int32_t d = compareDirected(keyA, keyB, itemOrder); d != 0)
        return d;
    if (a == b)
        return 0;
    if (const int32_t d = CompareItemPaths(*a, *b); d != 0)
        return d;
    return std::less<const TScanItem*>()(a, b) ? -1 : 1;
}

int64_t sizeChange(uint64_t before, uint64_t after)
{
    // Wraps to the signed difference, which fits for every real file size.
    return int64_t(after - before);
}

} // namespace

int64_t ItemQualityScore(const TScanItem& item)
{
    const double rate = GetDataRate(item);
    const auto channels = uint8_t(item.RowImage.Get(kTfBitsOrChannels));
    const auto codecId = uint32_t(item.RowImage.Get(kTfCodecId));
    double score = 0;
    switch (item.PoolKind()) {
    case skImage: {
        const double area = double(pixels(item));
        const uint16_t formatId = item.Card ? item.Card->FF : 0;
        // Each kind multiplies a format or codec factor by the data rate raised to 0.3 and by a
        // size term. For images the size term is the pixel area, for video the area times channels
        // plus five, and for audio the squared rate over 1000 times a channel weight.
        score = double(ImageFormatQualityFactor(formatId)) * (std::pow(rate, 0.3) * area);
        break;
    }
    case skVideo: {
        const double area = double(pixels(item));
        score = double(VideoCodecQualityFactor(codecId)) * (std::pow(rate, 0.3) * area * (channels + 5));
        break;
    }
    case skAudio: {
        const double s = ItemRate(item) / 1000;
        // Channel counts past the table's end are clamped to its last entry.
        const float weight = AudioChannelWeights[std::min<size_t>(channels, AudioChannelWeights.size() - 1)];
        score = double(AudioCodecQualityFactor(codecId)) * (std::pow(rate, 0.3) * s * s * double(weight));
        break;
    }
    default:
        return 0;
    }
    // Truncated toward zero; kept within the 64-bit range, where a
    // conversion would be undefined.
    constexpr double kLimit = 9223372036854775807.0; // rounds to 2^63
    // Also returns 0 for NaN, since every comparison with NaN is false, as well as for negative
    // scores.
    if (!(score > 0))
        return 0;
    if (score >= kLimit)
        return std::numeric_limits<int64_t>::max();
    return int64_t(score);
}

QString MetadataOrderText(const TScanItem& item, int32_t key)
{
    return foldAscii(metadataText(item, key));
}

int64_t CompareForOrder(const TScanItem& item, const TScanItem& other, int32_t itemOrder)
{
    const int32_t key = keyOf(itemOrder);
    // There is no path tie-break here, so distinct items may compare equal; CompareDuplicatesOrder
    // adds that tie-break.
    return compareDirected(makeKey(item, key), makeKey(other, key), itemOrder);
}

int32_t CompareDuplicatesOrder(const TScanItem& a, const TScanItem& b, int32_t itemOrder)
{
    const int32_t key = keyOf(itemOrder);
    return compareItems(&a, makeKey(a, key), &b, makeKey(b, key), itemOrder);
}

int64_t SortItems(TGroupItems& group, int32_t itemOrder)
{
    // An empty group is refused because the master's size is read just below.
    if (itemOrder == ioNone || group.Count() == 0)
        return 0;
    const std::span<TScanItem*> items = group.ItemsToReorder();
    const uint64_t formerSize = items.front()->Size;
    // Each key is made once per sort: collation keys and quality figures
    // cost more than the comparisons.
    const int32_t key = keyOf(itemOrder);
    std::vector<std::pair<TScanItem*, OrderKey>> keyed;
    keyed.reserve(items.size());
    for (TScanItem* item : items)
        keyed.emplace_back(item, makeKey(*item, key));
    // Equal keys keep the order the group had, whatever the direction.
    std::stable_sort(keyed.begin(), keyed.end(), [itemOrder](const auto& a, const auto& b) {
        return compareDirected(a.second, b.second, itemOrder) < 0;
    });
    // Writes the sorted items back through the span, permuting the group in place.
    std::transform(keyed.begin(), keyed.end(), items.begin(), [](const auto& entry) { return entry.first; });
    return sizeChange(formerSize, items.front()->Size);
}

int64_t ReverseOrder(TGroupItems& group)
{
    const std::span<TScanItem*> items = group.ItemsToReorder();
    // With fewer than two items a reversal changes nothing and the master stays.
    if (items.size() < 2)
        return 0;
    const uint64_t formerSize = items.front()->Size;
    std::reverse(items.begin(), items.end());
    return sizeChange(formerSize, items.front()->Size);
}
