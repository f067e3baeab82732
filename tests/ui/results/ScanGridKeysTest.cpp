// The grid's keys as a table: which command each key with its modifiers
// runs, the scrolling by whole cells and the arrow-key moves of a single
// selected file.

#include "ui/results/ScanGridTestSupport.h"

#include "model/ScanItemGroupState.h"
#include "ui/results/ScanGridKeys.h"

#include <gtest/gtest.h>

namespace {

using scangridtest::GridFixture;
using C = TGridKeyCommand;

// Three table-driven checks of the grid's keyboard handling. The first feeds each key and modifier
// pair to MapGridKey and compares the command, item name and value it returns. The second builds
// one fixed view, varies only its top row and left column, and checks where ScrollByKey leaves
// them. The third uses the fixture's model with two groups and walks a single selection with
// MoveSelectionByKey, checking the file it returns and the selection it leaves. Each table row
// runs under a scoped trace, so a failure names its own row.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// One expected mapping: Item stays empty unless Command is Item, and Value carries the digit, the
// arrow key's own code or the zoom step; every other row expects 0.
struct KeyCase {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    C Command;
    const char* Item;
    int32_t Value;
};

// The table also pins keys that must map to nothing: Alt on Space or F10, Ctrl on Up or Down,
// plain letters, and the pad's operators without the pad modifier.
TEST(ScanGridKeysTest, EveryRowWithAndWithoutItsModifiers)
{
    const KeyCase cases[] = {
        {Qt::Key_Escape, kNone, C::Escape, "", 0},
        {Qt::Key_Escape, kCtrlShift, C::Escape, "", 0},
        {Qt::Key_Space, kNone, C::Viewer, "", 0},
        {Qt::Key_F10, kCtrl, C::Viewer, "", 0},
        {Qt::Key_Space, kAlt, C::None, "", 0},
        {Qt::Key_F10, kAlt, C::None, "", 0},
        // Digits of both keyboards alike.
        {Qt::Key_5, kNone, C::HighlightColour, "", 5},
        {Qt::Key_5, kPad, C::HighlightColour, "", 5},
        {Qt::Key_0, kCtrl, C::SelectColour, "", 0},
        {Qt::Key_9, kCtrl | kPad, C::SelectColour, "", 9},
        {Qt::Key_End, kShift, C::LastCol, "", 0},
        {Qt::Key_End, kCtrl, C::LastRow, "", 0},
        {Qt::Key_Home, kShift, C::FirstCol, "", 0},
        {Qt::Key_Home, kNone, C::FirstRow, "", 0},
        {Qt::Key_Left, kNone, C::MoveSelection, "", Qt::Key_Left},
        {Qt::Key_Down, kShift, C::MoveSelection, "", Qt::Key_Down},
        {Qt::Key_Left, kCtrl, C::ColLeft, "", 0},
        {Qt::Key_Left, kCtrlShift, C::ViewLeft, "", 0},
        {Qt::Key_Right, kCtrl, C::ColRight, "", 0},
        {Qt::Key_Right, kCtrlShift, C::ViewRight, "", 0},
        {Qt::Key_Up, kCtrl, C::None, "", 0},
        {Qt::Key_Up, kCtrlShift, C::ViewUp, "", 0},
        {Qt::Key_Down, kCtrl, C::None, "", 0},
        {Qt::Key_Down, kCtrlShift, C::ViewDown, "", 0},
        {Qt::Key_Delete, kNone, C::Item, "miDeleteSelected", 0},
        {Qt::Key_A, kCtrl, C::Item, "miSelectAll", 0},
        {Qt::Key_A, kCtrlShift, C::Item, "miSelectWholeGroups", 0},
        {Qt::Key_A, kNone, C::None, "", 0},
        {Qt::Key_C, kCtrlShift, C::Item, "miCopyToFolder", 0},
        {Qt::Key_C, kNone, C::None, "", 0},
        {Qt::Key_D, kCtrl, C::Item, "miDupByDate", 0},
        {Qt::Key_E, kCtrl, C::Item, "miDupByExt", 0},
        {Qt::Key_E, kCtrlShift, C::Item, "miGrpByMediaType", 0},
        {Qt::Key_F, kCtrl, C::Item, "miLocateItem", 0},
        {Qt::Key_H, kCtrl, C::Item, "miHideSelected", 0},
        {Qt::Key_H, kCtrlShift, C::Item, "miHideGroups", 0},
        {Qt::Key_I, kCtrl, C::Item, "miInvertAll", 0},
        {Qt::Key_J, kCtrl, C::Item, "miDupByPathName", 0},
        {Qt::Key_K, kCtrl, C::Item, "miDupByName", 0},
        {Qt::Key_K, kCtrlShift, C::Item, "miGrpByMasterName", 0},
        {Qt::Key_M, kCtrl, C::Item, "miMoveToFolder", 0},
        {Qt::Key_M, kCtrlShift, C::Item, "miMoveToStorage", 0},
        {Qt::Key_N, kCtrl, C::Item, "miGoNextDuplicate", 0},
        {Qt::Key_N, kCtrlShift, C::Item, "miGoNextGroup", 0},
        {Qt::Key_O, kCtrl, C::Item, "miOpenSelected", 0},
        {Qt::Key_P, kCtrl, C::Item, "miGoPrevDuplicate", 0},
        {Qt::Key_P, kCtrlShift, C::Item, "miGoPrevGroup", 0},
        {Qt::Key_P, kNone, C::PlaySelected, "", 0},
        {Qt::Key_P, kShift, C::PlaySelected, "", 0},
        {Qt::Key_Q, kCtrl, C::Item, "miDupByQuality", 0},
        {Qt::Key_Q, kCtrlShift, C::Item, "miGrpByCount", 0},
        {Qt::Key_R, kCtrl, C::Item, "miDupByDimensions", 0},
        {Qt::Key_R, kCtrlShift, C::Item, "miGrpByDimensions", 0},
        {Qt::Key_S, kCtrl, C::Item, "miDupBySize", 0},
        {Qt::Key_S, kCtrlShift, C::Item, "miGrpByMasterSize", 0},
        {Qt::Key_S, kShift, C::Item, "miSelectAssistant", 0},
        {Qt::Key_S, kNone, C::None, "", 0},
        {Qt::Key_T, kCtrl, C::Item, "miForceAsNotSimilar", 0},
        {Qt::Key_U, kCtrl, C::Item, "miUnselectAll", 0},
        {Qt::Key_V, kCtrlShift, C::Item, "miGrpByVolume", 0},
        {Qt::Key_V, kCtrl, C::None, "", 0},
        {Qt::Key_W, kCtrl, C::Item, "miSelectAllButMaster", 0},
        {Qt::Key_X, kCtrl, C::Item, "miDupReverse", 0},
        {Qt::Key_X, kCtrlShift, C::ReverseGroups, "", 0},
        {Qt::Key_Y, kCtrlShift, C::OrderBothBySize, "", 0},
        {Qt::Key_Y, kCtrl, C::None, "", 0},
        {Qt::Key_Z, kCtrl, C::Item, "miCopyPath", 0},
        // The numeric pad's operators need its modifier.
        {Qt::Key_Asterisk, kCtrl | kPad, C::Item, "miSelectAllHighlighted", 0},
        {Qt::Key_Asterisk, kPad, C::Item, "miHlGroup", 0},
        {Qt::Key_Asterisk, kShift, C::None, "", 0},
        {Qt::Key_Plus, kCtrl | kPad, C::Item, "miDupAscending", 0},
        {Qt::Key_Plus, kCtrlShift | kPad, C::Item, "miGrpAscending", 0},
        {Qt::Key_Plus, kPad, C::Zoom, "", 1},
        {Qt::Key_Minus, kCtrl | kPad, C::Item, "miDupDescending", 0},
        {Qt::Key_Minus, kCtrlShift | kPad, C::Item, "miGrpDescending", 0},
        {Qt::Key_Minus, kPad, C::Zoom, "", -1},
        {Qt::Key_Minus, kNone, C::None, "", 0},
        {Qt::Key_Slash, kPad, C::Item, "miHlCancel", 0},
        {Qt::Key_Slash, kNone, C::None, "", 0},
        // "=" with or without Shift.
        {Qt::Key_Equal, kNone, C::Zoom, "", 0},
        {Qt::Key_Plus, kShift, C::Zoom, "", 0},
        {Qt::Key_F2, kNone, C::Item, "miShowSimilarity", 0},
        {Qt::Key_F3, kNone, C::Item, "miShowSingleItems", 0},
        {Qt::Key_F4, kNone, C::Item, "miShowHidden", 0},
        {Qt::Key_F5, kNone, C::Item, "miRefreshDisplay", 0},
        {Qt::Key_F11, kNone, C::Item, "miFullScreen", 0},
        {Qt::Key_Insert, kNone, C::None, "", 0},
        {Qt::Key_PageDown, kNone, C::None, "", 0},
    };
    // Item is compared as a QString built from the Latin-1 name, so a row's empty string expects
    // an empty item.
    for (const KeyCase& c : cases) {
        const TGridKeyAction action = MapGridKey(c.Key, c.Modifiers);
        // Key and modifiers are printed in hex so a failing row can be matched to its Qt
        // constants.
        SCOPED_TRACE(QStringLiteral("key %1 modifiers %2").arg(c.Key, 0, 16).arg(int(c.Modifiers), 0, 16).toStdString());
        EXPECT_EQ(action.Command, c.Command);
        EXPECT_EQ(action.Item, QString::fromLatin1(c.Item));
        EXPECT_EQ(action.Value, c.Value);
    }
    // Mode is checked only for these three keys: the group-by key and the viewer key expect
    // NotIdentical, and the similarity key F2 expects Similar.
    EXPECT_EQ(MapGridKey(Qt::Key_E, kCtrlShift).Mode, TGridKeyMode::NotIdentical);
    EXPECT_EQ(MapGridKey(Qt::Key_Space, kNone).Mode, TGridKeyMode::NotIdentical);
    EXPECT_EQ(MapGridKey(Qt::Key_F2, kNone).Mode, TGridKeyMode::Similar);
}

// The counts include one extra row and column, so the data rows and columns start at 1, which is
// where FirstRow and FirstCol land.
TEST(ScanGridKeysTest, ScrollingStopsAtTheEdges)
{
    // 20 data rows and 10 data columns, a view of 5 rows and 4 columns.
    auto view = [](int32_t top, int32_t left) {
        TGridView v;
        v.TopRow = top;
        v.LeftCol = left;
        v.VisibleRows = 5;
        v.VisibleCols = 4;
        v.RowCount = 21;
        v.ColCount = 11;
        return v;
    };
    struct ScrollCase {
        C Command;
        int32_t Top, Left;
        int32_t ExpectedTop, ExpectedLeft;
    };
    // Expected positions traced from the cases: a horizontal page is 4 columns (7 goes to 3, 1 to
    // 5), a vertical page is 4 rows (12 goes to 8, 1 to 5), and single column steps move by 1.
    const ScrollCase cases[] = {
        {C::LastRow, 1, 1, 21, 1},
        {C::LastRow, 16, 1, 16, 1}, // nothing below the view
        {C::LastCol, 1, 1, 1, 11},
        {C::FirstRow, 9, 3, 1, 3},
        {C::FirstCol, 9, 3, 9, 1},
        {C::ColLeft, 1, 1, 1, 1},
        {C::ColLeft, 1, 3, 1, 2},
        {C::ColRight, 1, 7, 1, 7}, // the last column shows
        {C::ColRight, 1, 6, 1, 7},
        {C::ViewLeft, 1, 7, 1, 3},
        {C::ViewLeft, 1, 3, 1, 1}, // stops at the first column
        {C::ViewRight, 1, 1, 1, 5},
        {C::ViewRight, 1, 5, 1, 7}, // stops at the last column
        {C::ViewUp, 2, 1, 2, 1}, // a top row of 2 does not move
        {C::ViewUp, 12, 1, 8, 1},
        {C::ViewDown, 1, 1, 5, 1},
        {C::ViewDown, 15, 1, 15, 1}, // one row short of the end: no move
        {C::ViewDown, 13, 1, 15, 1},
    };
    for (const ScrollCase& c : cases) {
        const TGridView moved = ScrollByKey(c.Command, view(c.Top, c.Left));
        SCOPED_TRACE(int(c.Command));
        EXPECT_EQ(moved.TopRow, c.ExpectedTop);
        EXPECT_EQ(moved.LeftCol, c.ExpectedLeft);
    }
}

// Gives the move test the fixture's model together with its group and state helpers.
class ScanGridKeyMoveTest : public GridFixture {};

TEST_F(ScanGridKeyMoveTest, ArrowsMoveASingleSelection)
{
    // Group a holds three files (columns 0 to 2) and group b holds two, so column 2 exists only in
    // a.
    TGroupItems* a = Group(images, {1, 2, 3});
    TGroupItems* b = Group(images, {4, 5});
    Add({a, b});
    // The file lists are copied once, so the checks below compare against fixed pointers.
    const std::vector<TScanItem*> fa = a->Items();
    const std::vector<TScanItem*> fb = b->Items();

    // Nothing or two files selected: nothing moves.
    EXPECT_EQ(MoveSelectionByKey(*model, Qt::Key_Right), nullptr);
    model->SelectItem(fa[0]);
    model->SelectItem(fa[1]);
    // With more than one file selected the call returns null and leaves both selections as they
    // were.
    EXPECT_EQ(MoveSelectionByKey(*model, Qt::Key_Right), nullptr);
    EXPECT_EQ(model->SelectedCount(), 2);
    model->UnselectAll();

    // From here on exactly one file is selected; each successful move hands that selection to the
    // returned file.
    model->SelectItem(fa[2]);
    // The last column of its group: unchanged.
    EXPECT_EQ(MoveSelectionByKey(*model, Qt::Key_Right), nullptr);
    // A refused move keeps the original file selected.
    EXPECT_TRUE(State(fa[2]).bSelected);
    // Down to a group with fewer files: no file in that column.
    EXPECT_EQ(MoveSelectionByKey(*model, Qt::Key_Down), nullptr);
    // Each move starts from whichever file the previous call selected.
    EXPECT_EQ(MoveSelectionByKey(*model, Qt::Key_Left), fa[1]);
    // Going down keeps the column, so column 1 of a leads to column 1 of b.
    EXPECT_EQ(MoveSelectionByKey(*model, Qt::Key_Down), fb[1]);
    EXPECT_TRUE(State(fb[1]).bSelected);
    EXPECT_EQ(model->SelectedCount(), 1);
    // From the last group down, and from the first group up, nothing.
    EXPECT_EQ(MoveSelectionByKey(*model, Qt::Key_Down), nullptr);
    // Going up from b returns to the same column in a, ready for the last upward step from the
    // first group.
    EXPECT_EQ(MoveSelectionByKey(*model, Qt::Key_Up), fa[1]);
    EXPECT_EQ(MoveSelectionByKey(*model, Qt::Key_Up), nullptr);

    // A neighbour removed by a job: the old file is unselected, the
    // selection becomes empty.
    State(fa[2]).State = kItemDeleted;
    // The call still returns the deleted neighbour, but it does not select it.
    EXPECT_EQ(MoveSelectionByKey(*model, Qt::Key_Right), fa[2]);
    EXPECT_EQ(model->SelectedCount(), 0);
    EXPECT_FALSE(State(fa[2]).bSelected);
}

} // namespace
