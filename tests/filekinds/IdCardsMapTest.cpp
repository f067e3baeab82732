/*
 * Tests TExtIdCards, the map from file-name keys to IdCard records that hold kind, format, codec
 * choices and flags. Cards start from the built-in tables. File classes then add kind-card copies,
 * dark lists hold back named suffixes, and overrides written under the IdCards\Ext settings key
 * apply last and are logged. Lookups reduce a path to its last extension with IdCardLookupKey and
 * return the "NONE" card on a miss. Each test writes any overrides through the fixture, then
 * builds its own map.
 */
#include "IdCardsTestSupport.h"

#include "filekinds/IdCardsMap.h"
#include "settings/SettingsDarkLists.h"

#include <QFile>
#include <QStringList>

using idcardstest::IdCardsFixture;
using idcardstest::ListedFileClasses;

namespace {

QString CardLine(const QString& key, const IdCard& c)
{
    // Builds one tab-separated line: the key, then the eleven card values in a fixed order that
    // the golden file must follow. Each value is widened to uint32_t so one initializer list holds
    // them all and narrow fields print as numbers.
    QStringList fields{key};
    for (uint32_t value : {uint32_t(c.FT), uint32_t(c.FF), uint32_t(c.SFF), uint32_t(c.Excluded),
                           uint32_t(c.Transparent), uint32_t(c.Crc3), c.Metadata, c.eCodecViewer, c.eCodecInfo,
                           c.eCodecHash, c.eCodecThumb})
        fields << QString::number(value);
    return fields.join(u'\t');
}

QStringList Dump(const TExtIdCards& cards)
{
    // Lines come in the order Cards() iterates, so the golden file must list them in that order.
    QStringList lines;
    for (const auto& [key, card] : cards.Cards())
        lines << CardLine(key, card);
    return lines;
}

QStringList Golden()
{
    // When the file is missing, this returns one line naming the path, so the comparison fails
    // with a readable diff instead of an empty list. Blank lines and lines starting with '#' are
    // dropped.
    QFile file(qEnvironmentVariable("ZENTROVO_TEST_DATA") + QStringLiteral("/filekinds/cards.golden"));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + file.fileName()};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.startsWith(u'#'); });
    return lines;
}

IdCard Card(uint8_t ft, uint16_t ff, uint8_t crc3, uint32_t thumb)
{
    // Sets the four fields the file-class tests check; all other fields keep IdCard's defaults.
    IdCard card;
    card.FT = ft;
    card.FF = ff;
    card.Crc3 = crc3;
    card.eCodecThumb = thumb;
    return card;
}

} // namespace

class ExtIdCardsTest : public IdCardsFixture {
};

// Built from the program's own tables alone (no file classes, default dark
// lists, no overrides), every card is the documented one: kind, format, the
// decoder codes, exclusion, transparency and the sampled-hash switch.
TEST_F(ExtIdCardsTest, BuiltInMapMatchesTheGoldenDump)
{
    const TExtIdCards cards(ListedFileClasses(), DarkTextsFromSettings());
    EXPECT_EQ(Dump(cards), Golden());
}

