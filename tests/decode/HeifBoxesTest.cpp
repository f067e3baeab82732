/*
 * Checks ReadHeifItemTransform, the HEIF box reader that fills a THeifItemTransform with the
 * primary item's quarter-turn count and stored size, plus found-flags telling which of them were
 * seen. It runs on four fixtures that differ only in their rotation box, on every prefix of one of
 * them, on a box whose size points past the end, and on randomly damaged copies.
 */
#include "DecodeTestSupport.h"

#include "decode/HeifBoxes.h"
#include "support/MutationDriver.h"

// turn<r>.heic: a 24x16 picture from heif-enc, with an irot of r quarter
// turns spliced in for r = 1, 2 and 3 (scripts/make-heic-fixtures.py).
TEST(HeifBoxes, PrimaryRotationAndStoredSize)
{
    for (int turns = 0; turns <= 3; ++turns) {
        const QByteArray bytes = decodetest::fixture(QStringLiteral("turn%1.heic").arg(turns));
        THeifItemTransform t;
        ASSERT_TRUE(ReadHeifItemTransform(decodetest::bytesOf(bytes), uint64_t(bytes.size()), t)) << turns;
        // turn0.heic has no rotation box at all, so only the other three report one, while the
        // stored sides stay 24 x 16 whatever the turn.
        EXPECT_EQ(t.bRotationFound, turns != 0) << turns;
        EXPECT_EQ(t.QuarterTurns, turns) << turns;
        ASSERT_TRUE(t.bSizeFound) << turns;
        EXPECT_EQ(t.StoredWidth, 24u) << turns;
        EXPECT_EQ(t.StoredHeight, 16u) << turns;
    }
}

TEST(HeifBoxes, CutFilesGiveWhatLiesBeforeTheCut)
{
    const QByteArray whole = decodetest::fixture(QStringLiteral("turn1.heic"));
    THeifItemTransform t;
    EXPECT_FALSE(ReadHeifItemTransform(nullptr, 0, t));
    // ftyp, then meta: a cut inside meta loses the box, one after it keeps all.
    const uint8_t* b = decodetest::bytesOf(whole);
    // The meta box starts at byte 28, right after this fixture's ftyp box, and its first four
    // bytes are its big-endian size; a size of 300 would end the box at 328, the first cut that
    // may succeed.
    const qsizetype metaEnd = 28 + ((b[28] << 24) | (b[29] << 16) | (b[30] << 8) | b[31]);
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const QByteArray part(whole.constData(), cut);
        const bool read = ReadHeifItemTransform(decodetest::bytesOf(part), uint64_t(cut), t);
        EXPECT_EQ(read, cut >= metaEnd) << cut;
        // t is reused across cuts, so expecting 0 after a failed read also checks that a failed
        // read does not keep the turn of an earlier successful one.
        EXPECT_EQ(t.QuarterTurns, read ? 1 : 0) << cut;
    }
    // A 64-bit box size far past the end stops the walk.
    QByteArray large = QByteArray::fromHex("00000001 6d657461 ffffffff fffffff0") + whole;
    EXPECT_FALSE(ReadHeifItemTransform(decodetest::bytesOf(large), uint64_t(large.size()), t));
}

TEST(HeifBoxesMutants, DamagedBoxesNeverReadOutside)
{
    for (int turns : {0, 3}) {
        const QString name = QStringLiteral("turn%1.heic").arg(turns);
        const QByteArray original = decodetest::fixture(name);
        ASSERT_FALSE(original.isEmpty());
        zt::test::RunMutants(name, original, 2000, 8000000 + uint64_t(turns) * 100000,
                             [](const uint8_t* data, size_t size) {
                                 THeifItemTransform t;
                                 // Only a successful read is checked: the reader must then have
                                 // found the primary item and kept the turn count within 0..3.
                                 if (ReadHeifItemTransform(data, size, t)) {
                                     EXPECT_TRUE(t.bPrimaryFound);
                                     EXPECT_LE(t.QuarterTurns, 3);
                                 }
                             });
    }
}
