/*
 * Turns a key press on the results grid into a command, moves a scroll position by whole cells,
 * and moves a single selection with the arrow keys. MapGridKey checks the digits, Space/F10 and
 * "=" in code first, then walks the kRows table in order and takes the first row whose key, keypad
 * need and Ctrl/Shift conditions all match. ScrollByKey and ScrollToShow take values and return
 * new ones, so the caller applies the result to the grid. MoveSelectionByKey is the only function
 * here that changes state, and it acts only through the model's selection calls.
 */
#include "ui/results/ScanGridKeys.h"

#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "ui/results/ScanGridModel.h"

#include <algorithm>
#include <iterator>

namespace {

// A modifier of a row: held, not held, or either.
enum class Held : uint8_t { Either, Yes, No };

// One binding of the key table: a key with the Ctrl and Shift state it needs, the command to run,
// and the command's argument. Item is the objectName of the popup item to run, or null for
// commands that are not popup items. Value is the command's number (an arrow key, or a zoom step
// of +1 or -1). Mode is the scan state that must hold for the key to act.
struct KeyRow {
    int Key;
    bool Keypad; // a key of the numeric pad's own
    Held Ctrl;
    Held Shift;
    TGridKeyCommand Command;
    const char* Item;
    int32_t Value;
    TGridKeyMode Mode;
};

using C = TGridKeyCommand;
// One-letter aliases keep each table row on one line: E accepts the modifier either way, Y needs
// it held, N needs it up.
constexpr Held E = Held::Either;
constexpr Held Y = Held::Yes;
constexpr Held N = Held::No;
constexpr TGridKeyMode Any = TGridKeyMode::Any;

// Scanned top to bottom and the first match wins, so rows for the same key must not overlap. For
// example, Ctrl+P without Shift matches miGoPrevDuplicate, Ctrl+Shift+P matches miGoPrevGroup, and
// P without Ctrl matches PlaySelected. Keypad rows match only when KeypadModifier is set, so "-"
// on the main keyboard matches no row and maps to None.
constexpr KeyRow kRows[] = {
    {Qt::Key_Escape, false, E, E, C::Escape, nullptr, 0, Any},
    {Qt::Key_End, false, E, Y, C::LastCol, nullptr, 0, Any},
    {Qt::Key_End, false, E, N, C::LastRow, nullptr, 0, Any},
    {Qt::Key_Home, false, E, Y, C::FirstCol, nullptr, 0, Any},
    {Qt::Key_Home, false, E, N, C::FirstRow, nullptr, 0, Any},
    {Qt::Key_Left, false, N, E, C::MoveSelection, nullptr, Qt::Key_Left, Any},
    {Qt::Key_Up, false, N, E, C::MoveSelection, nullptr, Qt::Key_Up, Any},
    {Qt::Key_Right, false, N, E, C::MoveSelection, nullptr, Qt::Key_Right, Any},
    {Qt::Key_Down, false, N, E, C::MoveSelection, nullptr, Qt::Key_Down, Any},
    {Qt::Key_Left, false, Y, N, C::ColLeft, nullptr, 0, Any},
    {Qt::Key_Left, false, Y, Y, C::ViewLeft, nullptr, 0, Any},
    {Qt::Key_Right, false, Y, N, C::ColRight, nullptr, 0, Any},
    {Qt::Key_Right, false, Y, Y, C::ViewRight, nullptr, 0, Any},
    {Qt::Key_Up, false, Y, Y, C::ViewUp, nullptr, 0, Any},
    {Qt::Key_Down, false, Y, Y, C::ViewDown, nullptr, 0, Any},
    {Qt::Key_Delete, false, E, E, C::Item, "miDeleteSelected", 0, Any},
    {Qt::Key_A, false, Y, N, C::Item, "miSelectAll", 0, Any},
    {Qt::Key_A, false, Y, Y, C::Item, "miSelectWholeGroups", 0, Any},
    {Qt::Key_C, false, Y, E, C::Item, "miCopyToFolder", 0, Any},
    {Qt::Key_D, false, Y, E, C::Item, "miDupByDate", 0, Any},
    {Qt::Key_E, false, Y, N, C::Item, "miDupByExt", 0, Any},
    {Qt::Key_E, false, Y, Y, C::Item, "miGrpByMediaType", 0, TGridKeyMode::NotIdentical},
    {Qt::Key_F, false, Y, E, C::Item, "miLocateItem", 0, Any},
    {Qt::Key_H, false, Y, N, C::Item, "miHideSelected", 0, Any},
    {Qt::Key_H, false, Y, Y, C::Item, "miHideGroups", 0, Any},
    {Qt::Key_I, false, Y, E, C::Item, "miInvertAll", 0, Any},
    {Qt::Key_J, false, Y, E, C::Item, "miDupByPathName", 0, Any},
    {Qt::Key_K, false, Y, N, C::Item, "miDupByName", 0, Any},
    {Qt::Key_K, false, Y, Y, C::Item, "miGrpByMasterName", 0, Any},
    {Qt::Key_M, false, Y, N, C::Item, "miMoveToFolder", 0, Any},
    {Qt::Key_M, false, Y, Y, C::Item, "miMoveToStorage", 0, Any},
    {Qt::Key_N, false, Y, N, C::Item, "miGoNextDuplicate", 0, Any},
    {Qt::Key_N, false, Y, Y, C::Item, "miGoNextGroup", 0, Any},
    {Qt::Key_O, false, Y, E, C::Item, "miOpenSelected", 0, Any},
    {Qt::Key_P, false, Y, N, C::Item, "miGoPrevDuplicate", 0, Any},
    {Qt::Key_P, false, Y, Y, C::Item, "miGoPrevGroup", 0, Any},
    {Qt::Key_P, false, N, E, C::PlaySelected, nullptr, 0, Any},
    {Qt::Key_Q, false, Y, N, C::Item, "miDupByQuality", 0, Any},
    {Qt::Key_Q, false, Y, Y, C::Item, "miGrpByCount", 0, Any},
    {Qt::Key_R, false, Y, N, C::Item, "miDupByDimensions", 0, Any},
    {Qt::Key_R, false, Y, Y, C::Item, "miGrpByDimensions", 0, Any},
    {Qt::Key_S, false, Y, N, C::Item, "miDupBySize", 0, Any},
    {Qt::Key_S, false, Y, Y, C::Item, "miGrpByMasterSize", 0, Any},
    {Qt::Key_S, false, N, Y, C::Item, "miSelectAssistant", 0, Any},
    {Qt::Key_T, false, Y, E, C::Item, "miForceAsNotSimilar", 0, Any},
    {Qt::Key_U, false, Y, E, C::Item, "miUnselectAll", 0, Any},
    {Qt::Key_V, false, Y, Y, C::Item, "miGrpByVolume", 0, Any},
    {Qt::Key_W, false, Y, E, C::Item, "miSelectAllButMaster", 0, Any},
    {Qt::Key_X, false, Y, N, C::Item, "miDupReverse", 0, Any},
    {Qt::Key_X, false, Y, Y, C::ReverseGroups, nullptr, 0, Any},
    {Qt::Key_Y, false, Y, Y, C::OrderBothBySize, nullptr, 0, Any},
    {Qt::Key_Z, false, Y, E, C::Item, "miCopyPath", 0, Any},
    {Qt::Key_Asterisk, true, Y, E, C::Item, "miSelectAllHighlighted", 0, Any},
    {Qt::Key_Asterisk, true, N, E, C::Item, "miHlGroup", 0, Any},
    {Qt::Key_Plus, true, Y, N, C::Item, "miDupAscending", 0, Any},
    {Qt::Key_Plus, true, Y, Y, C::Item, "miGrpAscending", 0, Any},
    {Qt::Key_Plus, true, N, E, C::Zoom, nullptr, 1, Any},
    {Qt::Key_Minus, true, Y, N, C::Item, "miDupDescending", 0, Any},
    {Qt::Key_Minus, true, Y, Y, C::Item, "miGrpDescending", 0, Any},
    {Qt::Key_Minus, true, N, E, C::Zoom, nullptr, -1, Any},
    {Qt::Key_Slash, true, E, E, C::Item, "miHlCancel", 0, Any},
    {Qt::Key_F2, false, E, E, C::Item, "miShowSimilarity", 0, TGridKeyMode::Similar},
    {Qt::Key_F3, false, E, E, C::Item, "miShowSingleItems", 0, Any},
    {Qt::Key_F4, false, E, E, C::Item, "miShowHidden", 0, Any},
    {Qt::Key_F5, false, E, E, C::Item, "miRefreshDisplay", 0, Any},
    {Qt::Key_F11, false, E, E, C::Item, "miFullScreen", 0, Any},
};

// Either accepts both states; Yes needs the modifier held and No needs it up, so (condition ==
// Yes) must equal held.
bool matches(Held condition, bool held)
{
    return condition == Held::Either || (condition == Held::Yes) == held;
}

} // namespace