TEST_F(ExtIdCardsTest, LookupsByExtensionAndPath)
{
    const TExtIdCards cards(ListedFileClasses(), DarkTextsFromSettings());
    const IdCard* jpg = cards.GetIdCard(u".jpg");
    // The card every miss returns. It is fetched by key directly, because looking up "NONE" is
    // itself a miss.
    const IdCard* none = &cards.Cards().at(QStringLiteral("NONE"));
    struct Case {
        QString text;
        const IdCard* card;
        uint8_t kind;
        uint16_t format;
    };
    // A dot inside a directory name is not an extension, with either '/' or '\\' as separator, and
    // case is kept. Kind cards such as "IMAGE" and "NONE" have no dot, so their lookup key is
    // empty and no lookup reaches them.
    const Case cases[] = {
        {QStringLiteral(".jpg"), jpg, FT_IMAGE, FF_JPEG},
        {QStringLiteral("/home/me/a.b/img.jpg"), jpg, FT_IMAGE, FF_JPEG},
        {QStringLiteral("img.tar.jpg"), jpg, FT_IMAGE, FF_JPEG},
        {QStringLiteral(".JPG"), nullptr, FT_NONE, 0}, // lookups keep case
        {QStringLiteral("/home/me/IMG.JPG"), nullptr, FT_NONE, 0},
        {QStringLiteral("/home/dir.d/file"), nullptr, FT_NONE, 0},
        {QStringLiteral("C:\\dir.d\\file"), nullptr, FT_NONE, 0},
        {QStringLiteral("-1"), nullptr, FT_NONE, 0},
        {QString(), nullptr, FT_NONE, 0},
        {QStringLiteral("IMAGE"), nullptr, FT_NONE, 0}, // kind cards are out of reach
        {QStringLiteral("NONE"), nullptr, FT_NONE, 0},
        {QStringLiteral("."), nullptr, FT_NONE, 0},
        {QStringLiteral("/music/song.flac"), cards.GetIdCard(u".flac"), FT_AUDIO, FF_FLAC},
        {QStringLiteral("clip.mkv"), cards.GetIdCard(u".mkv"), FT_VIDEO, FF_MKV},
        {QStringLiteral("report.pdf"), cards.GetIdCard(u".pdf"), FT_DOC, 0},
        // Names Windows would refuse are plain text here: no throw, no card.
        {QStringLiteral("a<b>|c?.x\"y"), nullptr, FT_NONE, 0},
        {QStringLiteral("\x01\x02.\xFF"), nullptr, FT_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Starts at the opposite of the expected value, so the check proves that GetIdCard wrote
        // it.
        bool found = !c.card;
        const IdCard* card = cards.GetIdCard(c.text, &found);
        EXPECT_EQ(card, c.card ? c.card : none);
        EXPECT_EQ(found, c.card != nullptr);
        EXPECT_EQ(cards.GetFileKind(c.text), c.kind);
        EXPECT_EQ(cards.GetFileFormat(c.text), c.format);
    }
    // A null found pointer is allowed.
    EXPECT_EQ(cards.GetIdCard(u".jpg", nullptr), jpg);
}

TEST_F(ExtIdCardsTest, LookupKeyIsTheLastExtensionOfTheLastName)
{
    // The key runs from the last dot after the last '/' or '\\'. With no such dot the key is
    // empty, and "name." keeps the lone dot. Text that starts with a dot counts whole, so
    // ".tar.gz" keys as itself.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral(".jpg"), QStringLiteral(".jpg")},
        {QStringLiteral(".tar.gz"), QStringLiteral(".tar.gz")}, // a leading dot: the whole text
        {QStringLiteral("archive.tar.gz"), QStringLiteral(".gz")},
        {QStringLiteral("/home/me/.profile"), QStringLiteral(".profile")},
        {QStringLiteral("/a.b/c"), QString()},
        {QStringLiteral("a.b\\c"), QString()},
        {QStringLiteral("name."), QStringLiteral(".")},
        {QStringLiteral("noext"), QString()},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(IdCardLookupKey(text).toString(), key) << text.toStdString();
}

// File classes give kind copies; the built-in kind lists and then the
// extension table have the last word; dark lists hold back whole entries.
TEST_F(ExtIdCardsTest, FileClassesGiveKindCopiesUnderTheBuiltInCards)
{
    // Class names and types are matched without regard to case: ".AAC" with "Audio" lands under
    // ".aac". Types outside the known kinds ("program"), empty types and names without a leading
    // dot give no card.
    const ListedFileClasses classes({
        {QStringLiteral(".m2v"), QStringLiteral("video")},
        {QStringLiteral(".txt"), QStringLiteral("text")},
        {QStringLiteral(".mp4"), QStringLiteral("video")},
        {QStringLiteral(".AAC"), QStringLiteral("Audio")},
        {QStringLiteral(".xyz"), QStringLiteral("program")},
        {QStringLiteral(".empty"), QString()},
        {QStringLiteral(".ts"), QStringLiteral("text")},
        {QStringLiteral(".pdd"), QStringLiteral("image")},
        {QStringLiteral("noDot"), QStringLiteral("image")},
        {QStringLiteral(".mid"), QStringLiteral("audio")},
    });
    const TExtIdCards cards(classes, DarkTextsFromSettings());
    bool found = false;

    // A kind copy carries the kind's generic format. Video and audio copies also get Crc3 1, and
    // only video gets the FFmpeg thumbnailer; the text copy carries neither.
    EXPECT_EQ(*cards.GetIdCard(u".m2v"), Card(FT_VIDEO, FF_VIDEO, 1, eCodecFFmpeg));
    EXPECT_EQ(*cards.GetIdCard(u".txt"), Card(FT_TEXT, 0, 0, 0));
    EXPECT_EQ(*cards.GetIdCard(u".aac"), Card(FT_AUDIO, FF_AUDIO, 1, 0));
    // ".mp4" and ".ts" were given classes but keep their built-in cards, so ".ts" stays video even
    // though its class says text.
    EXPECT_EQ(cards.GetIdCard(u".mp4")->FF, FF_MP4);
    EXPECT_EQ(cards.GetIdCard(u".mp4")->Metadata, eCodecFFmpeg);
    EXPECT_EQ(cards.GetFileKind(u".ts"), FT_VIDEO);
    EXPECT_EQ(cards.GetIdCard(u".pdd")->FF, FF_PSD); // dark for the scan, but in the table
    cards.GetIdCard(u".mid", &found);
    EXPECT_FALSE(found); // the default audio dark list names it
    for (const char16_t* absent : {u".xyz", u".empty", u"noDot", u"nodot", u".AAC"}) {
        cards.GetIdCard(absent, &found);
        EXPECT_FALSE(found) << QString::fromUtf16(absent).toStdString();
    }
}

TEST_F(ExtIdCardsTest, DarkListsHoldBackWholeEntriesOnly)
{
    TDarkTexts dark;
    // Each list is a set of '|'-separated entries, indexed by kind minus one. An entry matches
    // only a whole suffix, never a prefix or the tail of a longer one.
    dark[FT_VIDEO - 1] = ".tsx|.mpeg|";
    dark[FT_DOC - 1] = ".tar.gz|";
    dark[FT_IMAGE - 1] = ".jpeg|";
    const ListedFileClasses classes({
        {QStringLiteral(".gz"), QStringLiteral("document")},
        {QStringLiteral(".jpe"), QStringLiteral("image")},
        {QStringLiteral(".tar.gz"), QStringLiteral("document")},
    });
    TKindMap kinds;
    // ScanPerceivedTypes alone shows which suffixes enter the kind map before any card is built.
    ScanPerceivedTypes(kinds, classes, dark);

    EXPECT_EQ(kinds.count(QStringLiteral(".ts")), 1u); // ".tsx|" does not name ".ts"
    EXPECT_EQ(kinds.count(QStringLiteral(".mpeg")), 0u);
    EXPECT_EQ(kinds.count(QStringLiteral(".mpg")), 1u);
    EXPECT_EQ(kinds.count(QStringLiteral(".gz")), 1u); // ".tar.gz|" does not name ".gz"
    EXPECT_EQ(kinds.count(QStringLiteral(".tar.gz")), 0u);
    EXPECT_EQ(kinds.count(QStringLiteral(".jpe")), 1u);
    EXPECT_EQ(kinds.count(QStringLiteral(".jpeg")), 0u);
    EXPECT_EQ(kinds.count(QStringLiteral(".jpg")), 1u);

    // The built-in card is written whatever the dark list says.
    const TExtIdCards cards(classes, dark);
    EXPECT_EQ(cards.GetIdCard(u".jpeg")->FF, FF_JPEG);
    bool found = true;
    // Held back from the kind map, ".mpeg" gets no card at all, unlike ".jpeg" above.
    cards.GetIdCard(u".mpeg", &found);
    EXPECT_FALSE(found);
}

TEST_F(ExtIdCardsTest, TheSystemsFileClassesComeFromTheMimeDatabase)
{
    // Default construction takes its file classes from the MIME database and its dark lists from
    // the defaults.
    const TExtIdCards cards;
    EXPECT_EQ(cards.GetIdCard(u".jpg")->FF, FF_JPEG);
    // Extensions the program's own lists do not name get a kind card copy.
    EXPECT_EQ(*cards.GetIdCard(u".m2ts"), Card(FT_VIDEO, FF_VIDEO, 1, eCodecFFmpeg));
    EXPECT_EQ(*cards.GetIdCard(u".txt"), Card(FT_TEXT, 0, 0, 0));
    EXPECT_EQ(cards.GetFileKind(u".aiff"), FT_AUDIO);
    EXPECT_EQ(cards.GetFileKind(u".xcf"), FT_IMAGE);
    // The default dark lists still hold.
    bool found = true;
    cards.GetIdCard(u".mid", &found);
    EXPECT_FALSE(found);
    cards.GetIdCard(u".dds", &found);
    EXPECT_FALSE(found);
}

class ExtIdCardsOverrideTest : public IdCardsFixture {
protected:
    // Builds the settings key of one override.
    static QString ext(const QString& name) { return QStringLiteral("IdCards\\Ext\\") + name; }

    // The dump text of the record with `message`, empty when none was logged.
    QString recordDump(const QString& message) const
    {
        const QString log = logText();
        const QString head = QStringLiteral("Fct:\"LoadFromIdCardsExtRegistry\"\r\nDesc: ") + message
                             + QStringLiteral("\r\nDump: [\r\n");
        // The head ties the match to the loader's function name and the exact description, with
        // the CRLF line ends the log uses.
        const qsizetype start = log.indexOf(head);
        if (start < 0)
            return {};
        const qsizetype from = start + head.size();
        // If the closing bracket line is missing, indexOf gives -1, the length goes negative, and
        // mid returns the rest of the log.
        return log.mid(from, log.indexOf(QStringLiteral("\r\n]\r\n"), from) - from);
    }

    QString reportDump() const { return recordDump(QStringLiteral("Some ExtIdCard have been overloaded")); }
    QString warningDump() const
    {
        return recordDump(QStringLiteral("Some ExtIdCard overloads hold values out of range"));
    }
};

TEST_F(ExtIdCardsOverrideTest, OverridesStartFromTheCardTheirNameFinds)
{
    const TExtIdCards builtIn(ListedFileClasses(), DarkTextsFromSettings());
    // Overrides are written after builtIn is made and before cards is, so only cards sees them.
    writeInt(ext(QStringLiteral(".jpg")), QStringLiteral("Excluded"), 3);
    writeInt(ext(QStringLiteral(".new")), QStringLiteral("FT"), 1);
    writeInt(ext(QStringLiteral(".new")), QStringLiteral("FF"), 4096);
    // The lookup key of "photo.jpg" is ".jpg", so this override starts from the ".jpg" card with
    // its own override already applied.
    writeInt(ext(QStringLiteral("photo.jpg")), QStringLiteral("SFF"), 7);
    // Case is kept: ".WAV" finds no card, so it starts from "NONE" and leaves ".wav" untouched.
    writeInt(ext(QStringLiteral(".WAV")), QStringLiteral("Crc3"), 1);
    writeInt(ext(QStringLiteral(".png")), QStringLiteral("Transparent"), 0);
    // A text value where a number is expected is skipped, so ".png" keeps its built-in format.
    writeText(ext(QStringLiteral(".png")), QStringLiteral("FF"), QStringLiteral("4097")); // not a number: ignored
    const TExtIdCards cards(ListedFileClasses(), DarkTextsFromSettings());

    IdCard jpg = *builtIn.GetIdCard(u".jpg");
    jpg.Excluded = 3;
    EXPECT_EQ(*cards.GetIdCard(u".jpg"), jpg);

    IdCard added = *builtIn.GetIdCard(u"NONE");
    added.FT = 1;
    added.FF = 4096;
    bool found = false;
    EXPECT_EQ(*cards.GetIdCard(u".new", &found), added);
    EXPECT_TRUE(found);

    IdCard photo = jpg; // the ".jpg" card as its override left it
    photo.SFF = 7;
    EXPECT_EQ(cards.Cards().at(QStringLiteral("photo.jpg")), photo); // stored, though no lookup reaches it

    IdCard upperWav = Card(FT_NONE, 0, 1, 0);
    EXPECT_EQ(cards.Cards().at(QStringLiteral(".WAV")), upperWav);
    EXPECT_EQ(cards.GetIdCard(u".wav")->Crc3, 0);

    IdCard png = *builtIn.GetIdCard(u".png");
    png.Transparent = 0;
    EXPECT_EQ(*cards.GetIdCard(u".png"), png);

    // One line per overridden name, in the order written. A line is marked "(IdCard updated)" when
    // its name found a card and "(New IdCard)" otherwise.
    EXPECT_EQ(reportDump(),
              QStringLiteral(".jpg:\tFT=1\tFF=4097\tSFF=0\tExcluded=3\tTransparent=0\tMetadata=128\tCodecViewer=4\t"
                             "CodecInfo=128\tCodecHash=4\tCodecThumb=16384\t\t(IdCard updated)\r\n"
                             ".new:\tFT=1\tFF=4096\tSFF=0\tExcluded=0\tTransparent=0\tMetadata=0\tCodecViewer=0\t"
                             "CodecInfo=0\tCodecHash=0\tCodecThumb=0\t\t(New IdCard)\r\n"
                             "photo.jpg:\tFT=1\tFF=4097\tSFF=7\tExcluded=3\tTransparent=0\tMetadata=128\t"
                             "CodecViewer=4\tCodecInfo=128\tCodecHash=4\tCodecThumb=16384\t\t(IdCard updated)\r\n"
                             ".WAV:\tFT=6\tFF=0\tSFF=0\tExcluded=0\tTransparent=0\tMetadata=0\tCodecViewer=0\t"
                             "CodecInfo=0\tCodecHash=0\tCodecThumb=0\t\t(New IdCard)\r\n"
                             ".png:\tFT=1\tFF=4098\tSFF=0\tExcluded=0\tTransparent=0\tMetadata=0\tCodecViewer=1\t"
                             "CodecInfo=1\tCodecHash=1\tCodecThumb=1\t\t(IdCard updated)\r\n"));
    EXPECT_TRUE(logText().contains(QStringLiteral("File:\"IdCards\"")));
    // Every value here is in range, so no warning record is written.
    EXPECT_TRUE(warningDump().isEmpty());
}

TEST_F(ExtIdCardsOverrideTest, KindCardOverrideLeavesEarlierCopiesAlone)
{
    // Although this is written before construction, ".xbm" still gets an unchanged image copy;
    // only the stored "IMAGE" card takes the new format.
    writeInt(ext(QStringLiteral("IMAGE")), QStringLiteral("FF"), 4111);
    const TExtIdCards cards(ListedFileClasses({{QStringLiteral(".xbm"), QStringLiteral("image")}}),
                            DarkTextsFromSettings());
    IdCard image;
    image.FT = FT_NONE; // a kind card's name finds no card: it starts from "NONE"
    image.FF = 4111;
    EXPECT_EQ(cards.Cards().at(QStringLiteral("IMAGE")), image);
    EXPECT_EQ(*cards.GetIdCard(u".xbm"), Card(FT_IMAGE, FF_IMAGE, 1, 0));
    EXPECT_TRUE(reportDump().endsWith(QStringLiteral("\t(New IdCard)\r\n")));
}

// Values are narrowed to their fields and kept as given; the ones readers
// cannot act on are named in a warning, and lookups treat a kind out of
// range as "NONE".
TEST_F(ExtIdCardsOverrideTest, OutOfRangeValuesAreNarrowedKeptAndReported)
{
    // 300 narrows to 300 - 256 = 44 in the 8-bit kind field, and 70000 narrows to 70000 - 65536 =
    // 4464 in the 16-bit format field. -1 becomes 255 in Excluded.
    writeInt(ext(QStringLiteral(".odd")), QStringLiteral("FT"), 300);
    writeInt(ext(QStringLiteral(".odd")), QStringLiteral("FF"), 70000);
    writeInt(ext(QStringLiteral(".odd")), QStringLiteral("eCodecHash"), 4 | 8);
    writeInt(ext(QStringLiteral(".odd")), QStringLiteral("Excluded"), -1);
    // This value is in range, as the warning listing only ".odd" shows.
    writeInt(ext(QStringLiteral(".fine")), QStringLiteral("eCodecThumb"), int32_t(eCodecNoThumb));
    const TExtIdCards cards(ListedFileClasses(), DarkTextsFromSettings());

    const IdCard* odd = cards.GetIdCard(u".odd");
    EXPECT_EQ(odd->FT, 44);
    EXPECT_EQ(odd->FF, 4464);
    EXPECT_EQ(odd->eCodecHash, 12u);
    EXPECT_EQ(odd->Excluded, 255);
    // Lookups reject the out-of-range kind and answer FT_NONE, while the narrowed format comes
    // back as stored.
    EXPECT_EQ(cards.GetFileKind(u".odd"), FT_NONE);
    EXPECT_EQ(cards.GetFileFormat(u".odd"), 4464);
    // The report shows Excluded=-1, the value as written, rather than the narrowed 255.
    EXPECT_TRUE(reportDump().contains(QStringLiteral(".odd:\tFT=44\tFF=4464\tSFF=0\tExcluded=-1\t")));

    // Only the kind 44 and the combined hash codes are named; the narrowed format and Excluded are
    // not.
    EXPECT_EQ(warningDump(), QStringLiteral(".odd:\tFT, eCodecHash\r\n"));
    EXPECT_TRUE(logText().contains(QStringLiteral("[Warning]")));
}

TEST_F(ExtIdCardsOverrideTest, NoOverridesLogNothingAndLeaveTheKeyMade)
{
    // Building the map creates the override key even when nothing has been written.
    EXPECT_FALSE(keyExists(QStringLiteral("IdCards\\Ext")));
    const TExtIdCards cards(ListedFileClasses(), DarkTextsFromSettings());
    EXPECT_TRUE(keyExists(QStringLiteral("IdCards\\Ext")));
    EXPECT_TRUE(reportDump().isEmpty());
    EXPECT_FALSE(logText().contains(QStringLiteral("ExtIdCard")));
}

TEST_F(ExtIdCardsOverrideTest, AnEmptySubKeyIsStoredAndReportedUnchanged)
{
    // An empty subkey still counts as an override and is reported, yet the card keeps every
    // built-in value.
    makeKey(ext(QStringLiteral(".gif")));
    const TExtIdCards cards(ListedFileClasses(), DarkTextsFromSettings());
    EXPECT_EQ(cards.GetIdCard(u".gif")->Transparent, 1);
    EXPECT_TRUE(reportDump().startsWith(QStringLiteral(".gif:\tFT=1\tFF=4101\t")));
}
