/*
 * Checks how the results grid orders groups by each group key in both directions, and files inside
 * groups by a file key. Each test builds groups through the shared fixture, adds them to the
 * model, sorts by a signed key code and compares the order that `Numbers()` or `Sizes()` reports.
 * A negative code asks for the descending order. The fixture adds two helpers: one that gives a
 * file a metadata record on demand, and one that lists a group's file sizes.
 */
#include "ScanGridTestSupport.h"

#include "db/DBLiteDescTables.h"
#include "model/ScanGroupItemsOrder.h"
#include "model/ScanItemMetadata.h"
#include "ui/results/ScanGridOrder.h"

#include <array>
#include <functional>

#include <gtest/gtest.h>

namespace {

using scangridtest::GridFixture;

class ScanGridOrderTest : public GridFixture {
protected:
    // Creates an empty metadata record when the file has none, so the setters below can always
    // write a field.
    static TItemMetadata& Meta(TScanItem* item)
    {
        if (!item->Metadata())
            item->Extras().Metadata = std::make_unique<TItemMetadata>();
        return *item->Metadata();
    }
    // Joins the group's file sizes in their current order, e.g. sizes 5, 20, 20 and 30 give "5 20
    // 20 30".
    QString Sizes(const TGroupItems& group) const
    {
        QStringList list;
        for (const TScanItem* item : group.Items())
            list << QString::number(item->Size);
        return list.join(u' ');
    }
};

// Four groups numbered 0 to 3 get the ranks 2, 0, 1, 0 of a key: ascending
// they read 1 3 2 0, descending 0 2 1 3; the tie of groups 1 and 3 keeps the
// group numbers in both directions.
TEST_F(ScanGridOrderTest, EveryGroupKeyBothWaysWithTiesByGroupNumber)
{
    static const std::array<QString, 3> names = {QStringLiteral("apple"), QStringLiteral("banana"),
                                                 QStringLiteral("cherry")};
    using Set = std::function<void(TGroupItems&, int)>;
    // Turns a setter for one metadata record into a group setter that writes the record of the
    // group's first file.
    const auto meta = [](std::function<void(TItemMetadata&, int)> set) -> Set {
        return [set](TGroupItems& g, int rank) { set(Meta(g.Items().front()), rank); };
    };
    const auto text = [&meta](QString TItemMetadata::*field) {
        return meta([field](TItemMetadata& m, int rank) {
            // "ABD" can only sit between "abc" and "b" if the comparison ignores case; a plain
            // ordinal one would put it first.
            m.*field = std::array{QStringLiteral("abc"), QStringLiteral("ABD"), QStringLiteral("b")}[size_t(rank)];
        });
    };
    struct Case {
        int32_t Key;
        Set Apply;
    };
    // Each case makes a higher rank a larger value of its key: more selected files, more files, a
    // larger added file, and so on. The master size 5000000000 is past 32 bits, and the date
    // 4000000000 is past the signed 32-bit range.
    const std::vector<Case> cases = {
        {goSelected,
         [this](TGroupItems& g, int rank) {
             for (int i = 0; i < rank; ++i)
                 model->SelectItem(g.Items()[size_t(i)]);
         }},
        {goCount,
         [this](TGroupItems& g, int rank) {
             for (int i = 0; i < rank; ++i)
                 g.AddItem(Item(1));
         }},
        {goVolume, [this](TGroupItems& g, int rank) { g.AddItem(Item(uint64_t(rank) * 1000)); }},
        {goMasterSize, [](TGroupItems& g, int rank) { g.Items().front()->Size = 5000000000ull * uint64_t(rank); }},
        {goMediaType, [](TGroupItems& g, int rank) { g.GroupType = rank; }},
        {goMasterName, [](TGroupItems& g, int rank) { g.Items().front()->Name = &names[size_t(rank)]; }},
        {goDimensions,
         [](TGroupItems& g, int rank) {
             g.Items().front()->RowImage.Set(kTfWidth, 10 + rank);
             g.Items().front()->RowImage.Set(kTfHeight, 65535);
         }},
        {goMetaDate, meta([](TItemMetadata& m, int rank) { m.DateTaken = std::array{0u, 7u, 4000000000u}[size_t(rank)]; })},
        {goTitle, text(&TItemMetadata::Title)},
        {goAlbum, text(&TItemMetadata::Album)},
        {goArtist, text(&TItemMetadata::Artist)},
        {goGenre, text(&TItemMetadata::Genre)},
        {goYear, meta([](TItemMetadata& m, int rank) { m.Year = std::array<int16_t, 3>{1999, 2000, -1}[size_t(rank)]; })},
        {goModel, meta([](TItemMetadata& m, int rank) {
             // The maker runs into the model: "X" + "1" comes after "x" + "0".
             m.CameraModel = std::array{QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("X")}[size_t(rank)];
             // The camera model and serial are read as one string: "x0" < "x00" < "X1".
             m.CameraSerial = std::array{QStringLiteral("0"), QStringLiteral("00"), QStringLiteral("1")}[size_t(rank)];
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        // Each case gets a fresh model, so selections and added files from the previous case are
        // gone.
        model = std::make_unique<TScanGridModel>(host, 2);
        std::vector<TGroupItems*> list;
        // Three files per group, enough for the up to two selected files that rank 2 needs.
        for (int i = 0; i < 4; ++i)
            list.push_back(Group(images, {10, 10, 10}));
        Add(list);
        // Ascending, the rank-0 groups 1 and 3 come first, then group 2 with rank 1 and group 0
        // with rank 2: "1 3 2 0".
        const std::array ranks = {2, 0, 1, 0};
        for (size_t i = 0; i < list.size(); ++i)
            c.Apply(*list[i], ranks[i]);
        // The metadata keys run the other way round.
        const bool reversed = c.Key >= goMetaDate;
        model->SortShownGroups(c.Key);
        EXPECT_EQ(Numbers(), reversed ? "0 2 1 3" : "1 3 2 0");
        model->SortShownGroups(-c.Key);
        EXPECT_EQ(Numbers(), reversed ? "1 3 2 0" : "0 2 1 3");
    }
}

// Ascending, the kinds run sound, image, identical, unique, folders; descending is the exact
// reverse.
TEST_F(ScanGridOrderTest, MediaTypeRunsPoolKindsTheOtherWayAndAbsentDataIsSafe)
{
    TGroupItems* folders = Group(exact, {1, 1}, kGroupFolders);
    TGroupItems* identical = Group(exact, {1, 1});
    TGroupItems* image = Group(images, {1, 1});
    TGroupItems* sound = Group(audio, {1, 1});
    TGroupItems* unique = Group(images, {1, 1}, kGroupUngrouped);
    Add({folders, identical, image, sound, unique});
    model->SortShownGroups(goMediaType);
    EXPECT_EQ(Numbers(), "3 2 1 4 0");
    model->SortShownGroups(-goMediaType);
    EXPECT_EQ(Numbers(), "0 4 1 2 3");

    // Masters of different kinds, no metadata record, codes out of range:
    // every sort still decides and changes nothing it should not.
    for (int32_t code : {int32_t(goDimensions), -goDimensions, int32_t(goTitle), -goYear, int32_t(goModel)}) {
        // Each code is applied twice in a row; only that the sort finishes is checked here.
        model->SortShownGroups(code);
        model->SortShownGroups(code);
    }
    // Sets a known order again first; the codes after it are 0, out of range, or the most negative
    // int32, which has no positive counterpart.
    model->SortShownGroups(-goMediaType);
    for (int32_t code : {0, 15, -15, int32_t(0x80000000)}) {
        model->SortShownGroups(code);
        EXPECT_EQ(Numbers(), "0 4 1 2 3");
    }
}

TEST_F(ScanGridOrderTest, FilesOrderMovesMastersAndReverseTwiceRestores)
{
    TGroupItems* a = Group(images, {20, 5, 20, 30});
    TGroupItems* b = Group(images, {7, 3});
    Add({a, b});
    const std::vector<TScanItem*> before = a->Items();
    // The master volume sums each group's first file: 20 + 7 = 27. After the ascending sort it is
    // 5 + 3 = 8, and after the descending one 30 + 7 = 37.
    EXPECT_EQ(model->MasterVolume(), 27u);

    model->ApplyDuplicatesOrder(ioFileSize);
    EXPECT_EQ(Sizes(*a), "5 20 20 30");
    EXPECT_EQ(model->MasterVolume(), 8u);
    // The two files of size 20 keep the order the scan gave them.
    EXPECT_EQ(a->Items()[1], before[0]);
    model->ApplyDuplicatesOrder(-ioFileSize);
    EXPECT_EQ(Sizes(*a), "30 20 20 5");
    EXPECT_EQ(a->Items()[1], before[0]);
    EXPECT_EQ(model->MasterVolume(), 37u);

    // ioNone leaves the current order in place.
    model->ApplyDuplicatesOrder(ioNone);
    EXPECT_EQ(Sizes(*a), "30 20 20 5");

    const std::vector<TScanItem*> sorted = a->Items();
    // Reversing flips each group's file order, so two reversals give back the very same pointers.
    model->ReverseDuplicatesOrder();
    EXPECT_EQ(Sizes(*a), "5 20 20 30");
    EXPECT_EQ(model->MasterVolume(), 8u);
    model->ReverseDuplicatesOrder();
    EXPECT_EQ(a->Items(), sorted);
    EXPECT_EQ(model->MasterVolume(), 37u);
}

// Metadata keys with files lacking a record and media keys with a zero
// duration neither crash nor divide by zero.
TEST_F(ScanGridOrderTest, FilesWithoutDataSortSafely)
{
    TGroupItems* g = Group(videos, {0, 9, 0});
    Add({g});
    Meta(g->Items()[1]).Title = QStringLiteral("t");
    // Runs every code from -kDuplicatesOrderKeys to kDuplicatesOrderKeys, 0 included.
    for (int32_t code = -kDuplicatesOrderKeys; code <= kDuplicatesOrderKeys; ++code)
        model->ApplyDuplicatesOrder(code);
    model->ApplyDuplicatesOrder(ioTitle);
    // Only the size-9 file has a title, and it sorts after the two files without a record.
    EXPECT_EQ(Sizes(*g), "0 0 9");
}

} // namespace
