#include "similarity/ScanFileImageGroup.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "model/ScanItemPairTests.h"
#include "model/ScanItemSimilarity.h"
#include "similarity/ScanMediaBatch.h"
#include "similarity/Imagehash.h"
#include "similarity/ScanFileImageLevels.h"
#include "similarity/ScanFilePairServices.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <set>
#include <unordered_set>
#include <vector>

bool TLockedBucketMap::AddItem(uint16_t key, TScanItem* item, std::span<const uint64_t> hashes)
{
    // Only a batch placed again files an image a second time.
    if (Holds(key, [item](const TImageSlot& slot) { return slot.Item == item; }))
        return false;
    TImageSlot slot{item, {}, hashes.size() > kDctHashHigh ? hashes[kDctHashHigh] : 0};
    const size_t sources[] = {kDctHash, kDctHashLeft, kDctHash180, kDctHashRight, kDctHashFlipV, kDctHashFlipH};
    for (size_t i = 0; i < slot.Hashes.size(); ++i)
        slot.Hashes[i] = hashes.size() > sources[i] ? hashes[sources[i]] : 0;
    File(key, slot);
    return true;
}

namespace ScanFileImage {
namespace {

// The variants whose keys an image is filed under besides its main hash.
constexpr size_t kVariantKeys[] = {kDctHashLeft, kDctHash180, kDctHashRight, kDctHashFlipV, kDctHashFlipH};

// The number of bits set, inline: the slot test runs a dozen of them for
// every image under the searched keys, and for the baseline x86-64 target
// std::popcount is a library call each.
constexpr int32_t Bits(uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int32_t((x * 0x0101010101010101ULL) >> 56);
}

TGroupItems* GroupOf(const TScanItem& item)
{
    return item.GroupState != nullptr ? item.GroupState->Group : nullptr;
}

// The hashes the grouping reads; empty unless the item carries all of them.
std::span<const uint64_t> Fingerprint(const TScanItem& item, int32_t variantCount)
{
    const TSubHashBuffer* buffer = item.SubHashBuffer();
    if (buffer == nullptr || buffer->Hashes().size() < size_t(std::max(variantCount, int32_t(kDctHashHigh) + 1)))
        return {};
    return buffer->Hashes();
}

uint64_t FileSize(const TScanItem& item)
{
    return item.IsLink() ? item.Link()->TargetSize : item.Size;
}

// The level's row and the options, read once per batch.
struct TBatchSettings {
    const TImageSensibility* Row = nullptr;
    TImageCompareLimits Limits;
    int32_t Level = 0;
    uint16_t Mask = 0;
    bool Rotations = false;
    bool Mirrors = false;
    bool Negatives = false;
};

using ScanMediaBatch::TCandidates;

class TBatchGrouping {
public:
    TBatchGrouping(const TImageGrouping& grouping, TGroupsUpdate& update)
        : m_grouping(grouping)
        , m_update(update)
    {
        const TScanCriteria& criteria = grouping.Pool->Scan->Criteria();
        m_settings.Level = criteria.Sensibility;
        m_settings.Row = &ImageSensibility(criteria.Sensibility);
        m_settings.Limits = ImageCompareLimits(criteria.Sensibility);
        m_settings.Mask = grouping.bDefaultSimilarSearch ? m_settings.Row->BucketMask : uint16_t(0);
        m_settings.Rotations = criteria.CritImageRot;
        m_settings.Mirrors = criteria.CritImageSym;
        m_settings.Negatives = criteria.CritImageNegative;
        // The fingerprint comparison admits main hashes below the knee, or
        // within the maximum distance beyond it.
        m_mainDistMax = std::max(m_settings.Limits.DctDistKnee - 1, m_settings.Limits.DctDistMax);
    }

