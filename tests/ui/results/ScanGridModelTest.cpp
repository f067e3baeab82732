/*
 * Drives TScanGridModel through the GridFixture's host and group helpers, with no widget: batches
 * taken in, totals and master volume, the mapping of cells to files, hiding and showing groups,
 * the unique view, the busy gate, refresh against real files and the replacement of deleted
 * masters. Numbers() gives the shown groups' numbers in row order, so a string like "0 2" tells
 * which groups stay and in what order. A few plain tests cover the free size functions, the
 * fitting of a cell's text line and the full-screen step sequence.
 */
#include "ScanGridTestSupport.h"

#include "db/DBLiteDescTables.h"
#include "ui/results/ScanGridTexts.h"

#include "model/ScanGroupItemsOrder.h"
#include "platform/FileFacts.h"
#include "settings/Settings.h"
#include "ui/results/ScanGridFullScreen.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using scangridtest::GridFixture;

class ScanGridModelTest : public GridFixture {};

TEST_F(ScanGridModelTest, BatchesNumberShownGroupsAndCountEveryGroupTakenIn)
{
    // The videos group is counted but kept out of the rows: its number stays -1, it is listed
    // among the hidden groups, and bInGrid is still true.
    host.ShowHint = true;
    images.HidesGroups = false;
    videos.HidesGroups = true;
    TGroupItems* a = Group(images, {100, 10});
    TGroupItems* hidden = Group(videos, {5, 6, 7});
    TGroupItems* b = Group(images, {30, 20, 10, 1});
    Add({a, hidden, b});

    EXPECT_EQ(Numbers(), "0 1");
    EXPECT_EQ(hidden->GroupNo, -1);
    ASSERT_EQ(model->HiddenGroups().size(), 1u);
    EXPECT_TRUE(hidden->bInGrid);
    // The totals count the hidden group too.
    EXPECT_EQ(model->GroupCount(), 3);
    EXPECT_EQ(model->ItemCount(), 9);
    EXPECT_EQ(model->TotalVolume(), 189u);
    EXPECT_EQ(model->MasterVolume(), 135u);
    // The group column plus b's four files give 5 columns; the header plus two shown groups give 3
    // rows.
    EXPECT_EQ(model->ColCount(), 5);
    EXPECT_EQ(model->RowCount(), 3);
    EXPECT_EQ(model->RowHeight(1), GroupRowHeight(2, 1));
    EXPECT_EQ(host.Tips, 1);
    EXPECT_EQ(host.AnimationStops, 1);

    // A file joining a group already taken counts alone; a later batch
    // numbers on and schedules no second tip.
    TScanItem* joined = Item(40);
    // The joined file is added to a group already taken in, so the later batch names it in its
    // list of joined files.
    a->AddItem(joined);
    TGroupItems* c = Group(images, {1, 1});
    Add({c}, 1, {joined});
    EXPECT_EQ(Numbers(), "0 1 2");
    // Items 9 + 1 + 2 = 12 and volume 189 + 40 + 2 = 231; the second batch adds no tip.
    EXPECT_EQ(model->ItemCount(), 12);
    EXPECT_EQ(model->TotalVolume(), 231u);
    EXPECT_EQ(host.Tips, 1);
}

TEST_F(ScanGridModelTest, BatchOrdersFilesAndFollowsTheMasterSize)
{
    // The batch sorts the files before taking the master, so 50 leads and is the master volume.
    host.Order = -ioFileSize; // largest first
    TGroupItems* group = Group(images, {10, 50, 20});
    Add({group});
    EXPECT_EQ(group->Items().front()->Size, 50u);
    EXPECT_EQ(model->MasterVolume(), 50u);
}

TEST_F(ScanGridModelTest, SearchModeTakesOnlyGroupsMixingSearchedAndReferenceFiles)
{
    // In search mode a group counts only if it mixes searched and reference files; here only the
    // mixed group (5 + 6 = 11) is taken in.
    host.SearchMode = true;
    TGroupItems* searchedOnly = Group(images, {1, 2});
    for (TScanItem* item : searchedOnly->Items())
        item->bFromSearchList = true;
    TGroupItems* referenceOnly = Group(images, {3, 4});
    TGroupItems* mixed = Group(images, {5, 6});
    mixed->Items()[0]->bFromSearchList = true;
    Add({searchedOnly, referenceOnly, mixed});
    EXPECT_EQ(Numbers(), "0");
    EXPECT_EQ(model->GroupCount(), 1);
    EXPECT_EQ(model->ItemCount(), 2);
    EXPECT_EQ(model->TotalVolume(), 11u);
    EXPECT_FALSE(referenceOnly->bInGrid);

    // A reference file joining the searched-only group makes it a result,
    // taken whole, once.
    TScanItem* reference = Item(7);
    // Adding reference file 7 makes the searched-only group a result. It is taken in whole, with 1
    // + 2 + 7 = 10 more bytes, giving 21 in all. Masters: 5 + 1 = 6.
    searchedOnly->AddItem(reference);
    Add({}, 1, {reference});
    EXPECT_EQ(Numbers(), "0 1");
    EXPECT_EQ(model->GroupCount(), 2);
    EXPECT_EQ(model->ItemCount(), 5);
    EXPECT_EQ(model->TotalVolume(), 21u);
    EXPECT_EQ(model->MasterVolume(), 6u);
}

