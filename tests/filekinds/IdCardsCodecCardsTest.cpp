/*
 * Checks the codec cards table: its built-in cards, changes to them from settings under
 * IdCards\Codec\<id> through the Excluded and RealVideoMode values, and the log report of changed
 * or added cards. TestCodecName gives the table names for two ids only, so the report shows any
 * other id with empty parentheses. The fixture writes the setting values before each table is
 * built and reads the log back.
 */
#include "IdCardsTestSupport.h"

#include "filekinds/IdCardsCodecCards.h"
#include "filekinds/IdCardsCodecIds.h"

using idcardstest::IdCardsFixture;

namespace {

// Only RV20 and H264 have names; the expected report shows them as "6 (RV20)" and "27 (H264)".
QString TestCodecName(int32_t id)
{
    switch (id) {
    case CodecId::RV20:
        return QStringLiteral("RV20");
    case CodecId::H264:
        return QStringLiteral("H264");
    default:
        return {};
    }
}

} // namespace

class CodecIdCardsTest : public IdCardsFixture {
protected:
    static QString codec(const QString& name) { return QStringLiteral("IdCards\\Codec\\") + name; }

    QString reportDump() const
    {
        // Gives the text between the report header and the closing "\r\n]\r\n". If the header is
        // missing it returns an empty string, so an empty result means nothing was reported.
        const QString log = logText();
        const QString head = QStringLiteral("Fct:\"LoadFromIdCardsCodecRegistry\"\r\nDesc: Some CodecIdCard have "
                                            "been overloaded\r\nDump: [\r\n");
        const qsizetype start = log.indexOf(head);
        if (start < 0)
            return {};
        const qsizetype from = start + head.size();
        return log.mid(from, log.indexOf(QStringLiteral("\r\n]\r\n"), from) - from);
    }
};

TEST_F(CodecIdCardsTest, BuiltInCardsRefuseAvs2AndDecodeRealVideoAgain)
{
    const TCodecIdCards cards(TestCodecName);
    struct Case {
        int32_t id;
        bool found;
        CodecIdCard card;
    };
    const Case cases[] = {
        {-1, true, {0, 0}},
        {CodecId::RV10, true, {0, 1}},
        {CodecId::RV20, true, {0, 1}},
        {CodecId::RV30, true, {0, 1}},
        {CodecId::RV40, true, {0, 1}},
        {CodecId::AVS2, true, {1, 0}},
        {CodecId::H264, false, {0, 0}},
        {CodecId::NONE, false, {0, 0}},
    };
    for (const Case& c : cases) {
        // found starts as the opposite of the expected value, so the check shows that
        // GetCodecIdCard really wrote it.
        bool found = !c.found;
        EXPECT_EQ(*cards.GetCodecIdCard(c.id, &found), c.card) << c.id;
        EXPECT_EQ(found, c.found) << c.id;
    }
    // An id without a card gets the same card as -1, the default card.
    EXPECT_EQ(cards.GetCodecIdCard(CodecId::H264), cards.GetCodecIdCard(-1));
    EXPECT_EQ(cards.Cards().size(), 6u);
    EXPECT_TRUE(keyExists(QStringLiteral("IdCards\\Codec")));
    EXPECT_TRUE(reportDump().isEmpty());
}

TEST_F(CodecIdCardsTest, OverridesChangeOrAddCardsAndAreReported)
{
    writeInt(codec(QStringLiteral("6")), QStringLiteral("Excluded"), 1);
    writeInt(codec(QStringLiteral("27")), QStringLiteral("Excluded"), 1);
    writeInt(codec(QStringLiteral("27")), QStringLiteral("RealVideoMode"), 0);
    writeInt(codec(QStringLiteral("68")), QStringLiteral("RealVideoMode"), 256); // low 8 bits: 0
    writeInt(codec(QStringLiteral("69")), QStringLiteral("RealVideoMode"), 255); // -1, still on
    writeText(codec(QStringLiteral("192")), QStringLiteral("Excluded"), QStringLiteral("0")); // not a number
    // A key that is not a number, and the key -1, change nothing: -1 stays {0, 0}, and neither key
    // appears in the report.
    writeInt(codec(QStringLiteral("x")), QStringLiteral("Excluded"), 1);
    writeInt(codec(QStringLiteral("-1")), QStringLiteral("Excluded"), 1);
    const TCodecIdCards cards(TestCodecName);

    bool found = false;
    EXPECT_EQ(*cards.GetCodecIdCard(CodecId::RV20), (CodecIdCard{1, 1}));
    EXPECT_EQ(*cards.GetCodecIdCard(CodecId::H264, &found), (CodecIdCard{1, 0}));
    EXPECT_TRUE(found);
    EXPECT_EQ(*cards.GetCodecIdCard(CodecId::RV30), (CodecIdCard{0, 0}));
    EXPECT_EQ(*cards.GetCodecIdCard(CodecId::RV40), (CodecIdCard{0, -1}));
    EXPECT_EQ(*cards.GetCodecIdCard(CodecId::AVS2), (CodecIdCard{1, 0}));
    EXPECT_EQ(*cards.GetCodecIdCard(-1), (CodecIdCard{0, 0}));
    // Six built-in cards plus the one added for 27.
    EXPECT_EQ(cards.Cards().size(), 7u);

    EXPECT_EQ(reportDump(), QStringLiteral("6 (RV20):\tExcluded=1\tRealVideoMode=1\t\t(CodecIdCard updated)\r\n"
                                           "27 (H264):\tExcluded=1\tRealVideoMode=0\t\t(New CodecIdCard)\r\n"
                                           "68 ():\tExcluded=0\tRealVideoMode=0\t\t(CodecIdCard updated)\r\n"
                                           "69 ():\tExcluded=0\tRealVideoMode=-1\t\t(CodecIdCard updated)\r\n"
                                           "192 ():\tExcluded=1\tRealVideoMode=0\t\t(CodecIdCard updated)\r\n"));
    EXPECT_TRUE(logText().contains(QStringLiteral("File:\"IdCards\"")));
}

TEST_F(CodecIdCardsTest, OverrideOfRealVideoModeAloneKeepsExcluded)
{
    writeInt(codec(QStringLiteral("6")), QStringLiteral("RealVideoMode"), 0);
    const TCodecIdCards cards(TestCodecName);
    EXPECT_EQ(*cards.GetCodecIdCard(CodecId::RV20), (CodecIdCard{0, 0}));
    // A card's text form ends each field with a tab.
    EXPECT_EQ(CodecIdCardToText(*cards.GetCodecIdCard(CodecId::RV10)), QStringLiteral("Excluded=0\tRealVideoMode=1\t"));
}
