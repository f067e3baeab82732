/*
 * Exercises the results grid model's selection over a fixed three-row grid of groups a, b and c:
 * the commands, mouse presses, drag-and-drop, walking the cursor and the prompt before deleting
 * whole groups. Each test calls the model's public methods and then compares Selected(), the sizes
 * listed in selection order, with an expected string. The sizes are unique, so each one names a
 * single file and cell. ExpectConsistent checks that three views of one selection agree: the
 * per-file bSelected flags, the ordered list, and the count and volume totals. Some tests mark
 * files deleted, moved or hidden to show which calls pass over them.
 */
#include "ScanGridTestSupport.h"

#include <gtest/gtest.h>

namespace {

using scangridtest::GridFixture;

// Three rows: sizes 1 2 3 / 10 20 / 100 200 300 400.
class ScanGridSelectionTest : public GridFixture {
protected:
    // Group a fills row 1, b row 2 and c row 3. Column 0 holds each row's group cell and row 0
    // holds the column headers, as the mouse test presses them.
    void SetUp() override
    {
        GridFixture::SetUp();
        a = Group(images, {1, 2, 3});
        b = Group(images, {10, 20});
        c = Group(images, {100, 200, 300, 400});
        Add({a, b, c});
    }

    TScanItem* At(int32_t col, int32_t row) const { return model->GetCellItem(col, row); }

    void Press(int32_t col, int32_t row, bool shift = false, bool ctrl = false, bool left = true)
    {
        // The press record is column, row, left button, shift, ctrl. The helper orders its
        // arguments differently, so callers give shift before ctrl and the button last.
        model->MousePress({col, row, left, shift, ctrl});
    }

    // The selection's sizes in selection order, "1 20".
    QString Selected() const
    {
        QStringList list;
        // SelectedItems is walked in its own order, so a file selected later is listed later even
        // when its cell comes earlier.
        for (const TScanItem* item : model->SelectedItems())
            list << QString::number(item->Size);
        return list.join(u' ');
    }

    // The list, the flags and the volume tell the same selection.
    void ExpectConsistent() const
    {
        uint64_t volume = 0;
        int32_t flagged = 0;
        // Flags are counted over every file of the three groups, hidden, deleted and moved ones
        // too, so a flag left on a skipped file shows up as a count mismatch.
        for (const TGroupItems* group : {a, b, c}) {
            for (const TScanItem* item : group->Items())
                flagged += item->GroupState->bSelected ? 1 : 0;
        }
        // Every listed file must carry its flag, and the listed sizes must add up to
        // SelectedVolume. A file listed twice would break both the count and the volume checks.
        for (const TScanItem* item : model->SelectedItems()) {
            EXPECT_TRUE(item->GroupState->bSelected);
            volume += item->Size;
        }
        EXPECT_EQ(flagged, model->SelectedCount());
        EXPECT_EQ(int32_t(model->SelectedItems().size()), model->SelectedCount());
        EXPECT_EQ(volume, model->SelectedVolume());
    }

