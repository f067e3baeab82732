// The popup's states for the clicked cell, without a window: one table of
// clicks and scans, and the facts read from the grid.

#include "ui/results/ScanGridTestSupport.h"

#include "filekinds/IdCardsCard.h"
#include "model/ScanItemGroupState.h"
#include "ui/results/ScanGridMenuRules.h"

#include <gtest/gtest.h>

namespace {

using scangridtest::GridFixture;

TMenuFacts FileCell(int32_t col, int32_t row, bool hasFile = true)
{
    TMenuFacts facts;
    facts.Cell = {col, row};
    facts.HasFile = hasFile;
    facts.Mode = 1;
    facts.Images = true;
    return facts;
}

// "+name" visible, "-name" hidden, "!name" disabled, "*name" enabled, and
// "?name" left as it was.
void Expect(const TMenuStates& states, std::initializer_list<const char*> expectations)
{
    for (const char* expectation : expectations) {
        const QString name = QString::fromLatin1(expectation + 1);
        SCOPED_TRACE(expectation);
        switch (expectation[0]) {
        case '+':
        case '-':
            ASSERT_TRUE(states.Visible.contains(name));
            EXPECT_EQ(states.Visible.value(name), expectation[0] == '+');
            break;
        case '*':
        case '!':
            ASSERT_TRUE(states.Enabled.contains(name));
            EXPECT_EQ(states.Enabled.value(name), expectation[0] == '*');
            break;
        default:
            EXPECT_FALSE(states.Enabled.contains(name));
            break;
        }
    }
}

TEST(ScanGridMenuRulesTest, TheCellsAndScansOfThePopup)
{
    // The header row: only the items always visible stay; the enabled
    // states stay too, but for those a running job decides.
    TMenuFacts header = FileCell(3, 0, false);
    Expect(PopupStates(header), {"-miOpen", "-miSelection", "-miSelect", "-miOrder", "-miHighlight", "-miGroupColumn",
                                 "-miViewer", "?miOpen", "?miSelectFailed", "*miRefreshDisplay"});
    // Row 0 while a job runs: Refresh is never left enabled.
    header.Idle = false;
    Expect(PopupStates(header), {"!miRefreshDisplay", "!miSelection", "!miDefineMaster", "?miOpen"});

    // The group column of a group row: the panel item too.
    Expect(PopupStates(FileCell(0, 2, false)), {"+miGroupColumn", "-miOpen", "?miViewer"});

    // An empty cell of a group row, and a point outside every cell.
    for (const TCell cell : {TCell{7, 1}, TCell{-1, -1}}) {
        const TMenuStates empty = PopupStates(FileCell(cell.Col, cell.Row, false));
        Expect(empty, {"+miOpen", "+miViewer", "+miRenameItem", "-miGroupColumn", "!miOpen", "!miViewer",
                       "!miExplorer", "!miShowProperties", "!miDefineMaster", "!miRenameItem"});
    }

    // The master column: no master to define.
    TMenuFacts master = FileCell(1, 1);
    master.CompareContent = true;
    Expect(PopupStates(master), {"+miDefineMaster", "!miDefineMaster", "*miOpen", "*miRenameItem"});
    master.Cell = {2, 1};
    Expect(PopupStates(master), {"*miDefineMaster"});
    master.FileState = 3;
    Expect(PopupStates(master), {"!miDefineMaster"});

    // A folder opens nothing.
    TMenuFacts folder = FileCell(2, 1);
    folder.FileIsFolder = true;
    Expect(PopupStates(folder), {"!miOpen", "*miExplorer"});

    // Force as never similar wants no group with one selected file; its
    // cancel wants a forced pair of two.
    TMenuFacts force = FileCell(2, 1);
    force.SelectedCount = 1;
    force.AnyGroupWithOneSelected = true;
    Expect(PopupStates(force), {"+miForceAsNotSimilar", "!miForceAsNotSimilar", "!miCancelForceAsNotSimilar",
                                "*miSelection", "*miHlSelection"});
    force.SelectedCount = 2;
    force.AnyGroupWithOneSelected = false;
    Expect(PopupStates(force), {"*miForceAsNotSimilar", "!miCancelForceAsNotSimilar"});
    force.SelectedPairForced = true;
    Expect(PopupStates(force), {"*miCancelForceAsNotSimilar"});
    force.Idle = false;
    Expect(PopupStates(force), {"!miSelection", "!miSelect", "!miOrder", "!miHighlight", "!miRefreshDisplay"});

    // Identical files without content comparison, then with it.
    TMenuFacts identical = FileCell(2, 1);
    identical.Mode = 0;
    identical.Images = identical.Videos = identical.Audios = true;
    Expect(PopupStates(identical), {"-miDefineMaster", "-miGrpByVolume", "-miGrpByMasterSize", "+miHlSameContent",
                                    "-miViewer", "-miSimilarity", "-miDupByQuality", "-miShowSimilarity"});
    identical.CompareContent = true;
    identical.SameContentCriterion = true;
    Expect(PopupStates(identical), {"+miDefineMaster", "+miGrpByVolume", "+miGrpByMasterSize", "-miHlSameContent"});

    // Similar media with only audio: no dimensions, the tag orders.
    TMenuFacts audio = FileCell(2, 1);
    audio.Images = false;
    audio.Audios = true;
    audio.FileIsAudio = true;
    Expect(PopupStates(audio), {"-miDupByDimensions", "-miHlSameDimensions", "-miGrpByDimensions", "+miDupByTitle",
                                "+miGrpByYear", "+miHlSameDuration", "+miInternalPlayer", "+miShowSimilarity",
                                "+miForceAsNotSimilar"});
    // Sorted media showing single files: no unique-files view.
    TMenuFacts sorted = FileCell(2, 1);
    sorted.Mode = 2;
    sorted.DisplayGroupsWith1Item = true;
    Expect(PopupStates(sorted), {"-miShowSingleItems", "-miShowSimilarity", "-miForceAsNotSimilar", "+miViewer"});

    // Links: never over a selected master or a file that is no plain file.
    TMenuFacts links = FileCell(2, 1);
    links.AnyMasterSelected = true;
    links.SelectedFolder = true;
    Expect(PopupStates(links), {"!miReplaceByLinks", "!miReplaceByHardLinks"});
}

// A window the build does not offer leaves its items disabled whatever the
// cell says, and touches no other item; an offered one changes nothing.
TEST(ScanGridMenuRulesTest, ItemsOfAMissingWindowAreDisabled)
{
    TMenuFacts facts = FileCell(2, 1);
    facts.SelectedCount = 2;
    const TMenuStates offered = PopupStates(facts);
    TMenuStates all = offered;
    DisableMissingWindows(all, [](TGridWindow) { return true; });
    EXPECT_EQ(all.Enabled, offered.Enabled);

    TMenuStates states = offered;
    DisableMissingWindows(states, [](TGridWindow window) { return window == TGridWindow::Viewer; });
    Expect(states, {"*miViewer", "!miRenameItem", "!miRenameSelected", "!miCopyToSeparateFolders",
                    "!miMoveToSeparateFolders", "!miLocateItem", "*miOpen", "*miSelection"});
    EXPECT_EQ(ItemWindow(QStringLiteral("miRenameSelected")), TGridWindow::Renaming);
    EXPECT_EQ(ItemWindow(QStringLiteral("miOpen")), std::nullopt);
}

class ScanGridMenuFactsTest : public GridFixture {};

TEST_F(ScanGridMenuFactsTest, FactsComeFromTheShownGroups)
{
    TGroupItems* a = Group(images, {1, 2, 3});
    TGroupItems* b = Group(images, {4, 5});
    Add({a, b});
    const std::vector<TScanItem*> fa = a->Items();
    const std::vector<TScanItem*> fb = b->Items();
    State(fb[1]).State = 1;
    model->SelectItem(fa[1]);
    model->SelectItem(fb[0]);

    int32_t asked = 0;
    TMenuFacts facts;
    ReadGridFacts(*model, {2, 1}, facts, [&](const TScanItem& x, const TScanItem& y) {
        ++asked;
        return &x == fa[1] && &y == fb[0];
    });
    EXPECT_TRUE(facts.HasFile);
    EXPECT_EQ(facts.SelectedCount, 2);
    EXPECT_TRUE(facts.AnyGroupWithOneSelected);
    EXPECT_TRUE(facts.AnyMasterSelected);
    EXPECT_TRUE(facts.AnyFailed);
    EXPECT_FALSE(facts.AnyFailedSelected);
    EXPECT_TRUE(facts.SelectedPairForced);
    EXPECT_TRUE(facts.Idle);

    model->SelectItem(fb[1]);
    model->SelectItem(fa[2]);
    host.WaitPanel = true;
    ReadGridFacts(*model, {9, 2}, facts, {});
    EXPECT_FALSE(facts.HasFile);
    EXPECT_FALSE(facts.AnyGroupWithOneSelected);
    EXPECT_TRUE(facts.AnyFailedSelected);
    EXPECT_FALSE(facts.SelectedPairForced);
    EXPECT_FALSE(facts.Idle);
    EXPECT_EQ(asked, 1);
}

} // namespace
