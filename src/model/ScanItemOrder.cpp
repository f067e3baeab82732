/*
 * Orders and matches scan items by one grouping key at a time. CompareByGroupingKey maps each key
 * to the value it reads (sizes, dates, case-insensitive compare texts, the folder, media values,
 * metadata) and reduces it through threeWay to -1, 0 or 1. SameGroupingKey derives equality from
 * that order. Missing compare texts, folders or metadata read as empty or 0, so items lacking them
 * tie.
 */
#include "model/ScanItemOrder.h"

#include "foundation/LibGenPaths.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemMediaValues.h"

namespace {

constexpr uint32_t kSecondsPerDay = 86400;

// Three-way comparison without a subtraction, which could overflow for
// 64-bit values and would not order NaN.
template <typename T>
int64_t threeWay(const T& a, const T& b)
{
    if (a < b)
        return -1;
    return b < a ? 1 : 0;
}

int64_t textsNoCase(const QString& a, const QString& b)
{
    // Only the sign of CompareTextNoCase's result is kept.
    return threeWay(CompareTextNoCase(a, b), 0);
}

const QString& compareText(const TScanItem& item, TCompareText which)
{
    static const QString none;
    // An item without compare texts compares as an empty text for every key.
    return item.CompareTexts() ? (*item.CompareTexts())[which] : none;
}

int64_t compareTexts(const TScanItem& a, const TScanItem& b, TCompareText which)
{
    return textsNoCase(compareText(a, which), compareText(b, which));
}

const QString& folderOf(const TScanItem& item)
{
    static const QString none;
    // An item without a folder compares as an empty path.
    return item.Folder ? *item.Folder : none;
}

uint32_t shootingDay(const TScanItem& item)
{
    const uint32_t taken = item.Metadata() ? item.Metadata()->DateTaken : 0;
    // Truncates to the start of its 86400-second day: 90061 gives 86400. The unknown date 0 stays
    // 0, so undated items share one day.
    return taken - taken % kSecondsPerDay;
}

int16_t yearOf(const TScanItem& item)
{
    return item.Metadata() ? item.Metadata()->Year : 0;
}

bool isRateKey(uint32_t key)
{
    return key == gkRate || key == gkBitrate || key == gkDuration;
}

// Rates, bit rates and durations mean something only for videos and audio
// files: elsewhere they neither order nor match.
bool keyApplies(const TScanItem& a, uint32_t key)
{
    if (!isRateKey(key))
        return true;
    // Only a's pool kind is read.
    const int8_t kind = a.PoolKind();
    return kind == skVideo || kind == skAudio;
}

} // namespace

int64_t CompareByGroupingKey(const TScanItem& a, const TScanItem& b, uint32_t key)
{
    // For a key that does not apply, every pair compares equal.
    if (!keyApplies(a, key))
        return 0;
    switch (key) {
    case gkSizeAndContent:
        return threeWay(a.ContentSize(), b.ContentSize());
    case gkDay:
        return threeWay(a.PackedDate, b.PackedDate);
    case gkDateTime:
        return threeWay(a.FileDate, b.FileDate);
    case gkName:
        return compareTexts(a, b, kCompareBaseName);
    case gkNameAndExt:
        return compareTexts(a, b, kCompareNameLower);
    case gkExt:
        return compareTexts(a, b, kCompareExtension);
    case gkPath:
        // Folders compare case-sensitively, unlike the text keys: "C:/A" and "C:/a" differ.
        return threeWay(QStringView(folderOf(a)).compare(folderOf(b), Qt::CaseSensitive), 0);
    case gkProportion:
        return threeWay(ItemProportion(a), ItemProportion(b));
    case gkRate:
        return threeWay(ItemRate(a), ItemRate(b));
    case gkBitrate:
        return threeWay(GetDataRate(a), GetDataRate(b));
    case gkDuration:
        return threeWay(ItemRoundedDuration(a), ItemRoundedDuration(b));
    case gkCodec: {
        // The choice is read from a's device and used for both items.
        const bool byFamily = a.Device->CompareCodecByFamily();
        return threeWay(GetCodecKey(a, byFamily), GetCodecKey(b, byFamily));
    }
    case gkDeviceName:
        return compareTexts(a, b, kCompareDeviceName);
    case gkShootingDay:
        return threeWay(shootingDay(a), shootingDay(b));
    case gkAngle:
        return threeWay(ItemRotation(a), ItemRotation(b));
    case gkOrientation:
        return threeWay(ItemOrientationClass(a), ItemOrientationClass(b));
    case gkTitle:
        return compareTexts(a, b, kCompareTitle);
    case gkAlbum:
        return compareTexts(a, b, kCompareAlbum);
    case gkArtist:
        return compareTexts(a, b, kCompareArtist);
    case gkGenre:
        return compareTexts(a, b, kCompareGenre);
    case gkComment:
        return compareTexts(a, b, kCompareComment);
    case gkYear:
        return threeWay(yearOf(a), yearOf(b));
    // An unknown key orders nothing: every pair is equal.
    default:
        return 0;
    }
}

// A key that does not apply ties in the order yet never matches here. Two images, for instance,
// never share a duration group.
bool SameGroupingKey(const TScanItem& a, const TScanItem& b, uint32_t key)
{
    // Derived from the order, so that equal items are always neighbours in a
    // sorted list.
    return keyApplies(a, key) && CompareByGroupingKey(a, b, key) == 0;
}
