#pragma once

#include <QString>

#include <cstdint>

class QFontMetrics;
class TScanItem;

// A text of the language table, or its English form when the table has none.
QString GridText(int32_t id, const char* english);

// The fourth text line of a file's cell: the left part at the text x, the
// right part right-aligned. `similarity` is the degree to show, or negative
// for none; `colWidth` is the width of the cell's column. Empty for the
// identical-files pool and for a file whose media information is not known.
struct TCellExtraLine {
    QString Left;
    QString Right;
};
TCellExtraLine CellExtraLine(const TScanItem& item, int8_t poolKind, int32_t similarity, int32_t colWidth);

// The two parts of a cell line fitted into `width` pixels so that they never
// touch: the left part whole where it fits (else shortened), the right part
// shortened to the room left after a gap of two blanks, and dropped when not
// even its first letter would show.
TCellExtraLine FitCellLine(const TCellExtraLine& parts, int32_t width, const QFontMetrics& metrics);
