/*
 * Releases finished batches in list order. Hold files each batch under its list and its first
 * position. TakeNext moves a cursor for each list through held batches that follow on without
 * gaps. TakeAny drains what is left, whatever the gaps.
 */
#include "similarity/ScanMediaBatchOrder.h"

#include <algorithm>

void TBatchOrder::Reset(const std::vector<const TGroupPoolDevice*>& lists)
{
    m_lists = lists;
    m_next.assign(lists.size(), 0);
    m_current = 0;
    m_held.clear();
}

size_t TBatchOrder::ListOf(const TWorkBatch& batch) const
{
    const auto it = std::find(m_lists.begin(), m_lists.end(), batch.Device);
    // A device not in m_lists gives m_lists.size(), so its batches sort after every known list and
    // TakeNext never reaches them.
    return size_t(it - m_lists.begin());
}

void TBatchOrder::Hold(const TWorkBatch& batch, bool group)
{
    if (batch.Items == nullptr || batch.Last < batch.First)
        return;
    // A list the order was not told of comes after all the others.
    m_held[{ListOf(batch), batch.First}] = Held{batch, group};
}

bool TBatchOrder::TakeNext(TWorkBatch& batch)
{
    while (m_current < m_lists.size()) {
        const TGroupPoolDevice& list = *m_lists[m_current];
        int32_t& next = m_next[m_current];
        if (next >= int32_t(list.Items.size())) {
            ++m_current;
            continue;
        }
        const auto it = m_held.find({m_current, next});
        // There is a gap at the cursor: the batch covering it has not finished yet, so nothing
        // further is released.
        if (it == m_held.end())
            return false;
        const Held held = it->second;
        m_held.erase(it);
        // For example, a batch 0..49 moves the cursor to 50, whether it is grouped or passed over.
        next = held.Batch.Last + 1;
        if (held.Group) {
            batch = held.Batch;
            return true;
        }
    }
    return TakeAny(batch);
}

bool TBatchOrder::TakeAny(TWorkBatch& batch)
{
    while (!m_held.empty()) {
        const Held held = m_held.begin()->second;
        m_held.erase(m_held.begin());
        if (held.Group) {
            batch = held.Batch;
            return true;
        }
    }
    return false;
}