    void Place(TScanItem& item)
    {
        if (GroupOf(item) != nullptr || !item.IsComparable())
            return;
        const std::span<const uint64_t> hashes = Fingerprint(item, m_grouping.VariantCount);
        if (hashes.empty())
            return;
        m_grouped.Clear();
        m_ungrouped.Clear();
        m_tested.clear();
        const std::set<uint16_t> keys = Keys(hashes);
        const std::vector<uint16_t> searched = SearchedKeys(keys);
        // A bucket holds an image once; only an image filed under several of
        // the keys searched (its turned and mirrored forms, an inverted key)
        // could come up twice, and is tested once.
        const bool once = searched.size() > 1;
        for (const uint16_t key : searched)
            Collect(item, hashes, key, once);
        JoinGroup(item);
        PullIn(item);
        for (const uint16_t key : keys)
            m_grouping.Buckets->AddItem(key, &item, hashes);
    }

private:
    std::set<uint16_t> Keys(std::span<const uint64_t> hashes) const
    {
        std::set<uint16_t> keys{KeyOf(hashes[kDctHash])};
        if (m_settings.Rotations || m_settings.Mirrors)
            for (const size_t index : kVariantKeys)
                keys.insert(KeyOf(hashes[index]));
        return keys;
    }

    // The keys and, with negatives, each one's inverse after it, each once.
    std::vector<uint16_t> SearchedKeys(const std::set<uint16_t>& keys) const
    {
        std::vector<uint16_t> searched;
        const auto add = [&searched](uint16_t key) {
            if (std::find(searched.begin(), searched.end(), key) == searched.end())
                searched.push_back(key);
        };
        for (const uint16_t key : keys) {
            add(key);
            if (m_settings.Negatives)
                add(uint16_t(~key & m_settings.Mask));
        }
        return searched;
    }

    uint16_t KeyOf(uint64_t hash) const { return uint16_t(hash & m_settings.Mask); }

    void Collect(TScanItem& item, std::span<const uint64_t> hashes, uint16_t key, bool once)
    {
        const TImageSensibility& row = *m_settings.Row;
        for (const TImageSlot& slot : m_grouping.Buckets->Bucket(key)) {
            if (!MaySimilar(hashes, slot))
                continue;
            TScanItem* candidate = slot.Item;
            // A batch grouped again after a failure finds its own images filed.
            if (candidate == &item)
                continue;
            if (once && !m_tested.insert(candidate).second)
                continue;
            if (!HasFingerprint(*candidate))
                continue;
            if (!TestCandidate(m_grouping, item, *candidate, row.SizeRatioMin, row.BlockDistMax, row.NegativeMargin))
                continue;
            (GroupOf(*candidate) != nullptr ? m_grouped : m_ungrouped).Add(candidate);
        }
    }

    // What the final test needs of the pair's main and variant hashes, read
    // of the image's hashes and the candidate's filed copies; false only
    // for a pair that test would turn away. The fingerprint comparison
    // needs the 128-bit main hashes within the level's distance; a turned
    // or mirrored form must lie near the other's main hash, whichever of
    // the two the pair's order chooses; a negative needs the main hashes
    // nearly all inverted.
    bool MaySimilar(std::span<const uint64_t> hashes, const TImageSlot& slot) const
    {
        const int32_t main = Bits(hashes[kDctHash] ^ slot.Hashes[0]) + Bits(hashes[kDctHashHigh] ^ slot.High);
        if (main <= m_mainDistMax)
            return true;
        const int32_t variantDist = m_settings.Row->VariantDistMax;
        if (variantDist < 0)
            return false;
        if (m_settings.Negatives && main >= 128 - variantDist)
            return true;
        const std::array<uint64_t, 6>& filed = slot.Hashes;
        const auto near = [&](size_t variant) {
            const size_t index = variant - kDctHashLeft + 1;
            return Bits(hashes[kDctHash] ^ filed[index]) <= variantDist ||
                   (hashes.size() > variant && Bits(filed[0] ^ hashes[variant]) <= variantDist);
        };
        if (m_settings.Rotations && (near(kDctHashLeft) || near(kDctHash180) || near(kDctHashRight)))
            return true;
        return m_settings.Mirrors && (near(kDctHashFlipV) || near(kDctHashFlipH));
    }