// The similar-media searches group on the main thread and post each batch:
// a group may take more files before the batch that brought it is taken in,
// and those files come again in a later batch. Whatever the order, the page
// must read one group of four: three duplicates, all but the master's volume.
TEST_F(ScanGridModelTest, TotalsCountEachFileOnceWhateverOrderTheBatchesArriveIn)
{
    constexpr uint64_t kSmall = 489, kLarge = 3030;
    enum Step {
        Grow, // two large files join the group of two small ones
        TakeGroup, // the batch that made the group is taken in
        TakeJoined, // the batch naming the two joined files is taken in
    };
    struct Case {
        const char* name;
        bool searchMode; // the small files searched, the large ones reference files
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"grown before its only batch", false, {Grow, TakeGroup}},
        {"each batch taken in before the next grouping", false, {TakeGroup, Grow, TakeJoined}},
        {"grown before its first batch is taken in", false, {Grow, TakeGroup, TakeJoined}},
        {"the later batch taken in first", false, {Grow, TakeJoined, TakeGroup}},
        {"made a result by two files joining at once", true, {TakeGroup, Grow, TakeJoined}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case; the group helpers keep making fresh groups, so no case sees
        // another's files.
        model = std::make_unique<TScanGridModel>(host, 2);
        host.SearchMode = c.searchMode;
        TGroupItems* group = Group(images, {kSmall, kSmall});
        for (TScanItem* item : group->Items())
            item->bFromSearchList = true;
        std::vector<TScanItem*> joined;
        for (const Step step : c.steps) {
            if (step == Grow) {
                joined = {Item(kLarge), Item(kLarge)};
                for (TScanItem* item : joined)
                    group->AddItem(item);
            } else if (step == TakeGroup) {
                Add({group});
            } else {
                Add({}, 1, joined);
            }
        }
        EXPECT_EQ(model->GroupCount(), 1);
        EXPECT_EQ(model->ItemCount(), 4);
        // Whatever the order, 2 × 489 + 2 × 3030 is counted once, and a small file stays master.
        EXPECT_EQ(model->TotalVolume(), 2 * kSmall + 2 * kLarge);
        EXPECT_EQ(model->MasterVolume(), kSmall);
    }
}

