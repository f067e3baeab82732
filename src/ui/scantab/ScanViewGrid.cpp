#include "ui/scantab/ScanViewGrid.h"

#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItem.h"

#include <QFrame>
#include <QMenu>

QSize DefaultCellSize(const TScanCriteria& criteria)
{
    if (criteria.Mode == smIdentical && criteria.bCompareContent)
        return QSize(180, 120);
    return QSize(174, 187);
}

TScanGridStandIn::TScanGridStandIn(QWidget* parent, QSize defaultCell)
    : m_target([](uint32_t, uintptr_t, intptr_t, std::unique_ptr<platform::MessagePayload>) {})
{
    auto* area = new QFrame(parent);
    area->setObjectName(QStringLiteral("dgScan"));
    area->setFrameShape(QFrame::StyledPanel);
    area->setProperty("DefaultColWidth", defaultCell.width());
    area->setProperty("DefaultRowHeight", defaultCell.height());
    m_area = area;
    // Owned by the area, so that it goes with the page.
    m_popup = new QMenu(area);
    m_popup->setObjectName(QStringLiteral("pmScanGrid"));
}

TScanGridStandIn::~TScanGridStandIn()
{
    delete m_area.data();
}

void TScanGridStandIn::TakeBatch(const TGroupsUpdate& batch)
{
    ++m_batches;
    for (TGroupItems* group : batch.NewGroups) {
        ++m_groups;
        m_shown.push_back(group);
        const std::vector<TScanItem*>& items = group->Items();
        m_files += uint32_t(items.size());
        for (const TScanItem* item : items)
            m_volume += item->Size;
        if (!items.empty())
            m_masters += items.front()->Size;
    }
    for (const TScanItem* item : batch.GroupedItems) {
        ++m_files;
        m_volume += item->Size;
    }
}

TScanGridParts TScanGridStandInMaker::MakeGrid(TScan&, QWidget* parent, QSize defaultCell)
{
    auto grid = std::make_unique<TScanGridStandIn>(parent, defaultCell);
    TScanGridParts parts;
    parts.Widget = grid->Widget();
    parts.Popup = grid->Popup();
    parts.Grid = std::move(grid);
    return parts;
}
