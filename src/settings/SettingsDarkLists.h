#pragma once

#include <QByteArray>
#include <QString>

// The extension dark lists of key Extensions: extensions that get no generic
// card of a file kind, neither from the system's file classes nor from the
// program's built-in list of the kind. A list is ".ext|" entries one after
// another, lower case, each closed by "|".

enum class TDarkListKind { Image, Video, Audio, Text, Doc };

// The list in force for a kind (ImageDarkExt, VideoDarkExt, ...).
QByteArray DarkList(TDarkListKind kind);

// Whether `extension` (with its dot, any case) is a whole entry of the
// list: ".tiff|" does not hold ".tif". Entries are compared as written, so
// an entry in capitals, or a last one missing its "|", holds nothing.
bool DarkListHolds(const QByteArray& list, const QString& extension);