// Hard links are names of one file: deleting one frees nothing, so a name
// beside another of the same file adds nothing to the duplicated volume
// (all the groups' bytes less each master's).
TEST_F(ScanGridModelTest, NamesOfOneFileCountItsBytesOnce)
{
    constexpr uint64_t kSize = 8;
    struct Case {
        const char* what;
        // Per file: the device and inode, 0 for a file of its own.
        std::vector<std::pair<uint64_t, uint64_t>> files;
        // The last file joins the group in a later batch.
        bool lastJoinsLater;
        uint64_t duplicated;
    };
    const Case cases[] = {
        {"two names of one file", {{1, 7}, {1, 7}}, false, 0},
        {"a third name joining later", {{1, 7}, {1, 7}, {1, 7}}, true, 0},
        {"two names and a copy", {{1, 7}, {1, 7}, {0, 0}}, false, kSize},
        {"a copy as master, two names after it", {{0, 0}, {1, 7}, {1, 7}}, false, kSize},
        {"one inode number on two devices", {{1, 7}, {2, 7}}, false, kSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model = std::make_unique<TScanGridModel>(host, 2);
        // The group is made by hand rather than with Group(), so the files can get their
        // identities before they join.
        auto owned = std::make_unique<TGroupItems>(&exact, nullptr, nullptr, kGroupFound);
        TGroupItems* group = owned.get();
        groups.push_back(std::move(owned));
        std::vector<TScanItem*> made;
        for (const auto& [device, inode] : c.files) {
            TScanItem* item = Item(kSize);
            if (inode != 0)
                item->SetIdentity(TFileIdentity{device, inode, 3});
            made.push_back(item);
        }
        // When the last file joins later, it is left out here and added after the first batch.
        for (size_t i = 0; i + (c.lastJoinsLater ? 1 : 0) < made.size(); ++i)
            group->AddItem(made[i]);
        Add({group}, 0);
        if (c.lastJoinsLater) {
            group->AddItem(made.back());
            Add({}, 0, {made.back()});
        }
        EXPECT_EQ(model->ItemCount(), int32_t(c.files.size()));
        // With three 8-byte files, two sharing an inode, the duplicated volume is 8, from the copy
        // alone. The same inode on two devices counts as two files.
        EXPECT_EQ(model->TotalVolume() - model->MasterVolume(), c.duplicated);
    }
}

TEST_F(ScanGridModelTest, InsertedGroupsComeFirstInReverseListOrder)
{
    // The 0 passed to Add is used again for the exact-match groups below.
    Add({Group(exact, {1, 1})}, 0);
    TGroupItems* f1 = Group(exact, {2, 2}, kGroupFolders);
    TGroupItems* f2 = Group(exact, {3, 3, 3}, kGroupFolders);
    // Inserted groups go before the existing one, in reverse list order: f2, f1, then the first,
    // read as "2 1 0".
    model->InsertGroups({f1, f2});
    EXPECT_EQ(Numbers(), "2 1 0");
    // The group column plus f2's three files make 4 columns.
    EXPECT_EQ(model->ColCount(), 4);
    EXPECT_EQ(model->RowHeight(1), GroupRowHeight(2, 0));
    EXPECT_EQ(model->GroupCount(), 1); // the totals grow with batches only
}

TEST_F(ScanGridModelTest, RowsAndCellsMapToShownGroupsAndVisibleFiles)
{
    // An empty model still has a header and one row of cells, but no file in the first data cell.
    EXPECT_EQ(model->ColCount(), 2);
    EXPECT_EQ(model->RowCount(), 2);
    EXPECT_EQ(model->GetCellItem(1, 1), nullptr);
    EXPECT_EQ(model->GetGroupRowCount(), 0);

    TGroupItems* group = Group(images, {1, 2, 3});
    Add({group});
    EXPECT_EQ(model->GetGroupRowCount(), 1);
    TScanItem* f0 = group->Items()[0];
    TScanItem* f1 = group->Items()[1];
    TScanItem* f2 = group->Items()[2];
    // A hidden file takes no cell: f2 moves to column 2, and the hidden file's cell reads {-1,
    // -1}.
    State(f1).bHidden = true;

    struct Case {
        int32_t col, row;
        TScanItem* item;
    };
    // Column 0 is the group column and row 0 the header; neither gives a file, and neither does
    // any cell out of range.
    for (const Case& c : {Case{1, 1, f0}, Case{2, 1, f2}, Case{3, 1, nullptr}, Case{0, 1, nullptr},
                          Case{1, 0, nullptr}, Case{-1, 1, nullptr}, Case{1, -1, nullptr}, Case{1, 2, nullptr}})
        EXPECT_EQ(model->GetCellItem(c.col, c.row), c.item) << c.col << "," << c.row;
    EXPECT_EQ(model->GetItemCell(f2), (TCell{2, 1}));
    EXPECT_EQ(model->GetItemCell(f1), (TCell{-1, -1}));
    EXPECT_EQ(model->GetRowGroup(0), nullptr);
    EXPECT_EQ(model->GetRowGroup(1), group);
    EXPECT_EQ(model->GetRowGroup(2), nullptr);
}

TEST(ScanGridSizes, StepsScaleDataColumnsAndNeverShrinkTheFixedOnes)
{
    struct Case {
        int32_t step;
        bool identical;
        float scale;
        int32_t data, groupColumn, header;
    };
    // Per step, mode and scale: the data column width, the group column width and the header
    // height. At step 4 the identical mode trades a narrow data column (200) for a wide group
    // column (530). Data widths scale with the factor, as 174 × 1.5 = 261 and 550 × 2 = 1100.
    const Case cases[] = {
        {0, true, 1.0f, 70, 105, 11},   {0, false, 1.0f, 55, 105, 11},  {2, false, 1.0f, 174, 145, 16},
        {2, false, 1.5f, 261, 152, 21}, {2, true, 2.0f, 360, 203, 28},  {4, false, 1.0f, 550, 145, 16},
        {4, true, 1.0f, 200, 530, 16},  {4, false, 2.0f, 1100, 203, 28}, {1, false, 1.5f, 144, 126, 18},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataColumnWidth(c.step, c.identical, c.scale), c.data) << c.step << " " << c.scale;
        EXPECT_EQ(GroupColumnWidth(c.step, c.identical, c.scale), c.groupColumn) << c.step << " " << c.scale;
        EXPECT_EQ(HeaderRowHeight(c.step, c.scale), c.header) << c.step << " " << c.scale;
    }
    EXPECT_EQ(GroupRowHeight(2, 3), 235);
    EXPECT_EQ(GroupRowHeight(0, 2), 45);
}

