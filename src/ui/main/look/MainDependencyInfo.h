#pragma once

#include <QList>
#include <QString>

// One entry of the list of libraries the about page shows; any text may be
// empty.
struct DependencyInfo {
    QString Name;
    QString Credit;      // who holds the rights
    QString Licence;
    QString LicenceUrl;  // the licence's text
    QString HomeUrl;
    QString BinariesUrl;
};

using DependencyInfoList = QList<DependencyInfo>;