    // Set in SetUp; the fixture's groups vector owns them.
    TGroupItems* a = nullptr;
    TGroupItems* b = nullptr;
    TGroupItems* c = nullptr;
};

TEST_F(ScanGridSelectionTest, CommandsKeepListFlagsAndVolumeInStepAndSkipRemovedFiles)
{
    // 200 is marked deleted and 3 hidden, and no command below ever lists either of them.
    State(c->Items()[1]).State = kItemDeleted;
    State(a->Items()[2]).bHidden = true;

    model->SelectAll();
    EXPECT_EQ(Selected(), "1 2 10 20 100 300 400");
    model->UnselectItem(b->Items()[0]);
    model->UnselectItem(b->Items()[0]); // twice: the volume stays right
    // 1 + 2 + 20 + 100 + 300 + 400 = 823, so the second unselect of 10 took nothing more off.
    EXPECT_EQ(model->SelectedVolume(), 823u);
    model->InvertSelection();
    // Only 10 flips on; 3 and 200 stay out although they were unselected too.
    EXPECT_EQ(Selected(), "10");
    ExpectConsistent();

    model->SelectAllExceptMaster();
    // The masters are each group's first file, 1, 10 and 100, and 200 is still left out.
    EXPECT_EQ(Selected(), "2 20 300 400");
    model->SelectColumn(2, false);
    // Column 2 holds 2, 20 and 200, so unselecting it leaves 300 and 400.
    EXPECT_EQ(Selected(), "300 400");
    model->SelectGroupRow(1, true);
    // Row 1 appends 1 and 2 to the list, leaving out the hidden 3.
    EXPECT_EQ(Selected(), "300 400 1 2");
    model->SelectRange(3, 1, 2, 3, true);
    // The rectangle from column 3, row 1 to column 2, row 3 covers 2, 3, 20, 200 and 300. The old
    // selection is replaced by its visible, existing files, listed in row order.
    EXPECT_EQ(Selected(), "2 20 300");
    model->ToggleColumn(3);
    // Column 3 holds the hidden 3 and the selected 300, so the toggle unselects 300.
    EXPECT_EQ(Selected(), "2 20");
    model->ToggleRow(3);
    // Row 3 had nothing selected, so the toggle adds its selectable files 100, 300 and 400.
    EXPECT_EQ(Selected(), "2 20 100 300 400");
    ExpectConsistent();

    model->UnselectAll();
    // With State set to 1 on 20, SelectFailedFiles lists only that file.
    State(b->Items()[1]).State = 1;
    c->Items()[0]->bFromSearchList = true;
    model->SelectFailedFiles();
    EXPECT_EQ(Selected(), "20");
    model->SelectSearchedFiles();
    // The searched files replace the earlier selection: 20 is gone.
    EXPECT_EQ(Selected(), "100");
    model->SelectItem(b->Items()[0]);
    model->SelectEntireGroupsWithSelection();
    // Only groups b and c hold a selection, so both are filled out: 10 and 20, then 300 and 400,
    // with the deleted 200 still skipped.
    EXPECT_EQ(Selected(), "100 10 20 300 400");
    // Pins how many times the calls above asked the host to hide the metadata grid.
    EXPECT_EQ(host.MetadataHides, 6);
    ExpectConsistent();
}

TEST_F(ScanGridSelectionTest, ManyRemovalsKeepSelectionOrder)
{
    model->SelectAll();
    // Each unselect-then-select moves a file to the end of the list. After a full pass over all
    // nine files in grid order, the list is back in grid order, and ten rounds repeat this churn.
    for (int round = 0; round < 10; ++round) {
        for (TGroupItems* group : {a, b, c}) {
            for (TScanItem* item : group->Items()) {
                model->UnselectItem(item);
                model->SelectItem(item);
            }
        }
    }
    EXPECT_EQ(Selected(), "1 2 3 10 20 100 200 300 400");
    model->UnselectItem(a->Items()[1]);
    // Taking 2 out of the middle leaves the others in their order.
    EXPECT_EQ(Selected(), "1 3 10 20 100 200 300 400");
    ExpectConsistent();
}

TEST_F(ScanGridSelectionTest, FolderSelectionMatchesExactlyOrBelow)
{
    TGroupItems* d = Group(images, {7, 8});
    Add({d});
    // Files of d live elsewhere.
    items.push_back(Make(QStringLiteral("/data/sub"), QStringLiteral("s.bin"), 9));
    // The extra file joins d after the batch was handed over, so the rows are laid out again to
    // give it a cell.
    d->AddItem(items.back().get());
    model->LayoutRowsCols();
    model->SelectInFolder(QStringLiteral("/data/sub"), false);
    EXPECT_EQ(Selected(), "9");
    // The upper-case path leaves the selection at 9.
    model->SelectInFolder(QStringLiteral("/DATA"), true);
    EXPECT_EQ(Selected(), "9");
    model->SelectInFolder(QStringLiteral("/data"), false);
    // All twelve files count, the eleven in /data and 9 in /data/sub, so a folder below the given
    // one matches too.
    EXPECT_EQ(model->SelectedCount(), 12);
}

TEST_F(ScanGridSelectionTest, MousePressesOnEachKindOfCell)
{
    struct Step {
        int32_t col, row;
        bool shift, ctrl;
        const char* selected;
    };
    // Each step starts from the selection the previous one left. The shift step covers the
    // rectangle from the last plain press at (1,2) to (3,3).
    const Step steps[] = {
        {2, 1, false, false, "2"},       // a file alone
        {2, 1, false, false, ""},        // the only selected file again: unselected
        {1, 2, false, false, "10"},      //
        {3, 3, true, false, "10 20 100 200 300"}, // Shift: range from the last press
        {1, 3, false, true, "10 20 200 300"}, // Ctrl toggles
        {1, 3, false, true, "10 20 200 300 100"},
        {2, 3, false, false, "200"},     // one of several: only it
        {4, 1, false, false, ""},        // an empty cell clears
        {0, 3, false, false, "100 200 300 400"}, // group cell selects the row
        {0, 3, false, false, ""},        // ... and unselects it when whole
        {2, 0, false, false, "2 20 200"}, // header selects the column
        {2, 0, false, false, ""},        // ... and unselects it when whole
        {1, 0, false, false, "1 10 100"},
        {3, 2, true, false, "1 10 100"}, // anchor in the header row: nothing
        {0, 0, false, false, "1 2 3 10 20 100 200 300 400"}, // corner: all
        {0, 0, false, false, ""},                            // ... or none
        {1, 1, false, false, "1"},
        {-1, -1, false, false, ""}, // outside every cell
    };
    for (const Step& step : steps) {
        Press(step.col, step.row, step.shift, step.ctrl);
        EXPECT_EQ(Selected(), step.selected) << step.col << "," << step.row;
    }
    ExpectConsistent();
}

TEST_F(ScanGridSelectionTest, RemovedFilesAreNeverSelectedByTheMouse)
{
    // 10, the master of row 2, is marked moved.
    State(b->Items()[0]).State = kItemMoved;
    Press(1, 1);
    // Pressing the moved file drops the earlier selection of 1 but selects nothing.
    Press(1, 2);
    EXPECT_EQ(Selected(), "");
    Press(0, 2);
    EXPECT_EQ(Selected(), "20");
    // With its existing file selected the row counts as whole.
    Press(0, 2);
    EXPECT_EQ(Selected(), "");
    Press(3, 1, false, false, false); // right button: no change, no anchor
    // The anchor is still the group cell pressed last with the left button.
    EXPECT_EQ(model->LastClick(), (TCell{0, 2}));
}

TEST_F(ScanGridSelectionTest, DropsOnlyNearEdgesOfTheSameRow)
{
    struct Case {
        TCell from, to;
        int32_t x;
        bool accepted;
    };
    const int32_t width = 100;
    // From column 1 to its neighbour 2, only the far edge (x 90) is accepted, and from 3 to 2 only
    // the left edge. A move across two columns accepts either edge, 5 or 95, but not the middle
    // 50. A drop on another row or on the same cell is refused.
    const Case cases[] = {
        {{1, 1}, {2, 1}, 90, true},  {{1, 1}, {2, 1}, 5, false}, {{3, 1}, {2, 1}, 5, true},
        {{3, 1}, {2, 1}, 90, false}, {{1, 1}, {3, 1}, 5, true},  {{1, 1}, {3, 1}, 95, true},
        {{1, 1}, {3, 1}, 50, false}, {{1, 1}, {1, 2}, 5, false}, {{2, 1}, {2, 1}, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TScanGridModel::AcceptsDrop(c.from, c.to, c.x, width, true), c.accepted)
            << c.from.Col << "->" << c.to.Col << " x " << c.x;
    // With the last argument false, even an edge drop is refused.
    EXPECT_FALSE(TScanGridModel::AcceptsDrop({1, 1}, {3, 1}, 5, width, false));

    struct Index {
        int32_t start, drop;
        bool left;
        int32_t index;
    };
    for (const Index& i : {Index{1, 3, true, 1}, Index{1, 3, false, 2}, Index{4, 2, true, 1}, Index{4, 2, false, 2},
                           Index{2, 2, true, 1}})
        EXPECT_EQ(TScanGridModel::DropIndex(i.start, i.drop, i.left), i.index);

    // The master moves away: the master volume follows.
    EXPECT_TRUE(model->DropItem({1, 3}, {3, 3}, false));
    // Moving 100 from column 1 to column 3 leaves row 3 as 200, 300, 100, 400.
    EXPECT_EQ(c->Items()[0]->Size, 200u);
    EXPECT_EQ(c->Items()[2]->Size, 100u);
    // The masters are now 1, 10 and 200: 211.
    EXPECT_EQ(model->MasterVolume(), 1u + 10u + 200u);
    EXPECT_FALSE(model->DropItem({1, 3}, {2, 3}, true)); // onto itself
}

TEST_F(ScanGridSelectionTest, GoToWalksAndWrapsThroughSelectedFiles)
{
    // With nothing selected there is no target.
    EXPECT_EQ(model->GoToNextSelected(), nullptr);
    TScanItem* one = At(2, 2);
    model->SelectItem(one);
    EXPECT_EQ(model->GoToNextSelected(), one);
    EXPECT_EQ(model->GoToNextSelected(), one); // the only one: the cursor stays
    EXPECT_EQ(model->GoToPrevGroup(), one);

    model->SelectItem(At(1, 1));
    model->SelectItem(At(3, 1));
    model->SelectItem(At(4, 3));
    // From 20 in group b, the next selected file is 400 in group c.
    EXPECT_EQ(model->GoToNextSelected(), At(4, 3));
    EXPECT_EQ(model->GoToNextSelected(), At(1, 1)); // wraps to the first group
    EXPECT_EQ(model->GoToNextSelected(), At(3, 1));
    EXPECT_EQ(model->GoToPrevSelected(), At(1, 1));
    // Going back from 1 in group a wraps to 400 in c, the last group.
    EXPECT_EQ(model->GoToPrevSelected(), At(4, 3));
    EXPECT_EQ(model->GoToNextGroup(), At(1, 1)); // from the last group to the first
    EXPECT_EQ(model->GoToPrevGroup(), At(4, 3));
    EXPECT_EQ(model->CursorItem(), At(4, 3));
    // With no starting group, Prev finds the last group that holds a selection and Next the first.
    EXPECT_EQ(model->PrevGroupWithSelection(nullptr), c);
    EXPECT_EQ(model->NextGroupWithSelection(nullptr), a);

    model->UnselectAll();
    EXPECT_EQ(model->CursorItem(), nullptr);
}

TEST_F(ScanGridSelectionTest, WholeGroupsDeleteAnswers)
{
    int asked = 0;
    const auto yes = [&] { ++asked; return true; };
    const auto no = [&] { ++asked; return false; };
    model->SelectItem(At(1, 2));
    // Only 10 of group b is selected, so no group is whole and argument 0 gives 0 without calling
    // the callback.
    EXPECT_EQ(model->ConfirmWholeGroupsDelete(0, yes), 0);
    EXPECT_EQ(model->ConfirmWholeGroupsDelete(1, yes), 3);
    EXPECT_EQ(asked, 0);
    // With 20 added, all of group b is selected. From here, arguments 0 and 2 call the callback
    // and 1 still does not, as the final count of 2 shows.
    model->SelectItem(At(2, 2));
    EXPECT_EQ(model->ConfirmWholeGroupsDelete(0, yes), 1);
    EXPECT_EQ(model->ConfirmWholeGroupsDelete(2, no), 2);
    EXPECT_EQ(model->ConfirmWholeGroupsDelete(1, no), 3);
    EXPECT_EQ(asked, 2);
}

} // namespace