TEST_F(ScanGridModelTest, SizeStepsResizeEverythingButACollapsedGroupColumn)
{
    Add({Group(audio, {1, 2})}, 3);
    model->SetColWidth(1, 400);
    // Setting the step already in use leaves a hand-set width of 400 as it is.
    model->SetCellsSize(2); // the current step: nothing changes
    EXPECT_EQ(model->ColWidth(1), 400);

    model->CollapseGroupColumn(true);
    // At step 0, everything but the collapsed group column takes the step-0 sizes. Uncollapsing
    // then gives that column its step-0 width of 105.
    model->SetCellsSize(0);
    EXPECT_EQ(model->ColWidth(0), kCollapsedGroupColumn);
    EXPECT_EQ(model->ColWidth(1), 55);
    EXPECT_EQ(model->RowHeight(0), 11);
    EXPECT_EQ(model->RowHeight(1), 84);
    model->CollapseGroupColumn(false);
    EXPECT_EQ(model->ColWidth(0), 105);

    // Only-grow leaves a wider column and widens a narrower one.
    model->SetColWidth(1, 90);
    // With only-grow, 90 stays, being wider than the step's 55, while 20 is widened to 55.
    model->SetColumnWidth(1, true);
    EXPECT_EQ(model->ColWidth(1), 90);
    model->SetColWidth(1, 20);
    model->SetColumnWidth(1, true);
    EXPECT_EQ(model->ColWidth(1), 55);
}

TEST_F(ScanGridModelTest, KindButtonsHideAndBringBackGroupsWithTheirNumbers)
{
    TGroupItems* image = Group(images, {1, 2});
    TGroupItems* video = Group(videos, {3, 4});
    TGroupItems* files = Group(exact, {5, 5});
    TGroupItems* folders = Group(exact, {6, 6}, kGroupFolders);
    Add({image, video, files, folders});
    EXPECT_EQ(Numbers(), "0 1 2 3");
    model->SelectAll();

    exact.HidesFolders = true;
    // Hiding a kind also drops the selection; with HidesFolders set, the duplicate-folder group
    // goes with button 0.
    EXPECT_TRUE(model->ShowHideGroupsByKind(0, true, true));
    EXPECT_EQ(Numbers(), "0 1 2");
    EXPECT_EQ(model->SelectedCount(), 0);
    images.HidesGroups = true;
    model->ShowHideGroupsByKind(1, true, false);
    EXPECT_EQ(Numbers(), "1 2");

    // The file groups' button brings back no duplicate-folder group.
    exact.HidesFolders = false;
    // With the third argument false, the folder group stays hidden even after HidesFolders is
    // cleared; with it true, the group comes back.
    model->ShowHideGroupsByKind(0, false, false);
    EXPECT_EQ(Numbers(), "1 2");
    model->ShowHideGroupsByKind(0, false, true);
    // Groups brought back keep their numbers and are placed before the groups still shown.
    EXPECT_EQ(Numbers(), "3 1 2");
    images.HidesGroups = false;
    model->ShowHideGroupsByKind(1, false, false);
    EXPECT_EQ(Numbers(), "0 3 1 2");
    EXPECT_TRUE(model->HiddenGroups().empty());
    EXPECT_EQ(model->GroupCount(), 4);
}

TEST_F(ScanGridModelTest, HidingByTheSelectionAndShowingEverythingAgain)
{
    TGroupItems* a = Group(images, {1, 2, 3});
    TGroupItems* b = Group(images, {4, 5});
    TGroupItems* c = Group(images, {6, 7});
    Add({a, b, c});

    model->SelectItem(b->Items()[0]);
    // Hiding the groups that hold the selection removes b and clears the selection.
    EXPECT_TRUE(model->HideGroupsWithSelection());
    EXPECT_EQ(Numbers(), "0 2");
    EXPECT_EQ(model->SelectedCount(), 0);

    // Hiding files packs the row; a group left empty goes when asked.
    model->SelectItem(a->Items()[1]);
    model->SelectItem(c->Items()[0]);
    model->SelectItem(c->Items()[1]);
    // a's hidden middle file lets its third file move into column 2. c loses both files and goes,
    // because the argument asks for emptied groups to go. Columns: the group column plus two
    // visible files.
    EXPECT_TRUE(model->HideSelectedDuplicates(true));
    EXPECT_EQ(Numbers(), "0");
    EXPECT_EQ(model->GetCellItem(2, 1), a->Items()[2]);
    EXPECT_EQ(model->ColCount(), 3);

    // Showing the hidden files brings every group back, the returning ones first ("2 1 0"); a
    // again spans four columns, and row 3 holds a.
    EXPECT_TRUE(model->ShowHiddenDuplicates());
    EXPECT_EQ(Numbers(), "2 1 0");
    EXPECT_EQ(model->ColCount(), 4);
    EXPECT_EQ(model->GetCellItem(2, 3), a->Items()[1]);
}

