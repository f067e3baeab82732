/*
 * Tests how a scan item's processing state, stored hashes, thumbnail-cache choice and codec name
 * follow from its row image, its row id and the shared fixture device's settings.
 * ScanItemStateTest items get no cache row, so state changes stay in the row image.
 * ScanItemStoredStateTest uses a cache fixture, where setting a state can create a row and write
 * the state into it. Case tables drive most tests, and each expectation's message names the
 * failing case.
 */
#include "model/ScanItemCacheTestSupport.h"

#include "db/DBLiteDescRows.h"
#include "settings/Settings.h"

using namespace scanitemtest;

class ScanItemStateTest : public ScanItemFixture {
protected:
    // Makes an item with the given row id and in-memory state, then clears the recorded service
    // calls so later checks see only calls made by the code under test.
    std::unique_ptr<TScanItem> Item(uint64_t rowId, uint8_t state)
    {
        auto item = Make(QStringLiteral("/m"), QStringLiteral("a.jpg"));
        item->RowId = rowId;
        item->RowImage.Set(kTfProcessState, state);
        services.Calls.clear();
        return item;
    }
};

class ScanItemStoredStateTest : public CacheItemFixture {};

TEST_F(ScanItemStateTest, ComparableByStateAndMode)
{
    struct Case {
        uint64_t rowId;
        uint8_t state;
        bool identical, similarContent, notSimilarContent; // modes 0, 1, 2
    };
    const Case cases[] = {
        {9, kProcessNormal, true, true, true},
        {9, kProcessNoFingerprint, true, false, true},
        {9, kProcessNoInfo, true, false, false},
        {9, kProcessImpossible, false, false, false},
        {9, 7, false, false, false},
        // Without a row the stored states were never kept...
        {0, kProcessNoFingerprint, true, true, true},
        {0, kProcessNoInfo, true, true, true},
        // ...but a file this scan found impossible stays out, row or not.
        {0, kProcessImpossible, false, false, false},
    };
    for (const Case& c : cases) {
        const auto item = Item(c.rowId, c.state);
        const bool expected[3] = {c.identical, c.similarContent, c.notSimilarContent};
        // The mode is set on the shared device criteria before each query, so the same item is
        // checked against all three modes.
        for (uint32_t mode = 0; mode < 3; ++mode) {
            device.Crit.Mode = mode;
            EXPECT_EQ(item->IsComparable(), expected[mode]) << "row " << c.rowId << " state " << int(c.state)
                                                            << " mode " << mode;
        }
    }
}

