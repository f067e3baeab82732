#pragma once

#include <QString>

class TfMain;

// The files grid's menu (pmFiles): open the file of the current row, show it
// in the file manager, show its properties. Failures reach the log only.

// The file of the grid's current data row: the cell itself under the two
// file-list roots, else the folder tree's selected node's path joined with
// it; "" without a selected node or a data row.
QString GetSelectedFilePath(const TfMain& form);
