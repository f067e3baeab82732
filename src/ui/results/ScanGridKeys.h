#pragma once

// The keys of the results grid, without any window: which command a key
// with its modifiers runs, the scrolling of the view by whole cells, and
// the arrow-key move of a single selected file. Most keys run a popup
// item's command, named by the item's objectName; the menu shows the same
// keys at the end of its captions.

#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>

class TScanGridModel;
class TScanItem;

enum class TGridKeyCommand {
    None,
    // Runs the command of the popup item `Item`, whatever its state.
    Item,
    // Stops the playing player, else unselects everything.
    Escape,
    // The viewer on the pressed cell, with one file selected outside the
    // identical-files mode.
    Viewer,
    // `Value` the digit.
    SelectColour,
    HighlightColour,
    // Scrolling without changing the selection.
    LastCol,
    LastRow,
    FirstCol,
    FirstRow,
    ColLeft,
    ViewLeft,
    ColRight,
    ViewRight,
    ViewUp,
    ViewDown,
    // `Value` the Qt arrow key.
    MoveSelection,
    // The internal player on the only selected file when it is audio.
    PlaySelected,
    ReverseGroups,
    OrderBothBySize,
    // `Value` +1, -1 or 0 (the middle step).
    Zoom,
};

// What must hold of the scan for the key to act.
enum class TGridKeyMode {
    Any,
    NotIdentical, // mode 1 or 2
    Similar, // mode 1
};

struct TGridKeyAction {
    TGridKeyCommand Command = TGridKeyCommand::None;
    int32_t Value = 0;
    QString Item;
    TGridKeyMode Mode = TGridKeyMode::Any;
    bool operator==(const TGridKeyAction&) const = default;
};

// The action of a key; None for every key and modifier set the grid does
// not use. The digits of both keyboards act alike; the numeric pad's
// operators need KeypadModifier, and "=" is Key_Equal, or Key_Plus without
// it.
TGridKeyAction MapGridKey(int key, Qt::KeyboardModifiers modifiers);

// The view the scrolling keys move: the first shown row and column (from 1)
// and how many fit.
struct TGridView {
    int32_t TopRow = 1;
    int32_t LeftCol = 1;
    int32_t VisibleRows = 1;
    int32_t VisibleCols = 1;
    int32_t RowCount = 2;
    int32_t ColCount = 2;
};

// The view after a scrolling command; the same view for any other. The
// last row and column are asked for as the counts, which the grid limits.
TGridView ScrollByKey(TGridKeyCommand command, TGridView view);

// The first scrolled row (or column) that shows `target` whole with the least
// move from `first`: the target itself when it lies before the view, else the
// first that still fits it at the far edge. `space` is the room beside the
// fixed ones, `extent(i)` the size of row i with its line, `lowest` the first
// row that scrolls. A target larger than the room becomes the first.
int32_t ScrollToShow(int32_t first, int32_t target, int32_t space, int32_t lowest,
                     const std::function<int32_t(int32_t)>& extent);

// The arrow-key move of a single selected file: the file in the next cell
// becomes the selection when it is still in place. Null, with nothing
// changed, unless one file is selected and a file is in that cell.
TScanItem* MoveSelectionByKey(TScanGridModel& model, int key);
