#include "similarity/ScanFileAudioGroup.h"

#include "db/DBLiteDescTables.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "model/ScanItemPairTests.h"
#include "model/ScanItemSimilarity.h"
#include "model/ScanItemSubHash.h"
#include "similarity/ScanMediaBatch.h"
#include "similarity/AudioHashBuilder.h"

#include <algorithm>
#include <exception>
#include <set>
#include <vector>

namespace ScanFileAudio {
namespace {

TGroupItems* GroupOf(const TScanItem& item)
{
    return item.GroupState != nullptr ? item.GroupState->Group : nullptr;
}

std::span<const uint32_t> Words(const TScanItem& item)
{
    const TSubHashBuffer* buffer = item.SubHashBuffer();
    if (buffer == nullptr || buffer->Words().size() < kAudioFingerprintWords)
        return {};
    return buffer->Words().first(kAudioFingerprintWords);
}

uint64_t FileSize(const TScanItem& item)
{
    return item.IsLink() ? item.Link()->TargetSize : item.Size;
}

uint32_t AudibleDuration(const TScanItem& item)
{
    return uint32_t(item.RowImage.Get(kTfDurationMsHigh));
}

using ScanMediaBatch::TCandidates;

class TBatchGrouping {
public:
    TBatchGrouping(const TAudioGrouping& grouping, TGroupsUpdate& update)
        : m_grouping(grouping)
        , m_update(update)
        , m_row(AudioSensibility(grouping.Pool->Scan->Criteria().Sensibility))
        , m_mask(grouping.bDefaultSimilarSearch ? m_row.BucketMask : uint16_t(0))
    {
    }

    void Place(TScanItem& item)
    {
        if (GroupOf(item) != nullptr || !item.IsComparable())
            return;
        m_grouped.Clear();
        m_ungrouped.Clear();
        const std::set<uint16_t> keys = Keys(item);
        for (const uint16_t key : keys)
            Collect(item, key);
        for (TScanItem* candidate : m_grouped.List) {
            if (Loaded(*candidate) && Similar(item, *candidate)) {
                GroupOf(*candidate)->AddItem(&item);
                m_update.AddGroupedItem(&item);
                break;
            }
        }
        // Members pulled into a group the item joined are news of their
        // own; those of a group it opens come with the group.
        const bool joined = GroupOf(item) != nullptr;
        for (TScanItem* candidate : m_ungrouped.List) {
            if (!Loaded(*candidate) || !Similar(item, *candidate))
                continue;
            if (TGroupItems* group = GroupOf(item)) {
                group->AddItem(candidate);
                if (joined)
                    m_update.AddGroupedItem(candidate);
            } else {
                m_update.AddNewGroup(m_grouping.Pool->AddGroup(&item, candidate));
            }
        }
        for (const uint16_t key : keys)
            m_grouping.Buckets->AddItem(key, &item, Words(item));
    }

private:
    // An item without its words has no key and is compared with nothing.
    std::set<uint16_t> Keys(const TScanItem& item) const
    {
        std::set<uint16_t> keys;
        const std::span<const uint32_t> words = Words(item);
        const size_t count = words.empty() ? 0 : std::min<size_t>(size_t(m_row.KeyWordCount), words.size());
        for (size_t w = 0; w < count; ++w)
            keys.insert(uint16_t(words[w] & m_mask));
        return keys;
    }

    void Collect(TScanItem& item, uint16_t key)
    {
        const std::span<const uint32_t> words = Words(item);
        const bool everyBlock = m_row.BlockMismatchMax == 0;
        for (const TAudioBuckets::TSlot& slot : m_grouping.Buckets->Bucket(key)) {
            if (everyBlock && !AudioWordsSimilar(words.first(3), slot.FirstBlock, m_row.WordDistMax, 0))
                continue;
            const TAudioFiled* filed = slot.Filed;
            TScanItem* candidate = filed != nullptr ? filed->Item : nullptr;
            // A batch grouped again after a failure finds its own files filed.
            if (candidate == nullptr || candidate == &item)
                continue;
            // Most files under a key are not similar at all: the words they
            // were filed with turn them away before they cost a pre-test and
            // a place in a list; the final test reads the item's own words.
            if (!AudioWordsSimilar(words, filed->Words, m_row.WordDistMax, m_row.BlockMismatchMax))
                continue;
            if (!TestCandidate(m_grouping, item, *candidate, m_row.SizeRatioMin, m_row.DurationRatioMin))
                continue;
            (GroupOf(*candidate) != nullptr ? m_grouped : m_ungrouped).Add(candidate);
        }
    }

