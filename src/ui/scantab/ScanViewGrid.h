#pragma once

#include "engine/ScanViews.h"
#include "platform/Messages.h"

#include <QMenu>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <memory>
#include <vector>

class QMenu;
class QWidget;
class TScanResultsGrid;
struct TScanCriteria;

// The default cell of a new page's grid: 180 x 120 for identical files
// compared by content, whose cells show no thumbnail, else 174 x 187.
QSize DefaultCellSize(const TScanCriteria& criteria);

// What the maker of a scan's results grid hands back: the grid, its widget
// (named "dgScan", a child of the page's right panel, which frees it) and
// its popup menu, which the page lists with its own. Results is the grid's
// side the end of the scan uses, owned with Grid; none for a grid
// without that side.
struct TScanGridParts {
    std::unique_ptr<TScanGridView> Grid;
    QWidget* Widget = nullptr;
    QMenu* Popup = nullptr;
    TScanResultsGrid* Results = nullptr;
};

class TScanGridMaker {
public:
    virtual ~TScanGridMaker() = default;
    virtual TScanGridParts MakeGrid(TScan& scan, QWidget* parent, QSize defaultCell) = 0;
};
