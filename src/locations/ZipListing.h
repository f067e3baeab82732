#pragma once

#include "platform/FileFacts.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>

// One entry of an archive's listing.
struct TZipItem {
    // The date and time the listing shows (the archive's local time), taken
    // as they are, with no time-zone change; 0 when the listing shows none.
    platform::FileTime LastWriteTime = 0;
    // The uncompressed size; -1 (every bit set) when the listing shows none.
    int64_t Size = -1;
    QString Folder; // inside the archive, without a trailing "/"; empty at the root
    QString FileName;
};

enum class ZipLineKind {
    File,
    Folder,    // dropped: a listing names files only
    Malformed, // not a line of the tool's listing table
};

// Reads one line of the listing table by the tool's fixed columns: date and
// time in 1-19, attributes from 21 ("D" a folder), the size right-aligned in
// 27-38, the compressed size in 40-51, the inner path from 54 to the end. A
// number wider than its column pushes the later columns to the right, as the
// tool prints it. `item` is filled for a File only.
ZipLineKind ParseListingLine(QStringView line, TZipItem& item);

struct ZipListing {
    bool hasTable = false;      // the rule line above the entries was found
    QList<TZipItem> items;      // in listing order
    QStringList malformedLines; // skipped, for the log
};

// Finds the table between the rule lines of 19 "-" (the closing one may be
// missing) in the tool's output and reads each of its lines. Only a line
// feed ends a line: a name keeps every other character as the tool printed
// it, bytes that are not UTF-8 included (as escapes), while the tool prints
// a line feed inside a name as "_".
ZipListing ParseListing(const QString& output);
