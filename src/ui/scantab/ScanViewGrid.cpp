#include "ui/scantab/ScanViewGrid.h"

#include "model/ScanGroupCriteria.h"

QSize DefaultCellSize(const TScanCriteria& criteria)
{
    if (criteria.Mode == smIdentical && criteria.bCompareContent)
        return QSize(180, 120);
    return QSize(174, 187);
}