TEST_F(ScanItemStateTest, HashesCountWhenFlaggedAndMadeByTheScansAlgorithm)
{
    struct Case {
        const char* what;
        uint64_t rowId;
        bool crc1, crc2, crc3;
        uint8_t algorithm; // the record's byte
        bool kind1, kind2, kind3, kind12;
    };
    // A hash kind counts only when the item has a row and the record's algorithm byte is 4, the
    // one this fixture's scan uses; with 1, every kind is absent. Kind 12 needs both the CRC1 and
    // CRC2 flags, and kind 4 is never reported.
    const Case cases[] = {
        {"CRC2 only", 9, false, true, false, 4, false, true, false, false},
        {"CRC1 and CRC2", 9, true, true, false, 4, true, true, false, true},
        {"sampled", 9, false, false, true, 4, false, false, true, false},
        {"no row", 0, true, true, true, 4, false, false, false, false},
        {"another algorithm", 9, true, true, true, 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        const auto item = Item(c.rowId, kProcessNormal);
        item->RowImage.Set(kTfHasCrc1, c.crc1);
        item->RowImage.Set(kTfHasCrc2, c.crc2);
        item->RowImage.Set(kTfHasCrc3, c.crc3);
        item->RowImage.Set(kTfHashAlgo, c.algorithm);
        EXPECT_EQ(item->HasHash(1), c.kind1) << c.what;
        EXPECT_EQ(item->HasHash(2), c.kind2) << c.what;
        EXPECT_EQ(item->HasHash(3), c.kind3) << c.what;
        EXPECT_EQ(item->HasHash(12), c.kind12) << c.what;
        EXPECT_FALSE(item->HasHash(4)) << c.what;
    }
}

TEST_F(ScanItemStoredStateTest, StoredStatesGoToTheRowAndStateThreeStaysInMemory)
{
    struct Case {
        const char* what;
        bool row;          // the item has its row before
        uint8_t before;    // its state then
        std::function<void(TScanItem&)> set;
        uint8_t memory;    // the row image's state after
        int stored;        // the row's state after; -1: no row
    };
    // The last field is the state the cache row ends with. The impossible and process-error states
    // change only the row image, so the row keeps its earlier state, and a process error on an
    // item without a row creates none.
    const Case cases[] = {
        {"no row: one is made", false, kProcessNormal, [](TScanItem& i) { i.SetHashFailed(); },
         kProcessNoFingerprint, kProcessNoFingerprint},
        {"no information", true, kProcessNormal, [](TScanItem& i) { i.SetInfoFailed(); }, kProcessNoInfo,
         kProcessNoInfo},
        {"back to normal", true, kProcessNoInfo, [](TScanItem& i) { i.SetProcessState(kProcessNormal); },
         kProcessNormal, kProcessNormal},
        {"impossible", true, kProcessNoFingerprint,
         [](TScanItem& i) { i.SetProcessState(kProcessImpossible); }, kProcessImpossible, kProcessNoFingerprint},
        {"process error", true, kProcessNoInfo, [](TScanItem& i) { i.SetProcessError(); }, kProcessImpossible,
         kProcessNoInfo},
        {"process error makes no row", false, kProcessNormal, [](TScanItem& i) { i.SetProcessError(); },
         kProcessImpossible, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new file name per case gives each case its own item and row instead of an earlier
        // case's row.
        const auto item = Make(QStringLiteral("/m"), QStringLiteral("f%1.jpg").arg(++n));
        if (c.row) {
            // GetDbRow creates the row first, so the preset state below is written to that row.
            ASSERT_TRUE(item->GetDbRow(false, false)) << c.what;
            item->SetProcessState(c.before);
        }
        c.set(*item);
        EXPECT_EQ(item->ProcessState(), c.memory) << c.what;
        if (c.stored < 0) {
            EXPECT_EQ(item->RowId, 0u) << c.what;
            continue;
        }
        ASSERT_NE(item->RowId, 0u) << c.what;
        // Stored reads the row back from the cache, so this checks the written value rather than
        // the row image.
        EXPECT_EQ(Stored(item->RowId).Get(kTfProcessState), uint64_t(c.stored)) << c.what;
    }
}

// Without a cache the state lives in memory only.
TEST_F(ScanItemStateTest, WithoutACacheStatesStayInMemory)
{
    const auto item = Item(0, kProcessNormal);
    item->SetInfoFailed();
    EXPECT_EQ(item->RowId, 0u);
    EXPECT_EQ(item->ProcessState(), kProcessNoInfo);
}

TEST_F(ScanItemStateTest, ThumbnailCacheByKindSettingAndDevice)
{
    struct Case {
        QString name;
        bool removableOrRemote;
        bool expected;
    };
    const Case cases[] = {
        {QStringLiteral("v.mp4"), true, true},   // ThumbCacheVideo 2: network drive
        {QStringLiteral("v.mp4"), false, false}, // ... but not a local fixed disk
        {QStringLiteral("d.txt"), true, false},
    };
    // The device flag is changed per case on the shared fixture device, and the name's extension
    // decides which kind's setting applies.
    for (const Case& c : cases) {
        device.RemovableOrRemote = c.removableOrRemote;
        EXPECT_EQ(Make(QStringLiteral("/m"), c.name)->UseWinThumbCache(), c.expected) << c.name.toStdString();
    }
    // Raising the photo setting to 3 makes the thumbnail cache apply to photos even on a local
    // fixed disk.
    Settings.ThumbCachePhoto.store(3);
    device.RemovableOrRemote = false;
    EXPECT_TRUE(Make(QStringLiteral("/m"), QStringLiteral("p.jpg"))->UseWinThumbCache());
}

TEST_F(ScanItemStateTest, CodecNameByPoolKindAndFamily)
{
    struct Case {
        int8_t kind;
        bool family;
        QString expected;
    };
    // With the family flag, kinds 2 and 3 give video and audio family names ending in codec id 27,
    // kind 1 gives the plain codec name, and kind 0 gives an empty string. Without the flag, the
    // plain codec name is used.
    const Case cases[] = {
        {1, true, QStringLiteral("Codec27")},      {2, true, QStringLiteral("VideoFamily27")},
        {3, true, QStringLiteral("AudioFamily27")}, {0, true, QString()},
        {2, false, QStringLiteral("Codec27")},
    };
    for (const Case& c : cases) {
        device.Kind = c.kind;
        const auto item = Item(9, kProcessNormal);
        item->RowImage.Set(kTfCodecId, 27);
        EXPECT_EQ(item->GetCodecName(c.family), c.expected) << int(c.kind) << c.family;
    }
}