TEST_F(ScanGridModelTest, EmptiedGroupsFollowTheOption)
{
    TGroupItems* a = Group(images, {1, 2});
    TGroupItems* b = Group(images, {3, 4});
    Add({a, b});
    // Deleting every file of a empties it, so hiding emptied groups removes it. One file back in
    // place and a second call bring it back.
    for (TScanItem* item : a->Items())
        State(item).State = kItemDeleted;
    model->HideEmptiedGroups(true);
    EXPECT_EQ(Numbers(), "1");
    State(a->Items()[0]).State = 0;
    model->HideEmptiedGroups(false);
    EXPECT_EQ(Numbers(), "0 1");

    // A group whose kind button hides it stays hidden.
    images.HidesGroups = true;
    model->ShowHideGroupsByKind(1, true, false);
    model->HideEmptiedGroups(false);
    EXPECT_EQ(Numbers(), "");
}

TEST_F(ScanGridModelTest, UniqueViewIsBuiltOnceAndSwitchesTheLists)
{
    Add({Group(images, {1, 2})});
    // The unused files of each kind. The empty video list makes no group, so two ungrouped groups
    // result.
    host.Ungrouped.push_back({&images, {Item(8), Item(9)}});
    host.Ungrouped.push_back({&videos, {}});
    host.Ungrouped.push_back({&audio, {Item(5)}});
    model->SelectAll();

    EXPECT_TRUE(model->SetUniqueView(true));
    EXPECT_TRUE(model->IsUniqueView());
    ASSERT_EQ(model->Groups().size(), 2u);
    EXPECT_EQ(model->Groups()[0]->GroupType, kGroupUngrouped);
    // Audio holds one file. The group column plus the two images make 3 columns, and switching
    // views drops the selection.
    EXPECT_EQ(model->Groups()[1]->Count(), 1);
    EXPECT_EQ(model->RowHeight(2), GroupRowHeight(2, 3));
    EXPECT_EQ(model->ColCount(), 3);
    EXPECT_EQ(model->SelectedCount(), 0);

    model->SetUniqueView(false);
    EXPECT_EQ(Numbers(), "0");
    model->SetUniqueView(true);
    // Switching back and forth collects the unused files only once, and the group total still
    // counts only found groups.
    EXPECT_EQ(host.Collects, 1);
    EXPECT_EQ(model->Groups().size(), 2u);
    EXPECT_EQ(model->GroupCount(), 1);
}

TEST_F(ScanGridModelTest, FourthLineByPoolKind)
{
    // The pool kind picks what the fourth line shows. 1: size and similarity. 2: size, plus
    // duration and similarity when the column is wide enough. 3: bit rate and duration. 0:
    // nothing. Without info, nothing shows; a similarity of -1 is left out.
    const struct {
        int8_t kind;
        bool info;
        uint64_t durationMs;
        int32_t similarity;
        int32_t colWidth;
        const char* left;
        const char* right;
    } cases[] = {
        {1, true, 0, 87, 180, "640 x 480", "87%"},
        {1, true, 0, -1, 180, "640 x 480", ""},
        {2, true, 3723000, 90, 200, "640 x 480", "1:02:03   90%"},
        {2, true, 3723000, 90, 190, "640 x 480", "1:02:03"},
        {2, true, 0, -1, 200, "640 x 480", ""},
        {3, true, 125000, 90, 180, "320 kbps", "02:05  90%"},
        {3, true, 3600000, -1, 180, "320 kbps", "1:00:00"},
        {3, false, 125000, 90, 180, "", ""},
        {0, true, 0, 90, 180, "", ""},
    };
    for (const auto& one : cases) {
        TScanItem* item = Item(1000);
        item->RowImage.Set(kTfHasInfo, one.info ? 1 : 0);
        item->RowImage.Set(kTfWidth, 640);
        item->RowImage.Set(kTfHeight, 480);
        item->RowImage.Set(kTfBitRate, 320000);
        item->RowImage.Set(kTfDurationMs, one.durationMs);
        const TCellExtraLine line = CellExtraLine(*item, one.kind, one.similarity, one.colWidth);
        EXPECT_EQ(line.Left, QString::fromUtf8(one.left)) << int(one.kind) << " " << one.durationMs;
        EXPECT_EQ(line.Right, QString::fromUtf8(one.right)) << int(one.kind) << " " << one.durationMs;
    }
}