TGridKeyAction MapGridKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);

    // Qt numbers Key_0 to Key_9 in a row, so the digit is the offset, e.g. Key_7 gives Value 7.
    // The main keyboard and the pad act alike, and Shift and Alt are not tested.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        TGridKeyAction action;
        action.Command = ctrl ? C::SelectColour : C::HighlightColour;
        action.Value = key - Qt::Key_0;
        return action;
    }
    // With Alt held, the default action is returned, whose command is None.
    if (key == Qt::Key_Space || key == Qt::Key_F10) {
        TGridKeyAction action;
        if (!alt) {
            action.Command = C::Viewer;
            action.Mode = TGridKeyMode::NotIdentical;
        }
        return action;
    }
    // "=" shifted is "+" on the main keyboard.
    if (key == Qt::Key_Equal || (key == Qt::Key_Plus && !keypad)) {
        TGridKeyAction action;
        // Value stays 0, which the header defines as the middle zoom step; the keypad "+" is left
        // to the table, where it gives +1.
        action.Command = C::Zoom;
        return action;
    }
    for (const KeyRow& row : kRows) {
        // A row with Keypad false matches with or without KeypadModifier, and Alt is never tested
        // here. For example, Ctrl+Shift+S fails the S row that needs Shift up, then matches
        // miGrpByMasterSize.
        if (row.Key != key || (row.Keypad && !keypad) || !matches(row.Ctrl, ctrl) || !matches(row.Shift, shift))
            continue;
        TGridKeyAction action;
        action.Command = row.Command;
        action.Value = row.Value;
        action.Mode = row.Mode;
        // Rows without an item leave Item empty, so the action equals a default-built one in every
        // field except those copied above.
        if (row.Item != nullptr)
            action.Item = QString::fromLatin1(row.Item);
        return action;
    }
    return {};
}

