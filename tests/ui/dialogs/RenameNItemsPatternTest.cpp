#include "RenameTestSupport.h"

#include "support/ScopedTimeZone.h"
#include "ui/dialogs/RenameNItemsModifiers.h"
#include "ui/dialogs/RenameNItemsRun.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace renametest;

namespace {

struct PatternCase {
    const char* Pattern;
    // The names of the four entries, joined by "|".
    const char* Names;
};

// Entries: 0 FileName.jpg (title "<e>", a date, a position, 1024 pixels
// wide), 1 song.mp3 (track 7 "Intro"), 2 .profile (no metadata record),
// 3 noext (a record with nothing in it). Groups: 1 holds 0 and 1, 2 holds
// no selected file, 3 holds 2 and 3. All in /photos/Trip, 1023 bytes.
const PatternCase kAnyZone[] = {
    {"<f><e>", "FileName.jpg|song.mp3|.profile|noext"},
    {"<F>", "F|F|F|F"},
    {"<fName>", "FileName|song||noext"},
    {"<f(\"Name\",\"ABC\")>", "FileABC|song||noext"},
    {"<f(\"name\")>", "File|song||noext"},
    {"<f(\"n\",\"N\")><e>", "FileName.jpg|soNg.mp3|.profile|Noext"},
    {"<q4>", "0001|0002|0003|0004"},
    {"<q4,3>", "0003|0004|0005|0006"},
    {"<q4,0,10>", "0000|0010|0020|0030"},
    {"<q0>", "1|2|3|4"},
    {"<q>", "q|q|q|q"},
    {"<q12>", "1|2|3|4"},
    {"<q2, 5,  2>", "05|07|09|11"},
    {"<#1>", "1|1|3|3"},
    {"<#2>-<q1>", "01-1|01-2|03-3|03-4"},
    {"<#0>", "#0|#0|#0|#0"},
    {"a<b<f>", "abFileName|absong|ab|abnoext"},
    {"<>", "|||"},
    {"x\"y", "xy|xy|xy|xy"},
    {"<xyz>", "xyz|xyz|xyz|xyz"},
    {"<pf>", "Trip|Trip|Trip|Trip"},
    {"<sB>-<sK>-<sM>-<sG>", "1023-0-0-0|1023-0-0-0|1023-0-0-0|1023-0-0-0"},
    {"<mD>", "2026/01/31|1970/01/01||1970/01/01"},
    {"<mD(1,4)>-<mD(6,2)>-<mD(9,2)>", "2026-01-31|1970-01-01|--|1970-01-01"},
    {"<mT>", "13-05-09|00-00-00||00-00-00"},
    {"<mLAT>;<mLONG>", "48.856600;12.345680|-32768.000000;-32768.000000|;|-32768.000000;-32768.000000"},
    {"<mYE>.<mTN>", "0.0|2024.7|.|0.0"},
    {"<mM>", "ModelSN1|||"},
    {"<iW(6,\"0\")>", "001024|054321|000000|000000"},
    {"<iW(4,\"0\")>", "1024|54321|0000|0000"},
    {"<iW(6,\"00\")>", "1024|54321|0|0"},
    {"<iW>x<iH>", "1024x768|54321x0|0x0|0x0"},
    {"<mTI>", ".jpg|Intro||"},
    {"<mTN(2,\"0\")>-<mTI><e>", "00-.jpg.jpg|07-Intro.mp3|00-.profile|00-"},
    {"<f>-<mTI><e>", "FileName-.jpg.jpg|song-Intro.mp3|-.profile|noext-"},
    // Numbers beyond 32 bits leave their tag unrecognised; counters wrap.
    {"<q9,99999999999>", "q9,99999999999|q9,99999999999|q9,99999999999|q9,99999999999"},
    {"<q1,2147483647,2147483647>", "2147483647|-2|2147483645|-4"},
    {"<f(99999999999,2)>", "f(99999999999,2)|f(99999999999,2)|f(99999999999,2)|f(99999999999,2)"},
    {"<f(2,99999999999)>", "f(2,99999999999)|f(2,99999999999)|f(2,99999999999)|f(2,99999999999)"},
    {"<f(0,3)>|<f(40,3)>", "Fil||son||||noe|"},
    // Modifier text that fits no form is ignored.
    {"<f(\"Name>", "FileName|song||noext"},
    {"<f(1,2>", "FileName|song||noext"},
};

// The file date is 2026-01-31 23:05:09 UTC.
const PatternCase kUtc[] = {
    {"<d>_<t>", "2026-01-31_23-05-09|2026-01-31_23-05-09|2026-01-31_23-05-09|2026-01-31_23-05-09"},
    {"<dY><dM><dD><tH><tM><tS>", "20260131230509|20260131230509|20260131230509|20260131230509"},
};
const PatternCase kCentralEurope[] = {
    {"<d>_<t>", "2026-02-01_00-05-09|2026-02-01_00-05-09|2026-02-01_00-05-09|2026-02-01_00-05-09"},
    {"<dY><dM><dD><tH><tM><tS>", "20260201000509|20260201000509|20260201000509|20260201000509"},
};

class RenamePatternTest : public RenameFixture {
protected:
    void SetUp() override
    {
        RenameFixture::SetUp();
        const QString folder = QStringLiteral("/photos/Trip");
        TScanItem* photo = File(folder, QStringLiteral("FileName.jpg"), 1023, kFileDate);
        TScanItem* song = File(folder, QStringLiteral("song.mp3"), 1023, kFileDate);
        TScanItem* other = File(QStringLiteral("/x"), QStringLiteral("unselected.bin"), 1, kFileDate);
        TScanItem* profile = File(folder, QStringLiteral(".profile"), 1023, kFileDate);
        TScanItem* bare = File(folder, QStringLiteral("noext"), 1023, kFileDate);
        GroupOf({photo, song});
        GroupOf({other});
        GroupOf({profile, bare});
        for (TScanItem* item : {photo, song, profile, bare})
            item->GroupState->bSelected = true;
        TItemMetadata& photoMeta = Meta(photo);
        photoMeta.Title = QStringLiteral("<e>");
        photoMeta.DateTaken = 1769864709; // 2026-01-31 13:05:09, shown as stored
        photoMeta.Latitude = 48.8566f;
        photoMeta.Longitude = 12.3456789f;
        photoMeta.CameraModel = QStringLiteral("Model");
        photoMeta.CameraSerial = QStringLiteral("SN1");
        photo->RowImage.Set(kTfWidth, 1024);
        photo->RowImage.Set(kTfHeight, 768);
        TItemMetadata& songMeta = Meta(song);
        songMeta.Title = QStringLiteral("Intro");
        songMeta.Track = 7;
        songMeta.Year = 2024;
        song->RowImage.Set(kTfWidth, 54321);
        Meta(bare);
    }