// The two parts of a cell line never touch: the right part gives way first,
// shortened after a two-blank gap or dropped, and the left part is shortened
// only when it alone is too wide.
TEST(ScanGridCellLineTest, PartsKeepAGapOrTheRightPartGivesWay)
{
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    // Sample texts only; their widths come from the font, so the cases hold for any font that
    // renders them.
    const QString size = QStringLiteral("146.80 KB");
    const QString date = QStringLiteral("13/12/2026 05:42:10");
    const int32_t sizeWidth = metrics.horizontalAdvance(size);
    // The two blanks are the gap kept between the parts; "both" is the width at which both parts
    // fit whole.
    const int32_t sizeAndGap = metrics.horizontalAdvance(size + QStringLiteral("  "));
    const int32_t both = sizeAndGap + metrics.horizontalAdvance(date);
    const struct {
        const char* what;
        QString left;
        QString right;
        int32_t width;
        bool leftWhole;
        bool rightWhole;
        bool rightShown;
    } cases[] = {
        {"room for both", size, date, both + 10, true, true, true},
        {"exactly room for both", size, date, both, true, true, true},
        {"the date shortened", size, date, both - metrics.horizontalAdvance(QStringLiteral("10")), true, false, true},
        {"no room for the date", size, date, sizeAndGap, true, false, false},
        {"the size alone too wide", size, date, sizeWidth / 2, false, false, false},
        {"no size: the date alone", QString(), date, metrics.horizontalAdvance(date), true, true, true},
        {"no right part", size, QString(), sizeWidth, true, true, false},
    };
    for (const auto& c : cases) {
        const TCellExtraLine fitted = FitCellLine({c.left, c.right}, c.width, metrics);
        EXPECT_EQ(fitted.Left == c.left, c.leftWhole) << c.what;
        // The right part counts as whole only when it was non-empty to start with.
        EXPECT_EQ(fitted.Right == c.right && !c.right.isEmpty(), c.rightWhole && !c.right.isEmpty()) << c.what;
        EXPECT_EQ(!fitted.Right.isEmpty(), c.rightShown) << c.what;
        EXPECT_LE(metrics.horizontalAdvance(fitted.Left), c.width) << c.what;
        // Whenever both parts show, the left part plus its two-blank gap plus the right part must
        // fit the width.
        if (!fitted.Right.isEmpty() && !fitted.Left.isEmpty())
            EXPECT_LE(metrics.horizontalAdvance(fitted.Left + QStringLiteral("  ")) + metrics.horizontalAdvance(fitted.Right),
                      c.width)
                << c.what;
    }
}

TEST_F(ScanGridModelTest, UniqueViewGivesItsFilesBackWhenTheGridGoes)
{
    TScanItem* alone = Item(8);
    host.Ungrouped.push_back({&images, {alone}});
    model->SetUniqueView(true);
    ASSERT_NE(alone->GroupState, nullptr);
    // Destroying the model gives the unused files back: their group state goes null.
    model.reset();
    EXPECT_EQ(alone->GroupState, nullptr);

    // A grid made again for the same scan finds the file ungrouped.
    model = std::make_unique<TScanGridModel>(host, 2);
    // A new model builds the unique view again from the same list and finds the file there, in an
    // ungrouped group.
    model->SetUniqueView(true);
    EXPECT_EQ(model->GetCellItem(1, 1), alone);
    EXPECT_EQ(alone->GroupState->Group->GroupType, kGroupUngrouped);
}

TEST_F(ScanGridModelTest, BusyGateRefusesEveryChangeOfGroupsAndMasters)
{
    TGroupItems* a = Group(images, {1, 2});
    TGroupItems* b = Group(images, {3, 4});
    Add({a, b});
    model->SelectItem(a->Items()[0]);
    // Eight calls are refused while the wait panel shows, and the drop once more while a job runs:
    // 9 busy warnings in all.
    host.WaitPanel = true;
    images.HidesGroups = true;
    EXPECT_FALSE(model->ShowHideGroupsByKind(1, true, false));
    EXPECT_FALSE(model->HideGroupsWithSelection());
    EXPECT_FALSE(model->HideSelectedDuplicates(true));
    EXPECT_FALSE(model->HideEmptiedGroups(true));
    EXPECT_FALSE(model->ShowHiddenDuplicates());
    EXPECT_FALSE(model->SetUniqueView(true));
    EXPECT_FALSE(model->Refresh({}));
    EXPECT_FALSE(model->DropItem({2, 1}, {1, 1}, true));
    host.WaitPanel = false;
    model->SetJobRunning(true);
    EXPECT_FALSE(model->DropItem({2, 1}, {1, 1}, true));
    EXPECT_EQ(host.BusyWarnings, 9);
    // Nothing refused may change the rows, the masters, the selection or a hidden flag.
    EXPECT_EQ(Numbers(), "0 1");
    EXPECT_EQ(a->Items()[0]->Size, 1u);
    EXPECT_EQ(model->SelectedCount(), 1);
    EXPECT_FALSE(State(a->Items()[0]).bHidden);

    model->SetJobRunning(false);
    // Once free, dropping cell (2,1) on (1,1) makes the second file the master: a leads with 2,
    // and the master volume is 2 + 3 = 5.
    EXPECT_TRUE(model->DropItem({2, 1}, {1, 1}, true));
    EXPECT_EQ(a->Items()[0]->Size, 2u);
    EXPECT_EQ(model->MasterVolume(), 5u);
}

