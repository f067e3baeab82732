/*
 * Tests TSelectItemsRules and the helpers behind the selection assistant on a fixture model, with
 * no window. Select and Unselect call the rules with a backslash as escape character and keep any
 * error text in lastError. Table tests run one input per row; Select replaces the selection, and
 * each row's unselect starts from a full selection, so rows do not affect each other. The helper
 * checks cover size fields, opening bounds, the similarity clamp, the escape character, name
 * patterns, time conversion and picked folders.
 */
#include "SelectItemsTestSupport.h"

#include "ui/dialogs/SelectItemsRules.h"

#include <gtest/gtest.h>

namespace {

using namespace selectitemstest;

class SelectItemsRulesTest : public SelectItemsFixture {
protected:
    // With add true matches join the current selection; with false they replace it, as the
    // hidden-group test shows.
    bool Select(const TSelectItemsInput& input, bool add = false)
    {
        QString error;
        const bool done = TSelectItemsRules(u'\\').Select(*model, input, add, error);
        lastError = error;
        return done;
    }

    bool Unselect(const TSelectItemsInput& input)
    {
        QString error;
        const bool done = TSelectItemsRules(u'\\').Unselect(*model, input, error);
        lastError = error;
        return done;
    }

    QString lastError;
};

// Both columns list file names in order, space-separated; Selected is the result of Select,
// LeftAfterUnselect what remains when Unselect runs on a full selection.
struct TruthRow {
    const char* Label;
    void (*Set)(TSelectItemsInput&);
    const char* Selected;
    const char* LeftAfterUnselect;
};

// Master a.jpg in /data (100 B), b.jpg in /data/sub (200 B), c.png in /other
// (300 B); the level makes every degree of similarity 100.
TEST_F(SelectItemsRulesTest, SelectAndUnselectFollowTheSwitchesTheInversionsAndTheReference)
{
    device.Crit.Sensibility = 6;
    TScanItem* a = File(QStringLiteral("/data"), QStringLiteral("a.jpg"), 100);
    TScanItem* b = File(QStringLiteral("/data/sub"), QStringLiteral("b.jpg"), 200);
    TScanItem* c = File(QStringLiteral("/other"), QStringLiteral("c.png"), 300);
    TScanItem* gone = File(QStringLiteral("/data"), QStringLiteral("d.jpg"), 100);
    Add({GroupOf({a, b, c, gone})});
    // This item never shows in either column of any row, whether after Select or after SelectAll.
    gone->GroupState->State = 3;

    // The rows show that a name pattern compares with case, so *.JPG takes nothing, a folder alone
    // takes only its direct files, and a size range includes both ends, 200 to 300 taking b and c.
    const TruthRow rows[] = {
        {"nothing on", [](TSelectItemsInput&) {}, "", ""},
        {"name", [](TSelectItemsInput& in) { in.bFileName = true; in.FileName = QStringLiteral("*.jpg"); }, "a.jpg b.jpg",
         "c.png"},
        {"name reversed",
         [](TSelectItemsInput& in) {
             in.bFileName = true;
             in.bFileNameInv = true;
             in.FileName = QStringLiteral("*.jpg");
         },
         "c.png", "a.jpg b.jpg"},
        {"name in other case", [](TSelectItemsInput& in) { in.bFileName = true; in.FileName = QStringLiteral("*.JPG"); },
         "", "a.jpg b.jpg c.png"},
        {"folder", [](TSelectItemsInput& in) { in.bFolder = true; in.Folder = QStringLiteral("/data"); }, "a.jpg",
         "b.jpg c.png"},
        {"folder and below",
         [](TSelectItemsInput& in) {
             in.bFolder = true;
             // With subfolders on, a trailing slash still takes /data and what lies below it.
             in.Folder = QStringLiteral("/data/");
             in.bIncludeSubDirs = true;
         },
         "a.jpg b.jpg", "c.png"},
        {"folder reversed",
         [](TSelectItemsInput& in) {
             in.bFolder = true;
             in.bFolderInv = true;
             in.Folder = QStringLiteral("/data");
             in.bIncludeSubDirs = true;
         },
         "c.png", "a.jpg b.jpg"},
        {"size, both ends in",
         [](TSelectItemsInput& in) {
             in.bSize = true;
             in.SizeFrom = QStringLiteral("200");
             in.SizeTo = QStringLiteral("300");
         },
         "b.jpg c.png", "a.jpg"},
        {"size reversed",
         [](TSelectItemsInput& in) {
             in.bSize = true;
             in.bSizeInv = true;
             // Inverted, 150 to 250 takes what falls outside: a at 100 and c at 300.
             in.SizeFrom = QStringLiteral("150");
             in.SizeTo = QStringLiteral("250");
         },
         "a.jpg c.png", "b.jpg"},
        {"similarity alone never takes the reference",
         [](TSelectItemsInput& in) {
             in.bDegSim = true;
             in.DegSimFrom = QStringLiteral("0");
             in.DegSimTo = QStringLiteral("100");
         },
         "b.jpg c.png", ""},
        {"similarity out of range",
         [](TSelectItemsInput& in) {
             in.bDegSim = true;
             in.DegSimFrom = QStringLiteral("0");
             // Every degree is 100 here, so an upper bound of 99 takes nothing.
             in.DegSimTo = QStringLiteral("99");
         },
         "", ""},
        {"similarity reversed",
         [](TSelectItemsInput& in) {
             in.bDegSim = true;
             in.bDegSimInv = true;
             in.DegSimFrom = QStringLiteral("0");
             in.DegSimTo = QStringLiteral("99");
         },
         "b.jpg c.png", ""},
        {"name takes the reference, similarity the others",
         [](TSelectItemsInput& in) {
             // For Select, a passes on its name alone as the reference, b passes the name but
             // fails a similarity of 100 against 0 to 99, and c fails the name.
             in.bFileName = true;
             in.FileName = QStringLiteral("*.jpg");
             in.bDegSim = true;
             in.DegSimFrom = QStringLiteral("0");
             in.DegSimTo = QStringLiteral("99");
         },
         "a.jpg", "c.png"},
    };
    for (const TruthRow& row : rows) {
        SCOPED_TRACE(row.Label);
        TSelectItemsInput input;
        row.Set(input);
        // Select returns false only for bad input; the message is printed if it does.
        ASSERT_TRUE(Select(input)) << lastError.toStdString();
        EXPECT_EQ(Selected({a, b, c, gone}), QLatin1String(row.Selected));

        // Selecting all first lets the second column show what the unselect leaves.
        model->SelectAll();
        ASSERT_TRUE(Unselect(input));
        EXPECT_EQ(Selected({a, b, c, gone}), QLatin1String(row.LeftAfterUnselect));
    }
}

TEST_F(SelectItemsRulesTest, AddingKeepsTheSelectionAndAHiddenGroupIsLeftAlone)
{
    TScanItem* a = File(QStringLiteral("/data"), QStringLiteral("a.jpg"), 1);
    TScanItem* b = File(QStringLiteral("/data"), QStringLiteral("b.png"), 1);
    TScanItem* c = File(QStringLiteral("/data"), QStringLiteral("c.jpg"), 1);
    TScanItem* d = File(QStringLiteral("/data"), QStringLiteral("d.jpg"), 1);
    TGroupItems* hidden = GroupOf({c, d});
    Add({GroupOf({a, b}), hidden});
    // The hidden group keeps c and d out of any selection even though both match *.jpg.
    hidden->bHidden = true;
    model->SelectItem(b);

    TSelectItemsInput input;
    input.bFileName = true;
    // The bar separates alternatives, so the pattern takes any name ending in .jpg or .gif.
    input.FileName = QStringLiteral("*.jpg|*.gif");
    ASSERT_TRUE(Select(input, true));
    EXPECT_EQ(Selected({a, b, c, d}), QStringLiteral("a.jpg b.png"));
    ASSERT_TRUE(Select(input, false));
    EXPECT_EQ(Selected({a, b, c, d}), QStringLiteral("a.jpg"));
}

TEST_F(SelectItemsRulesTest, FolderPatternsStarStaysInOneLevelDoubleStarGoesDown)
{
    TScanItem* top = File(QStringLiteral("/data"), QStringLiteral("t"), 1);
    TScanItem* child = File(QStringLiteral("/data/x"), QStringLiteral("c"), 1);
    TScanItem* deep = File(QStringLiteral("/data/x/y"), QStringLiteral("d"), 1);
    TScanItem* upper = File(QStringLiteral("/DATA/x"), QStringLiteral("u"), 1);
    Add({GroupOf({top, child, deep, upper})});

    const struct {
        const char* Folder;
        bool SubDirs;
        const char* Selected;
    } rows[] = {
        {"/data/*", false, "c"},
        {"/data/**", false, "c d"},
        {"/data/x", false, "c"},
        {"/data/x/", true, "c d"},
        {"/data/x", true, "c d"},
        // Paths compare with case, plain or with wildcards.
        {"/DATA/*", false, "u"},
        {"/data/?", false, "c"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Folder);
        TSelectItemsInput input;
        input.bFolder = true;
        input.Folder = QLatin1String(row.Folder);
        input.bIncludeSubDirs = row.SubDirs;
        ASSERT_TRUE(Select(input));
        EXPECT_EQ(Selected({top, child, deep, upper}), QLatin1String(row.Selected));
    }
}

TEST_F(SelectItemsRulesTest, TheDuplicateInFolderConditionCountsEveryFileOfTheGroupTheTestedOneIncluded)
{
    TScanItem* a = File(QStringLiteral("/data"), QStringLiteral("a"), 1);
    TScanItem* b = File(QStringLiteral("/keep/deep"), QStringLiteral("b"), 1);
    TScanItem* lone = File(QStringLiteral("/data"), QStringLiteral("l"), 1);
    TScanItem* other = File(QStringLiteral("/elsewhere"), QStringLiteral("o"), 1);
    Add({GroupOf({a, b}), GroupOf({lone, other})});

    const struct {
        const char* Having;
        bool SubDirs;
        const char* Selected;
    } rows[] = {
        {"/keep", true, "a"},
        {"/keep", false, ""},
        {"/keep/deep/", false, "a"},
        // Itself in the named folder is enough.
        {"/data", false, "a l"},
        {"/Keep", true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Having);
        TSelectItemsInput input;
        input.bFolder = true;
        input.Folder = QStringLiteral("/data");
        input.HavingDuplicateInDir = QLatin1String(row.Having);
        input.bHavingDuplicateIncludeSubDirs = row.SubDirs;
        ASSERT_TRUE(Select(input));
        EXPECT_EQ(Selected({a, b, lone, other}), QLatin1String(row.Selected));
    }
}

TEST_F(SelectItemsRulesTest, TheOpeningBoundsTakeInEveryVisibleFile)
{
    // 2 TiB is 2048 in unit 3; one more byte rounds the upper field up to 2049.
    const uint64_t tebibytes2 = 2ULL << 40;
    // 1025 bytes truncates to 1 in unit 1 for the lower field; the date, 59 seconds in 100-ns
    // ticks past kNoon, cuts to kNoon.
    TScanItem* small = File(QStringLiteral("/a"), QStringLiteral("s"), 1025, kNoon + 59 * 10000000ULL);
    TScanItem* big = File(QStringLiteral("/a"), QStringLiteral("b"), tebibytes2 + 1, kNoon + 5 * kMinute + 1);
    TScanItem* mid = File(QStringLiteral("/a"), QStringLiteral("m"), 5000000, kNoon + 5 * kMinute + 599999999);
    TScanItem* hidden = File(QStringLiteral("/a"), QStringLiteral("h"), 1, 1);
    Add({GroupOf({small, big}), GroupOf({mid, hidden})});
    // The hidden file, 1 byte with an early date, would widen both bounds; it is left out.
    hidden->GroupState->bHidden = true;

    const TOpeningBounds bounds = OpeningBounds(model->Groups());
    EXPECT_EQ(bounds.SizeFrom.Count, 1u);
    EXPECT_EQ(bounds.SizeFrom.Unit, 1);
    // 2 TiB + 1 byte shows in GB, rounded up.
    EXPECT_EQ(bounds.SizeTo.Count, 2049u);
    EXPECT_EQ(bounds.SizeTo.Unit, 3);
    EXPECT_EQ(bounds.DateFrom, kNoon);
    // mid's time lies within the minute after kNoon plus five minutes, so the upper bound cuts to
    // that minute.
    EXPECT_EQ(bounds.DateTo, kNoon + 5 * kMinute);

    auto opening = [&bounds](TSelectItemsInput& input) {
        input.SizeFrom = QString::number(bounds.SizeFrom.Count);
        input.SizeFromUnit = bounds.SizeFrom.Unit;
        input.SizeTo = QString::number(bounds.SizeTo.Count);
        input.SizeToUnit = bounds.SizeTo.Unit;
        input.DateFrom = bounds.DateFrom;
        input.DateTo = bounds.DateTo;
    };
    for (bool size : {true, false}) {
        SCOPED_TRACE(size ? "size" : "date");
        TSelectItemsInput input;
        opening(input);
        input.bSize = size;
        input.bDate = !size;
        ASSERT_TRUE(Select(input));
        // Both bounds take every visible file and leave the hidden one out.
        EXPECT_EQ(Selected({small, big, mid, hidden}), QStringLiteral("s b m"));
    }
}

TEST_F(SelectItemsRulesTest, SizeFieldsNeutralBoundsAndSmallTexts)
{
    const struct {
        uint64_t Bytes;
        TSizeField Lower;
        TSizeField Upper;
    } rows[] = {
        {0, {0, 0}, {1, 0}},
        {1024, {1024, 0}, {1025, 0}},
        {1025, {1, 1}, {2, 1}},
        {(1ULL << 40) - 1, {1023, 3}, {1024, 3}},
        {1ULL << 40, {1024, 3}, {1025, 3}},
        {(1ULL << 40) + 1, {1024, 3}, {1025, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Bytes);
        EXPECT_EQ(LowerSizeField(row.Bytes).Count, row.Lower.Count);
        EXPECT_EQ(LowerSizeField(row.Bytes).Unit, row.Lower.Unit);
        EXPECT_EQ(UpperSizeField(row.Bytes).Count, row.Upper.Count);
        EXPECT_EQ(UpperSizeField(row.Bytes).Unit, row.Upper.Unit);
    }

    // No visible file: fields that pass whatever comes later.
    const TOpeningBounds neutral = OpeningBounds({});
    EXPECT_EQ(neutral.SizeFrom.Count, 0u);
    EXPECT_EQ(neutral.SizeTo.Unit, 3);
    EXPECT_EQ(FileTimeToUtc(neutral.DateFrom).date().year(), 1970);
    EXPECT_EQ(FileTimeToUtc(neutral.DateTo).date().year(), 2099);

    EXPECT_EQ(ClampSimilarityText(QStringLiteral("150")), QStringLiteral("100"));
    EXPECT_EQ(ClampSimilarityText(QStringLiteral("100")), QStringLiteral("100"));
    EXPECT_EQ(ClampSimilarityText(QString()), QString());

    // The first character of the text is the escape character; empty text or a slash falls back to
    // the backslash.
    EXPECT_EQ(SelectEscapeChar(QString()), u'\\');
    EXPECT_EQ(SelectEscapeChar(QStringLiteral("/")), u'\\');
    EXPECT_EQ(SelectEscapeChar(QStringLiteral("#x")), u'#');
    EXPECT_EQ(WildcardHelpText(true, u'\\'),
              QStringLiteral("( Supported wildcard characters: ? * ** [!]    Esc.: \\ )"));

    // Only the last extension is kept, with its case; a name without a dot gives *, and no name
    // *.*.
    EXPECT_EQ(InitialNamePattern(QStringLiteral("photo.big.JPG")), QStringLiteral("*.JPG"));
    EXPECT_EQ(InitialNamePattern(QStringLiteral("README")), QStringLiteral("*"));
    EXPECT_EQ(InitialNamePattern(QString()), QStringLiteral("*.*"));

    // Time is kept as it is: no zone moves it.
    const QDateTime noon = FileTimeToUtc(kNoon);
    EXPECT_EQ(noon.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2024-03-01 12:00"));
    EXPECT_EQ(UtcToFileTime(noon), kNoon);

    // Absolute paths pass through as they are; a name starting with # passes only when the
    // callback knows it; anything else gives an empty string.
    const auto known = [](const QString& path) { return path == QLatin1String("#Phone/DCIM"); };
    EXPECT_EQ(ResolvePickedFolder(QStringLiteral("//nas/photos"), known), QStringLiteral("//nas/photos"));
    EXPECT_EQ(ResolvePickedFolder(QStringLiteral("/home/ann"), known), QStringLiteral("/home/ann"));
    EXPECT_EQ(ResolvePickedFolder(QStringLiteral("#Phone/DCIM"), known), QStringLiteral("#Phone/DCIM"));
    EXPECT_EQ(ResolvePickedFolder(QStringLiteral("#Other"), known), QString());
    EXPECT_EQ(ResolvePickedFolder(QStringLiteral("relative"), known), QString());
}

TEST_F(SelectItemsRulesTest, AFileDatedWithinTheUpperMinutePassesBothEndsIncluded)
{
    TScanItem* first = File(QStringLiteral("/a"), QStringLiteral("f"), 1, kNoon);
    TScanItem* late = File(QStringLiteral("/a"), QStringLiteral("l"), 1, kNoon + 2 * kMinute + 599999999);
    TScanItem* after = File(QStringLiteral("/a"), QStringLiteral("x"), 1, kNoon + 3 * kMinute);
    Add({GroupOf({first, late, after})});
    TSelectItemsInput input;
    input.bDate = true;
    input.DateFrom = kNoon;
    // The upper bound names a minute and every time within it passes, so late, a tick before the
    // next minute, is taken and after, at the next minute, is not.
    input.DateTo = kNoon + 2 * kMinute;
    ASSERT_TRUE(Select(input));
    EXPECT_EQ(Selected({first, late, after}), QStringLiteral("f l"));
}

TEST_F(SelectItemsRulesTest, ABadFieldOfATestThatIsOnChangesNothingOneOfATestThatIsOffIsNotRead)
{
    device.Crit.Sensibility = 6;
    TScanItem* a = File(QStringLiteral("/a"), QStringLiteral("a.jpg"), 1024);
    TScanItem* b = File(QStringLiteral("/a"), QStringLiteral("b.jpg"), 2048);
    Add({GroupOf({a, b})});

    const struct {
        const char* Label;
        void (*Set)(TSelectItemsInput&);
    } bad[] = {
        {"empty size", [](TSelectItemsInput& in) { in.bSize = true; in.SizeTo = QStringLiteral("2"); }},
        {"size text",
         [](TSelectItemsInput& in) {
             in.bSize = true;
             in.SizeFrom = QStringLiteral("1");
             in.SizeTo = QStringLiteral("2x");
         }},
        {"empty similarity",
         [](TSelectItemsInput& in) {
             in.bDegSim = true;
             in.DegSimFrom = QStringLiteral("0");
         }},
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row.Label);
        model->UnselectAll();
        model->SelectItem(a);
        TSelectItemsInput input;
        row.Set(input);
        EXPECT_FALSE(Select(input, false));
        EXPECT_TRUE(lastError.contains(QLatin1String("not a whole number"))) << lastError.toStdString();
        EXPECT_EQ(Selected({a, b}), QStringLiteral("a.jpg"));
        // Only the size rows also try Unselect, which refuses the same way and leaves both files
        // selected.
        if (input.bSize) {
            model->SelectItem(b);
            EXPECT_FALSE(Unselect(input));
            EXPECT_EQ(Selected({a, b}), QStringLiteral("a.jpg b.jpg"));
        }
    }

    // Only the name test is on: the empty size and similarity fields stay unread,
    // and 1 KB means 1024 bytes once the size test is on.
    TSelectItemsInput input;
    input.bFileName = true;
    input.FileName = QStringLiteral("b.jpg");
    EXPECT_TRUE(Select(input));
    EXPECT_EQ(Selected({a, b}), QStringLiteral("b.jpg"));
    input = TSelectItemsInput();
    input.bSize = true;
    input.SizeFrom = QStringLiteral("1");
    // Unit 1 makes the lower bound 1024 bytes; the upper field stays in its default unit, so the
    // range takes a at 1024 bytes and not b at 2048.
    input.SizeFromUnit = 1;
    input.SizeTo = QStringLiteral("1024");
    EXPECT_TRUE(Select(input));
    EXPECT_EQ(Selected({a, b}), QStringLiteral("a.jpg"));
}

} // namespace
