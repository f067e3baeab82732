#pragma once

// What the metadata list holds, without the widget: its cells after a fill,
// the map address of the file's position, and the text it copies.

#include <QList>
#include <QString>
#include <QStringList>

// The map service's search address; the position follows as "lat,lon".
inline constexpr char kExifMapSearch[] = "https://www.google.com/maps?q=";

struct TExifListContent {
    // Row 0 is the header; every row has two cells.
    QList<QStringList> Rows;
    // Empty when the file has no position.
    QString MapQuery;
};

// The cells for `names` and `values` under the header texts, with the
// "GPS" row last when `gps` holds latitude and longitude texts: the row
// shows each cut to 8 characters, the map query the whole of each; decimal
// commas become points in both.
TExifListContent ExifListContent(const QString& nameHeader, const QString& valueHeader, const QStringList& names,
                                 const QStringList& values, const QStringList& gps);

// Every row's two trimmed cells with a tab between them, "\n" after each,
// and after the header a line of "=" as long as the header line.
QString ExifClipboardText(const QList<QStringList>& rows);