    // A candidate's words may have gone since it was filed: they are loaded
    // again, else the candidate is left out with a warning.
    bool Loaded(TScanItem& candidate) const
    {
        if (!Words(candidate).empty())
            return true;
        if (candidate.LoadSubHashByKind(0) != -1 && !Words(candidate).empty())
            return true;
        ZT_LOG_AT(QStringLiteral("ScanFileAudio"), QStringLiteral("ManageItems"),
                  QStringLiteral("Wrong number of SubHash"), LOG_WARNING,
                  candidate.GetLogText(2) + QStringLiteral("\r\nNumSubHash=-1 Expected=24"));
        return false;
    }

    bool Similar(const TScanItem& item, const TScanItem& candidate) const
    {
        return TestSimilarAudio(item, candidate, m_row.WordDistMax, m_row.BlockMismatchMax);
    }

    const TAudioGrouping& m_grouping;
    TGroupsUpdate& m_update;
    const TAudioSensibility& m_row;
    const uint16_t m_mask;
    TCandidates m_grouped;
    TCandidates m_ungrouped;
};

} // namespace

} // namespace ScanFileAudio

bool TAudioBuckets::AddItem(uint16_t key, TScanItem* item, std::span<const uint32_t> words)
{
    TAudioFiled*& entry = m_entryOf[item];
    if (entry == nullptr) {
        entry = &m_entries.emplace_back();
        entry->Item = item;
        std::copy_n(words.begin(), std::min(words.size(), entry->Words.size()), entry->Words.begin());
    } else if (Holds(key, [entry](const TAudioSlot& slot) { return slot.Filed == entry; })) {
        // Only a batch placed again files an item a second time.
        return false;
    }
    File(key, {entry, {entry->Words[0], entry->Words[1], entry->Words[2]}});
    return true;
}

namespace ScanFileAudio {

const TAudioSensibility& AudioSensibility(int32_t level)
{
    if (level < 0 || level >= kAudioSensibilityLevels)
        throw MAKE_EXCEPTION_EX(QStringLiteral("Sensibility level out of range"), LOG_ERROR,
                                QStringLiteral("Level=%1").arg(level), -1);
    return kAudioSensibilityTable[size_t(level)];
}

float AudioRatio(uint64_t a, uint64_t b)
{
    const uint64_t larger = std::max(a, b);
    if (larger == 0)
        return 1.0f;
    return float(double(std::min(a, b)) / double(larger));
}

bool TestCandidate(const TAudioGrouping& grouping, const TScanItem& item, const TScanItem& candidate,
                   float sizeRatioMin, float durationRatioMin)
{
    const TScanCriteria& criteria = grouping.Pool->Scan->Criteria();
    if (criteria.bCompareContent) {
        if (sizeRatioMin != 0.0f && sizeRatioMin > AudioRatio(FileSize(item), FileSize(candidate)))
            return false;
        if (grouping.bCompareDurationAudio &&
            durationRatioMin > AudioRatio(AudibleDuration(item), AudibleDuration(candidate)))
            return false;
    }
    if (criteria.bPropertiesCrit && !TestPropertiesCriteria(item, candidate))
        return false;
    if (criteria.bAudioMetadataCrit && !TestMetadataCriteria(item, candidate))
        return false;
    return TestAudioInfoCriteria(item, candidate);
}

std::unique_ptr<TGroupsUpdate> ManageItems(const TAudioGrouping& grouping, const TWorkBatch& batch)
{
    return ScanMediaBatch::PlaceItems<TBatchGrouping>(grouping, batch);
}

} // namespace ScanFileAudio
