#pragma once

#include <QList>
#include <QString>

// The libraries the about page names: one row per library this build links
// or loads, with the rights notice and the licence its Debian copyright file
// gives, and the help box that lists them. QtCore only.

// One library; any text may be empty, and no row names a version.
struct TDependencyInfo {
    QString Name;
    QString Notice;      // who holds the rights, and the years
    QString Licence;     // the licence's name
    QString LicenceLink; // the licence's text
    QString WebSite;
    QString SourceLink;  // where its source code is
};

using TDependencyInfoList = QList<TDependencyInfo>;

// The rows in the order the box lists them.
TDependencyInfoList MainDependencies();

// The product's and the makers' names as the build sets them.
QString AboutProductName();
QString AboutMakersName();

// The box's text in the tips' markup: who makes the product, then each
// library with only the fields it has.
QString DependenciesHelpText(const TDependencyInfoList& rows, const QString& product, const QString& makers);
