#include "ui/results/ScanGridOrder.h"

#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsOrder.h"
#include "model/ScanItem.h"
#include "model/ScanItemMediaValues.h"
#include "ui/results/ScanGridModel.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <optional>

namespace {

static_assert(goModel - goTitle == ioModel - ioTitle && goGenre - goTitle == ioGenre - ioTitle,
              "the metadata texts of both orders line up");

// One group's key under one code, made once per sort.
struct GroupKey {
    TGroupItems* Group = nullptr;
    uint64_t Major = 0;
    uint64_t Minor = 0;
    std::optional<QCollatorSortKey> Collated;
    QString Folded;
};

const QCollator& caseKeepingCollator()
{
    thread_local std::optional<QCollator> collator;
    const QLocale locale;
    if (!collator || collator->locale() != locale) {
        collator.emplace(locale);
        collator->setCaseSensitivity(Qt::CaseSensitive);
    }
    return *collator;
}

int8_t poolKindOf(const TGroupItems& group)
{
    return group.Pool ? group.Pool->PoolKind() : int8_t(0);
}

uint64_t dimensionOf(const TScanItem& master, int8_t kind)
{
    switch (kind) {
    case skImage:
    case skVideo:
        return uint64_t(ItemWidth(master)) * ItemHeight(master);
    case skAudio:
        return ItemRate(master);
    default:
        return 0;
    }
}

GroupKey makeKey(TGroupItems* group, int32_t key)
{
    GroupKey result;
    result.Group = group;
    const TScanItem* master = group->Count() > 0 ? group->Items().front() : nullptr;
    const uint64_t masterSize = master ? master->Size : 0;
    switch (key) {
    case goSelected:
        result.Major = uint64_t(group->CountSelected(false));
        break;
    case goCount:
        result.Major = uint64_t(group->Count());
        break;
    case goVolume:
        result.Major = group->Volume >= masterSize ? group->Volume - masterSize : 0;
        break;
    case goMasterSize:
        result.Major = masterSize;
        break;
    case goMediaType:
        result.Major = uint64_t(uint32_t(group->GroupType));
        // The pool kind runs the other way: audio before video before images.
        result.Minor = uint64_t(3 - std::clamp<int>(poolKindOf(*group), 0, 3));
        break;
    case goMasterName:
        result.Collated = caseKeepingCollator().sortKey(master && master->Name ? *master->Name : QString());
        break;
    case goDimensions: {
        // Masters of different kinds are kept apart by kind rather than
        // called equal, which would leave the order without a rule.
        const int8_t kind = poolKindOf(*group);
        result.Major = uint64_t(uint8_t(kind));
        result.Minor = master ? dimensionOf(*master, kind) : 0;
        break;
    }
    case goMetaDate:
        result.Major = master && master->Metadata() ? master->Metadata()->DateTaken : 0;
        break;
    case goYear:
        result.Major = master && master->Metadata() ? uint16_t(master->Metadata()->Year) : 0;
        break;
    default:
        // Texts of the metadata, read as the files' orders read them; an
        // absent record counts as empty texts, so that every pair of groups
        // compares the same way whichever other groups stand around them.
        result.Folded = master ? MetadataOrderText(*master, key - goTitle + ioTitle) : QString();
        break;
    }
    return result;
}

int32_t compareAscending(const GroupKey& a, const GroupKey& b)
{
    if (a.Collated && b.Collated) {
        const int c = a.Collated->compare(*b.Collated);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.Major != b.Major)
        return a.Major < b.Major ? -1 : 1;
    if (a.Minor != b.Minor)
        return a.Minor < b.Minor ? -1 : 1;
    const int c = a.Folded.compare(b.Folded, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

void SortGroups(std::vector<TGroupItems*>& groups, int32_t groupsOrder)
{
    if (groupsOrder == 0 || groupsOrder < -kGroupsOrderKeys || groupsOrder > kGroupsOrderKeys)
        return;
    const int32_t key = groupsOrder < 0 ? -groupsOrder : groupsOrder;
    // The metadata keys run the other way round.
    const bool largestFirst = (groupsOrder < 0) != (key >= goMetaDate);
    std::vector<GroupKey> keyed;
    keyed.reserve(groups.size());
    for (TGroupItems* group : groups)
        keyed.push_back(makeKey(group, key));
    std::stable_sort(keyed.begin(), keyed.end(), [largestFirst](const GroupKey& a, const GroupKey& b) {
        const int32_t c = compareAscending(a, b);
        if (c != 0)
            return largestFirst ? c > 0 : c < 0;
        return a.Group->GroupNo < b.Group->GroupNo;
    });
    std::transform(keyed.begin(), keyed.end(), groups.begin(), [](const GroupKey& k) { return k.Group; });
}

int64_t SortFilesOfGroups(const std::vector<TGroupItems*>& groups, int32_t itemOrder)
{
    int64_t change = 0;
    if (itemOrder == 0)
        return change;
    for (TGroupItems* group : groups)
        change += SortItems(*group, itemOrder);
    return change;
}

int64_t ReverseFilesOfGroups(const std::vector<TGroupItems*>& groups)
{
    int64_t change = 0;
    for (TGroupItems* group : groups)
        change += ReverseOrder(*group);
    return change;
}

void TScanGridModel::ApplyDuplicatesOrder(int32_t itemOrder)
{
    m_masterVolume += uint64_t(SortFilesOfGroups(*m_groups, itemOrder));
}

void TScanGridModel::ReverseDuplicatesOrder()
{
    m_masterVolume += uint64_t(ReverseFilesOfGroups(*m_groups));
}

void TScanGridModel::SortShownGroups(int32_t groupsOrder)
{
    SortGroups(*m_groups, groupsOrder);
}

void TScanGridModel::ReverseShownGroups()
{
    std::reverse(m_groups->begin(), m_groups->end());
}