    QString Names(const char* pattern, const std::vector<RenameEntry>& entries) const
    {
        QStringList names;
        for (const RenameEntry& entry : entries)
            names << BuildNewName(QString::fromUtf8(pattern), entry);
        return names.join(u'|');
    }

    template <size_t N>
    void ExpectAll(const PatternCase (&cases)[N], const char* zone)
    {
        const zt::test::ScopedTimeZone tz(zone);
        const std::vector<RenameEntry> entries = BuildRenameEntries(GroupList());
        ASSERT_EQ(entries.size(), 4u);
        for (const PatternCase& c : cases)
            EXPECT_EQ(Names(c.Pattern, entries).toStdString(), c.Names) << c.Pattern << " in " << zone;
    }
};

constexpr const char* kZoneUtc = "UTC0";
constexpr const char* kZoneCet = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST_F(RenamePatternTest, EveryTagAndModifierGivesItsValueInBothZones)
{
    for (const char* zone : {kZoneUtc, kZoneCet})
        ExpectAll(kAnyZone, zone);
    ExpectAll(kUtc, kZoneUtc);
    ExpectAll(kCentralEurope, kZoneCet);
}

TEST_F(RenamePatternTest, EntryHoldsTheNameParts)
{
    const std::vector<RenameEntry> entries = BuildRenameEntries(GroupList());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].BaseName, QString());
    EXPECT_EQ(entries[2].Extension, QStringLiteral(".profile"));
    EXPECT_EQ(entries[3].Extension, QString());
    EXPECT_EQ(entries[0].ParentFolder, QStringLiteral("Trip"));
    EXPECT_EQ(entries[3].SeqIndex, 3);
    EXPECT_EQ(entries[3].GroupNumber, 3);
}

TEST_F(RenamePatternTest, SubstringNeverCutsASurrogatePairAndKeepsEscapedBytes)
{
    // U+1F600 is a pair; 0xE9 alone is no UTF-8 and arrives as an escaped byte.
    TScanItem* item = Selected(QStringLiteral("/p"), platform::nameFromBytes("\xF0\x9F\x98\x80x\xE9.jpg"));
    const RenameEntry entry(*item, 0, 1);
    for (const char* pattern : {"<f(1,1)>", "<f(2,2)>", "<f(2,1)>", "<f(1,3)>"}) {
        const QString name = BuildNewName(QString::fromUtf8(pattern), entry);
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name[i].isHighSurrogate()) {
                EXPECT_TRUE(i + 1 < name.size() && name[i + 1].isLowSurrogate()) << pattern;
            } else if (name[i].isLowSurrogate() && (i == 0 || !name[i - 1].isHighSurrogate())) {
                EXPECT_EQ(name[i].unicode() & 0xFF00, 0xDC00) << "only escaped bytes stand alone: " << pattern;
            }
        }
    }
    EXPECT_EQ(platform::nameToBytes(BuildNewName(QStringLiteral("<f><e>"), entry)),
              QByteArray("\xF0\x9F\x98\x80x\xE9.jpg"));
    EXPECT_EQ(platform::nameToBytes(BuildNewName(QStringLiteral("<f(3,2)>"), entry)), QByteArray("x\xE9"));
}

