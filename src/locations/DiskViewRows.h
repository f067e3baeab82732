#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One row of the files grid beside the location tree: the name (a whole path
// for the hand-made lists, a file name for a folder listing, kept lossless so
// it can be opened again), the size text and the date text. Both texts are
// empty when the file's facts cannot be read.
struct TFileRow {
    QString Name;
    QString SizeText;
    QString DateText;
};

// "1 234 B": the size as the files grid writes it.
QString FileRowSizeText(int64_t size);

// The rows of a hand-made file list, in the list's order. A file that has
// vanished or cannot be reached since it was added keeps its row with empty
// size and date cells.
std::vector<TFileRow> FileListRows(const QStringList& list, int32_t dateFormatIndex);

// Puts a hand-made file list in the order it is shown: alphabetical ignoring
// case, with names that differ only in case kept apart (Linux file names are
// case-sensitive, so a.jpg and A.jpg are two files) and exact repeats dropped.
void NormalizeFileList(QStringList& list);