// Row and column numbers start at 1. LastCol and LastRow ask for the count itself and rely on the
// grid to clamp it; they change nothing when the last column or row already fits.
TGridView ScrollByKey(TGridKeyCommand command, TGridView view)
{
    switch (command) {
    case C::LastCol:
        if (view.LeftCol + view.VisibleCols < view.ColCount)
            view.LeftCol = view.ColCount;
        break;
    case C::LastRow:
        if (view.TopRow + view.VisibleRows < view.RowCount)
            view.TopRow = view.RowCount;
        break;
    case C::FirstCol:
        view.LeftCol = 1;
        break;
    case C::FirstRow:
        view.TopRow = 1;
        break;
    case C::ColLeft:
        if (view.LeftCol > 1)
            --view.LeftCol;
        break;
    case C::ViewLeft:
        if (view.LeftCol > 1)
            view.LeftCol -= std::min(view.VisibleCols, view.LeftCol - 1);
        break;
    case C::ColRight:
        if (view.ColCount - (view.LeftCol + view.VisibleCols) > 0)
            ++view.LeftCol;
        break;
    case C::ViewRight: {
        // Columns left beyond the right edge: with 20 columns, LeftCol 1 and 5 visible, right is
        // 14, so LeftCol moves by min(5, 14) = 5 to 6.
        const int32_t right = view.ColCount - (view.LeftCol + view.VisibleCols);
        if (right > 0)
            view.LeftCol += std::min(view.VisibleCols, right);
        break;
    }
    case C::ViewUp:
        if (view.TopRow > 1)
            view.TopRow -= std::min(view.VisibleRows, view.TopRow - 1) - 1;
        break;
    case C::ViewDown: {
        const int32_t below = view.RowCount - (view.TopRow + view.VisibleRows);
        if (below > 0)
            view.TopRow += std::min(view.VisibleRows, below) - 1;
        break;
    }
    default:
        break;
    }
    return view;
}

int32_t ScrollToShow(int32_t first, int32_t target, int32_t space, int32_t lowest,
                     const std::function<int32_t(int32_t)>& extent)
{
    if (target <= first)
        return std::max(target, lowest);
    int32_t used = 0;
    // Adds the sizes of all rows from first through target; if they fit in space, the view already
    // shows the target and stays where it is.
    for (int32_t i = first; i <= target; ++i)
        used += extent(i);
    if (used <= space)
        return first;
    // Grows backwards from the target while the next row still fits. With first 3, target 7, space
    // 100, lowest 2 and every extent 30: rows 3 to 7 need 150, so the loop takes 6 (60) and 5 (90)
    // and stops before 4 (120), returning 5. A target taller than space on its own returns the
    // target.
    int32_t start = target;
    used = extent(target);
    while (start - 1 >= lowest && used + extent(start - 1) <= space) {
        --start;
        used += extent(start);
    }
    return start;
}

TScanItem* MoveSelectionByKey(TScanGridModel& model, int key)
{
    // Arrows move the selection only when exactly one file is selected; any other count leaves the
    // selection unchanged.
    if (model.SelectedCount() != 1)
        return nullptr;
    TScanItem* current = model.FirstSelected();
    TCell cell = model.GetItemCell(current);
    // A cell number below 1 means the file has no place in the grid.
    if (cell.Row < 1 || cell.Col < 1)
        return nullptr;
    switch (key) {
    case Qt::Key_Left:
        --cell.Col;
        break;
    case Qt::Key_Up:
        --cell.Row;
        break;
    case Qt::Key_Right:
        ++cell.Col;
        break;
    case Qt::Key_Down:
        ++cell.Row;
        break;
    default:
        return nullptr;
    }
    // The new cell must not fall in the fixed header rows or columns, and its row must not pass
    // the number of groups.
    if (cell.Row < TScanGridModel::kFixedRows || cell.Col < TScanGridModel::kFixedCols
        || cell.Row > int32_t(model.Groups().size()))
        return nullptr;
    TScanItem* next = model.GetCellItem(cell.Col, cell.Row);
    if (next == nullptr)
        return nullptr;
    // Unselects the old file before selecting the new one, so exactly one file stays selected.
    model.UnselectItem(current);
    // A file removed by a job is never selected: the selection is then empty.
    model.SelectItem(next);
    return next;
}