// The hand matcher against the expressions it stands for, on texts made of
// the characters that matter to them.
TEST(RenameModifierMatchTest, AgreesWithTheExpressionsOnGeneratedTexts)
{
    const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral(".+\\(([0-9]+), *([0-9]+)\\)")),
        QRegularExpression(QStringLiteral(".+\\(\"(.+)\", *\"(.*)\"\\)")),
        QRegularExpression(QStringLiteral(".+\\(\"(.+)\"\\)")),
        QRegularExpression(QStringLiteral(".+\\(([0-9]+), *\"(.)\"\\)")),
    };
    const QString alphabet = QStringLiteral("(),\" 0123a\nx");
    QRandomGenerator random(20261213);
    for (int n = 0; n < 100000; ++n) {
        QString text;
        const int length = random.bounded(1, 16);
        for (int i = 0; i < length; ++i)
            text += alphabet[random.bounded(int(alphabet.size()))];
        TModifierMatch expected;
        for (int f = 0; f < 4; ++f) {
            const QRegularExpressionMatch m = forms[f].match(text);
            if (m.hasMatch()) {
                expected.Form = TModifierForm(f + 1);
                expected.First = m.captured(1);
                expected.Second = f == 2 ? QString() : m.captured(2);
                break;
            }
        }
        const TModifierMatch got = MatchTagModifier(text);
        ASSERT_EQ(int(got.Form), int(expected.Form)) << text.toStdString();
        ASSERT_EQ(got.First, expected.First) << text.toStdString();
        ASSERT_EQ(got.Second, expected.Second) << text.toStdString();
    }
}

// Malformed and hostile patterns give a text, whatever it is, without
// throwing, crashing or looping.
TEST_F(RenamePatternTest, HostilePatternsGiveAText)
{
    TItemMetadata& meta = Meta(items[0].get());
    const std::vector<RenameEntry> entries = BuildRenameEntries(GroupList());
    const QString oneMiB(1 << 20, u'<');
    const QStringList patterns = {
        QStringLiteral("<f"), QStringLiteral("<f<e"), QStringLiteral("<<f>>"), QStringLiteral("<f<e>>"),
        QStringLiteral("<q9,99999999999>"), QStringLiteral("<q9,2147483647,2147483647>"),
        QStringLiteral("<f(\"a>"), QStringLiteral("<f(\"a\",\"b>"), QStringLiteral("<f(1,>"),
        QStringLiteral("<f(\"\",\"\")>"), QStringLiteral("<f(2147483647,\"0\")>"),
        QStringLiteral("<f(1,\"0\"))>"), oneMiB, oneMiB + QStringLiteral(">"),
        QStringLiteral("<mTI>"), QString(QChar(0)) + QStringLiteral("\x01\t\r\n<f\n(1,2)>"),
        QString(QChar(0xD800)) + QStringLiteral("<f>") + QChar(0xDC00) + QChar(0xDFFF),
        QStringLiteral("<f(\"") + QString(100000, u'"') + QStringLiteral("\")>"),
        QStringLiteral("<f") + QString(200000, u'(') + QStringLiteral("1,2)>"),
        QStringLiteral("<mTI(\"I\",\"") + QString(4096, u'x') + QStringLiteral("\")>"),
    };
    meta.Title = QStringLiteral("I<mTI>I<mTI>");
    for (const QString& pattern : patterns) {
        for (const RenameEntry& entry : entries) {
            const QString name = BuildNewName(pattern, entry);
            EXPECT_FALSE(name.contains(u'<') || name.contains(u'>') || name.contains(u'"'));
            EXPECT_LE(name.size(), pattern.size() + kMaxTagSubstitutions * qsizetype(kMaxTagValueLength));
        }
    }
    // The title that holds itself twice is inserted 256 times, then left as written.
    const QString doubled = BuildNewName(QStringLiteral("<mTI>"), entries[0]);
    EXPECT_EQ(doubled.count(QStringLiteral("mTI")), kMaxTagSubstitutions + 1);
}

TEST_F(RenamePatternTest, GeneratedPatternsOfTheLanguagesCharactersGiveAText)
{
    Meta(items[0].get()).Title = QStringLiteral("<f><mTI>");
    const std::vector<RenameEntry> entries = BuildRenameEntries(GroupList());
    const QStringList pieces = {
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("\""), QStringLiteral("("), QStringLiteral(")"),
        QStringLiteral(","), QStringLiteral(" "), QStringLiteral("0"), QStringLiteral("9"), QStringLiteral("2147483648"),
        QStringLiteral("q"), QStringLiteral("#"), QStringLiteral("f"), QStringLiteral("e"), QStringLiteral("mTI"),
        QStringLiteral("mD"), QStringLiteral("iW"), QStringLiteral("dY"), QStringLiteral("pf"), QStringLiteral("/"),
        QStringLiteral("\n"), QString(QChar(0xD83D)),
    };
    QRandomGenerator random(91);
    for (int n = 0; n < 100000; ++n) {
        QString pattern;
        const int length = random.bounded(1, 24);
        for (int i = 0; i < length; ++i)
            pattern += pieces[random.bounded(int(pieces.size()))];
        const QString name = BuildNewName(pattern, entries[size_t(n) % entries.size()]);
        ASSERT_FALSE(name.contains(u'<') || name.contains(u'>')) << pattern.toStdString();
    }
}

} // namespace
