#pragma once

#include "ui/scantab/ScanViewGrid.h"

// Makes the results grid of a scan's page in place of the stand-in.
class TScanGridResultsMaker : public TScanGridMaker {
public:
    TScanGridParts MakeGrid(TScan& scan, QWidget* parent, QSize defaultCell) override;
};