// Files written under the temporary home, so refresh compares the stored items against the real
// file system.
class RefreshTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        root = home.path() + QStringLiteral("/tree");
        QDir().mkpath(root);
    }

    TScanItem* FileItem(const QString& name)
    {
        // Writes three bytes and records the write time the platform reports, so a later refresh
        // can see a file rewritten since.
        QFile file(root + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc");
        file.close();
        items.push_back(Make(root, name, 3));
        platform::FileFacts facts;
        EXPECT_EQ(platform::readFileFacts(file.fileName(), facts), 0u);
        items.back()->RowImage.Set(kTfLastWriteTime, facts.lastWriteTime);
        return items.back().get();
    }

    // Kept, removed and rewritten files, with a thumbnail state to reset.
    void Run(int32_t bits)
    {
        // The refresh setting bits are set before anything else runs.
        Settings.SDGRefresh = bits;
        auto group = std::make_unique<TGroupItems>(&images, nullptr, nullptr, kGroupFound);
        kept = FileItem(QStringLiteral("kept.jpg"));
        removed = FileItem(QStringLiteral("removed.jpg"));
        rewritten = FileItem(QStringLiteral("rewritten.jpg"));
        for (TScanItem* item : {kept, removed, rewritten})
            group->AddItem(item);
        groups.push_back(std::move(group));
        Add({groups.back().get()});
        // Failed thumbnail states with attempts and a retry tick, which every refresh must reset.
        for (TScanItem* item : {kept, removed, rewritten}) {
            State(item).ThumbStatus = kThumbFailed;
            State(item).ThumbAttempts = 3;
            State(item).ThumbRetryTick = 1000;
        }
        model->SelectAll();
        ASSERT_TRUE(QFile::remove(root + QStringLiteral("/removed.jpg")));
        QFile file(root + QStringLiteral("/rewritten.jpg"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A fixed past modification time makes the file differ from the time recorded when it was
        // made.
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
        file.close();
        ASSERT_TRUE(model->Refresh(FileSystemRefreshProbe()));
    }

    QString root;
    TScanItem* kept = nullptr;
    TScanItem* removed = nullptr;
    TScanItem* rewritten = nullptr;
};

TEST_F(RefreshTest, MarksRemovedAndRewrittenFilesDeleted)
{
    // With the bits on, the gone file and the changed file are both marked deleted.
    Run(7);
    EXPECT_EQ(State(kept).State, kItemInPlace);
    EXPECT_EQ(State(removed).State, kItemDeleted);
    EXPECT_EQ(State(rewritten).State, kItemDeleted);
    // Files no longer in place leave the selection.
    EXPECT_EQ(model->SelectedCount(), 1);
    EXPECT_EQ(model->SelectedVolume(), 3u);
    for (TScanItem* item : {kept, removed, rewritten}) {
        EXPECT_EQ(State(item).ThumbStatus.load(), kThumbNone);
        EXPECT_EQ(State(item).ThumbAttempts, 0);
        EXPECT_EQ(State(item).ThumbRetryTick.load(), 0u);
    }
}

TEST_F(RefreshTest, WithTheSettingOffOnlyThumbnailsAreMadeAgain)
{
    // With bits 0 no file's state changes and the selection keeps all three; only the thumbnail
    // states are reset.
    Run(0);
    for (TScanItem* item : {kept, removed, rewritten}) {
        EXPECT_EQ(State(item).State, kItemInPlace);
        EXPECT_EQ(State(item).ThumbStatus.load(), kThumbNone);
        EXPECT_EQ(State(item).ThumbAttempts, 0);
    }
    EXPECT_EQ(model->SelectedCount(), 3);
}

TEST_F(ScanGridModelTest, ResultsStatsCountVisibleExistingAndSelectedFiles)
{
    TGroupItems* a = Group(images, {10, 20, 30});
    TGroupItems* b = Group(images, {1, 2});
    TGroupItems* hiddenKind = Group(videos, {100, 100});
    // The video group is hidden by its kind, so it is left out of every count below.
    videos.HidesGroups = true;
    Add({a, b, hiddenKind});
    State(a->Items()[1]).bHidden = true;
    State(b->Items()[0]).State = kItemDeleted;
    model->SelectItem(a->Items()[2]);

    const TResultsStats stats = model->GetResultsStats();
    // a has two visible files and b two: 4 files, 3 of them existing since b's first is deleted.
    EXPECT_EQ(stats.NumGroups, 2);
    EXPECT_EQ(stats.NumItems, 4);
    EXPECT_EQ(stats.NumExisting, 3);
    EXPECT_EQ(stats.NumSelected, 1);
    EXPECT_EQ(stats.MaxItemsInGroup, 2);
    // Existing bytes are 10 + 30 + 2 = 42. Less a's master 10, that leaves 32; b's master is the
    // deleted file.
    EXPECT_EQ(stats.VolumeExisting, 42u);
    EXPECT_EQ(stats.VolumeDuplicates, 32u);
}

} // namespace

namespace {

TEST(ScanGridFullScreen, FourPressesWalkThroughTheFourLooks)
{
    // Each step applied to the look, as the main window would.
    auto apply = [](TWindowLook look, TFullScreenStep step) {
        switch (step) {
        case TFullScreenStep::Maximize:
            look.bMaximized = look.bSizeable = true;
            break;
        case TFullScreenStep::HideChrome:
            look.bGroupColumnCollapsed = look.bSidePanelReduced = true;
            break;
        case TFullScreenStep::Borderless:
            look.bSizeable = false;
            break;
        case TFullScreenStep::Restore:
            look = TWindowLook();
            break;
        }
        return look;
    };
    TWindowLook look;
    const TFullScreenStep expected[] = {TFullScreenStep::Maximize, TFullScreenStep::HideChrome,
                                        TFullScreenStep::Borderless, TFullScreenStep::Restore,
                                        TFullScreenStep::Maximize};
    // The fifth press starts the cycle again with Maximize.
    for (TFullScreenStep step : expected) {
        ASSERT_EQ(NextFullScreenStep(look), step);
        look = apply(look, step);
    }
    // Maximised by the user with the panel already reduced but the column
    // open: the chrome still goes first.
    EXPECT_EQ(NextFullScreenStep({true, true, false, true}), TFullScreenStep::HideChrome);
}

} // namespace

namespace {

// a loses its first two files and b its master; c keeps its master. Only a and b can have a master
// replaced.
TEST_F(ScanGridModelTest, DeletedMastersAreReplacedWhenTheUserAgrees)
{
    TGroupItems* a = Group(exact, {10, 20, 30});
    TGroupItems* b = Group(exact, {40, 50});
    TGroupItems* c = Group(exact, {60, 70});
    Add({a, b, c}, 0);
    State(a->Items()[0]).State = kItemDeleted;
    State(a->Items()[1]).State = kItemDeleted;
    State(b->Items()[0]).State = kItemDeleted;
    std::vector<int32_t> asked;
    // Each call gets a callback that records the text id it was asked about and gives the fixed
    // answer.
    auto answer = [&](bool yes) {
        return [&asked, yes](int32_t text) {
            asked.push_back(text);
            return yes;
        };
    };

    // The first two calls return 0 and ask nothing. The refused b call asks once, and c, whose
    // master is in place, is never asked.
    EXPECT_EQ(model->ReplaceDeletedMasters(nullptr, false, 0, answer(true)), 0);
    EXPECT_EQ(model->ReplaceDeletedMasters(nullptr, true, 1, answer(true)), 0);
    EXPECT_EQ(model->ReplaceDeletedMasters(b, true, 0, answer(false)), 0);
    EXPECT_EQ(model->ReplaceDeletedMasters(c, true, 0, answer(true)), 0); // its master is there
    EXPECT_EQ(asked, (std::vector<int32_t>{11362}));
    // Mode 2 on all groups asks once more and replaces two masters: a's first file in place is 30
    // and b's is 50, so masters total 30 + 50 + 60.
    EXPECT_EQ(model->ReplaceDeletedMasters(nullptr, true, 2, answer(true)), 2);
    EXPECT_EQ(asked, (std::vector<int32_t>{11362, 11364}));
    EXPECT_EQ(a->Items()[0]->Size, 30u);
    EXPECT_EQ(b->Items()[0]->Size, 50u);
    EXPECT_EQ(model->MasterVolume(), 30u + 50u + 60u);
}

} // namespace
