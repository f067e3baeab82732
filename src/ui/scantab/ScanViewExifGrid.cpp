#include "ui/scantab/ScanViewExifGrid.h"

#include <QTableWidget>

void TExifGridStandIn::FillExifGrid(QTableWidget* grid, const QStringList& names, const QStringList& values,
                                    const QStringList&)
{
    grid->setRowCount(int(names.size()));
    for (qsizetype row = 0; row < names.size(); ++row) {
        grid->setItem(int(row), 0, new QTableWidgetItem(names[row]));
        grid->setItem(int(row), 1, new QTableWidgetItem(row < values.size() ? values[row] : QString()));
    }
    grid->show();
}
