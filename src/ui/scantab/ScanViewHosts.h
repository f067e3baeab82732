#pragma once

#include "engine/ScanViews.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The main window's results area, in which each scan's page is built. The
// area's box layout, when it has one, takes each page below what it holds.
class TScanPageHostWidget : public TScanPageHost {
public:
    explicit TScanPageHostWidget(QWidget* area) : Area(area) {}
    QPointer<QWidget> Area;
};

// The strip above the results in which the tab buttons are placed; it has
// no layout of its own, the scan list places the buttons.
class TScanTabStripWidget : public TScanTabStrip {
public:
    // `rowHeight` is the height of one row of buttons, the strip's height
    // while no button wraps.
    TScanTabStripWidget(QWidget* strip, int32_t rowHeight) : Strip(strip), m_rowHeight(rowHeight) {}

    int32_t Width() const override;
    int32_t MinHeight() const override { return m_rowHeight; }
    void SetHeight(int32_t height) override;
    // Runs `rearrange` whenever the strip's width changes, for as long as
    // `owner` lives: buttons placed while the strip was still hidden,
    // without its final width, would otherwise keep rows made for that width.
    void FollowWidth(QObject* owner, std::function<void()> rearrange) const;

    QPointer<QWidget> Strip;

private:
    const int32_t m_rowHeight;
};