    // A candidate's hashes may have gone since it was filed (its cache rows
    // lost, its buffer freed): they are loaded again, else the candidate is
    // left out of this image's search with a warning.
    bool HasFingerprint(TScanItem& candidate)
    {
        if (!Fingerprint(candidate, m_grouping.VariantCount).empty())
            return true;
        const int32_t loaded = candidate.LoadSubHashByKind(m_grouping.VariantCount);
        if (loaded != -1 && !Fingerprint(candidate, m_grouping.VariantCount).empty())
            return true;
        ZT_LOG_AT(QStringLiteral("ScanFileImage"), QStringLiteral("ManageItems"),
                  QStringLiteral("Wrong number of SubHash"), LOG_WARNING,
                  candidate.GetLogText(2) + QStringLiteral("\r\nNumSubHash=-1 Expected=") + QString::number(m_grouping.VariantCount));
        return false;
    }

    bool Similar(const TScanItem& item, const TScanItem& candidate) const
    {
        return TestSimilarImage(item, candidate, m_settings.Limits, m_settings.Row->VariantDistMax,
                                m_settings.Rotations, m_settings.Mirrors, m_settings.Negatives);
    }

    void JoinGroup(TScanItem& item)
    {
        for (TScanItem* candidate : m_grouped.List) {
            if (!Similar(item, *candidate))
                continue;
            GroupOf(*candidate)->AddItem(&item);
            m_update.AddGroupedItem(&item);
            return;
        }
    }

    void PullIn(TScanItem& item)
    {
        for (TScanItem* candidate : m_ungrouped.List) {
            if (!Similar(item, *candidate))
                continue;
            if (TGroupItems* group = GroupOf(item)) {
                group->AddItem(candidate);
                m_update.AddGroupedItem(candidate);
            } else {
                // The image being placed leads its new group.
                m_update.AddNewGroup(m_grouping.Pool->AddGroup(&item, candidate));
            }
        }
    }

    const TImageGrouping& m_grouping;
    TGroupsUpdate& m_update;
    TBatchSettings m_settings;
    int32_t m_mainDistMax = 0;
    TCandidates m_grouped;
    TCandidates m_ungrouped;
    std::unordered_set<const TScanItem*> m_tested;
};

} // namespace

bool TestCandidate(const TImageGrouping& grouping, const TScanItem& item, const TScanItem& candidate,
                   float sizeRatioMin, int32_t blockDistMax, int32_t negativeMargin)
{
    const TScanCriteria& criteria = grouping.Pool->Scan->Criteria();
    if (criteria.bCompareContent) {
        if (sizeRatioMin != 0.0f) {
            const uint64_t a = FileSize(item), b = FileSize(candidate);
            const uint64_t larger = std::max(a, b);
            const double ratio = larger == 0 ? 1.0 : double(std::min(a, b)) / double(larger);
            if (double(sizeRatioMin) > ratio)
                return false;
        }
        if (!criteria.CritImageRot && !criteria.CritImageSym) {
            const std::span<const uint64_t> x = Fingerprint(item, grouping.VariantCount);
            const std::span<const uint64_t> y = Fingerprint(candidate, grouping.VariantCount);
            if (x.empty() || y.empty())
                return false;
            const int32_t d = std::popcount(x[kBlockHash] ^ y[kBlockHash]);
            const bool negative = criteria.CritImageNegative && d >= 64 - negativeMargin;
            if (d > blockDistMax && !negative)
                return false;
        }
    }
    if (criteria.bPropertiesCrit && !TestPropertiesCriteria(item, candidate))
        return false;
    if (criteria.bImageMetadataCrit && !TestMetadataCriteria(item, candidate))
        return false;
    return TestImageInfoCriteria(item, candidate);
}

std::unique_ptr<TGroupsUpdate> ManageItems(const TImageGrouping& grouping, const TWorkBatch& batch)
{
    return ScanMediaBatch::PlaceItems<TBatchGrouping>(grouping, batch);
}

} // namespace ScanFileImage
