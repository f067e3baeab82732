#pragma once

#include <QStringList>

class QTableWidget;

// Fills the page's metadata list with an item's metadata: names, values and
// the GPS values. The results grid brings the full filling; until then the
// stand-in below writes names and values into the list's two columns.
class TExifGridFiller {
public:
    virtual ~TExifGridFiller() = default;
    virtual void FillExifGrid(QTableWidget* grid, const QStringList& names, const QStringList& values,
                              const QStringList& gps) = 0;
};

class TExifGridStandIn : public TExifGridFiller {
public:
    void FillExifGrid(QTableWidget* grid, const QStringList& names, const QStringList& values,
                      const QStringList& gps) override;
};
