#pragma once

#include <QByteArray>
#include <QString>

// A name is handed to the tool on its command line only as UTF-8, which a
// member name holding bytes that are not UTF-8 is not. Such a name goes in a
// list file instead (the switches -scsUTF-16LE -i@file), in UTF-16LE with
// each of those bytes as the character U+EF00 + byte, the form in which the
// tool keeps it; the tool then finds the member by its very bytes.

// The list file's content: the pattern and a line feed.
QByteArray ZipNameListContent(const QString& pattern);

