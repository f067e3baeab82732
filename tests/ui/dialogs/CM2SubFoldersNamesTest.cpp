/*
 * Checks how sub-folder names for a distribution are built: single values from SubFolderValue,
 * whole lines from BuildSubFolderLines under a naming of mode, prefix and delimiter, the criteria
 * a scan offers, their captions, and the preview text. Lines and Value wrap each call in a fresh
 * TSubFolderContext whose only setting varied here is CodecByFamily. Groups come from the support
 * fixture, one per file, so the line at index n belongs to the n-th file given. The expected texts
 * show the rules: six-digit group ids, characters a folder name cannot hold swapped for
 * look-alikes, and {} in a line where a value is ., .. or does not apply.
 */
#include "CM2SubFoldersTestSupport.h"

#include "model/ScanGroupCriteria.h"
#include "ui/dialogs/CM2SubFoldersNames.h"

#include <gtest/gtest.h>

namespace {

using subfolderstest::SubFoldersFixture;

class SubFolderNamesTest : public SubFoldersFixture {
protected:
    // Builds one line per group, in list order; checked gives the criteria in the order they are
    // joined or nested.
    QStringList Lines(const std::vector<TGroupItems*>& list, std::vector<eSubFolderCriterion> checked,
                      const TSubFolderNaming& naming, bool byFamily = false)
    {
        TSubFolderContext context;
        context.CodecByFamily = byFamily;
        return BuildSubFolderLines(list, checked, naming, context);
    }
    // Looks up one criterion's text for a single file; item is dereferenced, so it must not be
    // null.
    QString Value(eSubFolderCriterion criterion, const TScanItem* item, bool byFamily = false)
    {
        TSubFolderContext context;
        context.CodecByFamily = byFamily;
        return SubFolderValue(criterion, *item, 1, context);
    }
};

TEST_F(SubFolderNamesTest, LinesJoinTheValuesByModeAndDelimiter)
{
    // Twelve groups; the seventh is a JPEG, the third an audio file, the
    // ninth holds only hidden files, the twelfth is a PNG.
    std::vector<TScanItem*> files;
    // Sizes 1001 to 1012 make the size value differ per group, as the direct case's 0000011001
    // shows for group one.
    for (int n = 1; n <= 12; ++n) {
        const QString name = n == 3 ? QStringLiteral("song.mp3") : n == 12 ? QStringLiteral("p.png")
                                                                               : QStringLiteral("f%1.jpg").arg(n);
        files.push_back(Media(name, 40, 30));
        files.back()->Size = 1000 + uint64_t(n);
    }
    std::vector<TGroupItems*> list;
    for (TScanItem* file : files)
        list.push_back(GroupsOf({file}).front());
    // Index 8 is the ninth group; its file's group state is marked hidden after grouping, while
    // the other eleven stay visible.
    files[8]->GroupState->bHidden = true;

    // A two-character delimiter wraps each value, as in {000001}; one character goes between
    // values only, so group seven gives 000007_.jpg; an empty one joins values bare.
    const TSubFolderNaming braces = SubFolderNaming(false, QString(), QStringLiteral("{}"));
    const TSubFolderNaming underscore = SubFolderNaming(false, QString(), QStringLiteral("_"));
    const TSubFolderNaming dup = SubFolderNaming(false, QStringLiteral("Dup"), QStringLiteral("-"));
    const TSubFolderNaming direct = SubFolderNaming(false, QString(), QString());
    // Nested mode puts / between values and uses neither the prefix nor the delimiter, so this
    // prefix never shows.
    const TSubFolderNaming nested = SubFolderNaming(true, QStringLiteral("ignored"), QStringLiteral("{}"));
    struct Case {
        const char* what;
        TSubFolderNaming naming;
        std::vector<eSubFolderCriterion> checked;
        size_t group;
        const char* line;
    } cases[] = {
        {"group id alone", braces, {sfGroupId}, 0, "{000001}"},
        {"and the next", braces, {sfGroupId}, 1, "{000002}"},
        {"one closing character, the last dropped", underscore, {sfGroupId, sfFileExtension}, 6, "000007_.jpg"},
        {"with a prefix", dup, {sfGroupId, sfFileExtension}, 6, "Dup000007-.jpg"},
        {"values joined directly", direct, {sfGroupId, sfFileSize}, 0, "0000011001"},
        {"a value that does not apply is a level of its own", nested, {sfGroupId, sfOrientation}, 2, "000003/{}"},
        {"list order, not numbers, nests", nested, {sfFileExtension, sfGroupId}, 11, ".png/000012"},
        {"a hidden group keeps its closing text", underscore, {sfGroupId, sfFileExtension}, 8, "000009_"},
        {"and nested its separator", nested, {sfGroupId, sfFileExtension}, 8, "000009/"},
        {"nested takes no prefix", nested, {sfGroupId}, 0, "000001"},
    };
    // Every case builds all twelve lines, so each also checks that hidden and non-applicable
    // groups still get a line.
    for (const Case& c : cases) {
        const QStringList lines = Lines(list, c.checked, c.naming);
        ASSERT_EQ(lines.size(), 12) << c.what;
        EXPECT_EQ(lines[qsizetype(c.group)], QString::fromUtf8(c.line)) << c.what;
    }
}

TEST_F(SubFolderNamesTest, ValuesOfMediaAndMetadata)
{
    // Codec families are those of the pool's kind.
    device.Kind = skVideo;
    // Orientation 6 here, 8 for upright and 3 for flat drive the angle cases -90°, 90° and 180°;
    // song, made with no orientation, gives an empty angle.
    TScanItem* photo = Media(QStringLiteral("IMG_1.jpg"), 1920, 1080, 6);
    TItemMetadata& exif = MetadataOf(photo);
    // Each coordinate is printed with six decimals, latitude first, so 48.8588443f comes out as
    // 48.858840.
    exif.Latitude = 48.8588443f;
    exif.Longitude = 2.2943506f;
    // The slash comes back as an en dash and the serial is appended directly: Cam–Model42.
    exif.CameraModel = QStringLiteral("Cam/Model");
    exif.CameraSerial = QStringLiteral("42");
    exif.DateTaken = 1709294400; // 2024-03-01 12:00:00 UTC
    // Width 0 with height 1080 still gives the aspect ratio 0x1 and Portrait, while flat's height
    // of 0 gives no aspect ratio at all.
    TScanItem* upright = Media(QStringLiteral("u.png"), 0, 1080, 8);
    TScanItem* flat = Media(QStringLiteral("flat.png"), 100, 0, 3);

    TScanItem* clip = Media(QStringLiteral("clip.mp4"), 1280, 720);
    // Rate is in thousandths: 29970 prints as 29.9700 fps.
    clip->RowImage.Set(kTfRate, 29970);
    // 1 h 5 min 30.2 s; the duration shows hours, minutes and seconds with ¡ between them and the
    // 200 ms dropped: 1¡05¡30.
    clip->RowImage.Set(kTfDurationMs, (3600 + 5 * 60 + 30) * 1000 + 200);
    // Bit rate is divided by 1000 and truncated: 1500999 gives 1500 kbps.
    clip->RowImage.Set(kTfBitRate, 1500999);
    // With CodecByFamily the id shows as VideoFamily173; without it, as Codec173.
    clip->RowImage.Set(kTfCodecId, 173);

    TScanItem* song = File(QStringLiteral("song.flac"));
    song->RowImage.Set(kTfRate, 44100);
    TItemMetadata& tags = MetadataOf(song);
    // In a value, / becomes an en dash, : becomes ¡ and ? becomes ¿, so the title reads AC–DC¡
    // Live¿.
    tags.Title = QStringLiteral("AC/DC: Live?");
    // SubFolderValue returns a bare .. album as it is; the swap to {} happens only when lines are
    // built, as the next test shows.
    tags.Album = QStringLiteral("..");
    tags.Year = 1999;

    struct Case {
        eSubFolderCriterion criterion;
        const TScanItem* item;
        bool byFamily;
        const char* value;
    } cases[] = {
        {sfGeolocation, photo, false, "48.858840, 2.294351"},
        {sfGeolocation, upright, false, ""},
        {sfAngle, photo, false, "-90\u00B0"},
        {sfAngle, upright, false, "90\u00B0"},
        {sfAngle, flat, false, "180\u00B0"},
        {sfAngle, song, false, ""},
        {sfAspectRatio, photo, false, "16x9"},
        {sfAspectRatio, upright, false, "0x1"},
        {sfAspectRatio, flat, false, ""},
        {sfDimensions, photo, false, "1920x1080"},
        {sfOrientation, photo, false, "Landscape"},
        {sfOrientation, upright, false, "Portrait"},
        {sfOrientation, song, false, ""},
        {sfModel, photo, false, "Cam\u2013Model42"},
        {sfMetadataDay, photo, false, "2024\u201303\u201301"},
        {sfMetadataPeriod, photo, false, "2024\u201303\u201301 12\u00A100\u00A100"},
        {sfMetadataDay, upright, false, ""},
        {sfFps, clip, false, "29.9700 fps"},
        {sfDuration, clip, false, "1\u00A105\u00A130"},
        {sfDuration, photo, false, ""},
        {sfBitrate, clip, false, "1500 kbps"},
        {sfCodec, clip, true, "VideoFamily173"},
        {sfCodec, clip, false, "Codec173"},
        {sfCodec, song, false, "FLAC"},
        {sfSampleRate, song, false, "44100"},
        {sfSampleRate, clip, false, ""},
        {sfTitle, song, false, "AC\u2013DC\u00A1 Live\u00BF"},
        {sfAlbum, song, false, ".."},
        {sfYear, song, false, "1999"},
        {sfYear, clip, false, ""},
        {sfFileName, song, false, "song"},
        {sfFileExtension, song, false, ".flac"},
        {sfFilePath, song, false, "\u2013data"},
    };
    // One loop covers every case, so the message names the criterion by number and the file by
    // name.
    for (const Case& c : cases)
        EXPECT_EQ(Value(c.criterion, c.item, c.byFamily), QString::fromUtf8(c.value))
            << int(c.criterion) << " of " << c.item->Name->toStdString();
}

TEST_F(SubFolderNamesTest, NoLineLeavesTheParentFolderOrMergesIntoIt)
{
    TScanItem* album = File(QStringLiteral("a.mp3"));
    MetadataOf(album).Album = QStringLiteral("..");
    TScanItem* dot = File(QStringLiteral("b.mp3"));
    MetadataOf(dot).Album = QStringLiteral(".");
    TScanItem* photo = Media(QStringLiteral("c.jpg"), 10, 10);
    MetadataOf(photo).CameraModel = QStringLiteral("Cam/Model");
    TScanItem* song = File(QStringLiteral("d.mp3"));
    // The title holds a NUL character, which comes back in the line as an en dash: a–b.
    MetadataOf(song).Title = QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b");
    const std::vector<TGroupItems*> list = GroupsOf({album, dot, photo, song});

    const TSubFolderNaming direct = SubFolderNaming(false, QString(), QString());
    // An album of .. or ., and a file with no album at all, each give {} rather than an empty or
    // parent-folder name.
    EXPECT_EQ(Lines(list, {sfAlbum}, direct), QStringList({"{}", "{}", "{}", "{}"}));
    EXPECT_EQ(Lines(list, {sfGroupId, sfAlbum}, SubFolderNaming(true, QString(), QString())),
              QStringList({"000001/{}", "000002/{}", "000003/{}", "000004/{}"}));
    // With {} as the delimiter, a missing value still shows as plain {}, so the first file's line
    // is {}{} and not {{}}{{}}.
    EXPECT_EQ(Lines(list, {sfModel, sfTitle}, SubFolderNaming(false, QString(), QStringLiteral("{}"))),
              QStringList({"{}{}", "{}{}", QString::fromUtf8("{Cam\u2013Model}{}"), QString::fromUtf8("{}{a\u2013b}")}));
    // The prefix is cleaned like a value: its slash becomes an en dash, so ../x cannot reach above
    // the parent folder.
    EXPECT_EQ(Lines(list, {sfGroupId}, SubFolderNaming(false, QStringLiteral("../x"), QStringLiteral("{}")))[0],
              QString::fromUtf8("..\u2013x{000001}"));
    // A prefix of .. is kept because the whole name, ..000001, is neither . nor ...
    EXPECT_EQ(Lines(list, {sfGroupId}, SubFolderNaming(false, QStringLiteral(".."), QString()))[0],
              QStringLiteral("..000001"));
    // A delimiter of three characters, which only an edited settings file
    // holds, counts as none, in the names and in the preview.
    const TSubFolderNaming stored = SubFolderNaming(false, QString(), QStringLiteral("abc"));
    EXPECT_EQ(Lines(list, {sfGroupId, sfFileExtension}, stored)[0], QStringLiteral("000001.mp3"));
    EXPECT_EQ(SubFolderPreview({QStringLiteral("Group Id")}, stored), QStringLiteral("<Group Id>"));
    // A nested naming and a flat one whose prefix is / are both split on /, and every level must
    // be a real name.
    for (const QStringList& lines : {Lines(list, {sfAlbum, sfModel, sfTitle}, SubFolderNaming(true, {}, {})),
                                     Lines(list, {sfAlbum}, SubFolderNaming(false, QStringLiteral("/"), {}))})
        for (const QString& line : lines)
            for (const QString& level : line.split(u'/'))
                EXPECT_TRUE(!level.isEmpty() && level != QLatin1String(".") && level != QLatin1String(".."))
                    << line.toStdString();
}

TEST_F(SubFolderNamesTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    // A lone low surrogate in the file name and another in the folder must reach the line
    // unchanged, while the folder's leading slash still becomes an en dash.
    const QString name = QStringLiteral("caf") + QChar(0xDC00 + 0xE9) + QStringLiteral(".jpg");
    TScanItem* file = File(name, 10, QStringLiteral("/d") + QChar(0xDC00 + 0xFF));
    const std::vector<TGroupItems*> list = GroupsOf({file});
    const TSubFolderNaming nested = SubFolderNaming(true, {}, {});
    EXPECT_EQ(Lines(list, {sfFileName, sfFilePath}, nested)[0],
              QStringLiteral("caf") + QChar(0xDC00 + 0xE9) + u'/' + QChar(0x2013) + u'd' + QChar(0xDC00 + 0xFF));
}

TEST_F(SubFolderNamesTest, TheScanOffersWhatItComparedByInListOrder)
{
    TScanCriteria none;
    // With nothing compared only the group id is offered, which also shows that the default values
    // of the integer fields offer nothing.
    EXPECT_EQ(OfferedSubFolderCriteria(none), std::vector<eSubFolderCriterion>({sfGroupId}));

    TScanCriteria some;
    // Codec is set first yet is listed after extension and geolocation: offers follow the fixed
    // list order. CritFileExt at 0 and CritAudioMetadataYear at 2 both count as compared.
    some.CritVideoCodec = true;
    some.CritFileExt = 0;
    some.CritImageMetadataGPS.bActive = true;
    some.CritAudioMetadataYear = 2;
    EXPECT_EQ(OfferedSubFolderCriteria(some),
              std::vector<eSubFolderCriterion>({sfGroupId, sfFileExtension, sfGeolocation, sfCodec, sfYear}));

    TScanCriteria all;
    all.CritFileName = all.CritFileExt = all.CritFilePath = all.CritFileDay = 0;
    all.CritFileDateTime.bActive = all.CritFileSize.bActive = true;
    all.CritVideoProportion.bActive = all.CritImageDimension.bActive = true;
    all.CritImageOrientation = all.CritVideoAngle = true;
    all.CritVideoMetadataDay = 0;
    all.CritImageMetadataDateTime.bActive = all.CritVideoMetadataGPS.bActive = true;
    all.CritImageMetadataDeviceName.bActive = true;
    all.CritAudioCodec = true;
    all.CritAudioDuration.bActive = true;
    all.CritVideoBitrate = all.CritVideoFPS = all.CritAudioSampleRate = 0;
    all.CritAudioMetadataTitle = all.CritAudioMetadataAlbum = all.CritAudioMetadataArtist = 0;
    all.CritAudioMetadataGenre = all.CritAudioMetadataComment = all.CritAudioMetadataYear = 0;
    // With every criterion compared the whole list is offered; the smaller results above keep this
    // same order.
    const std::vector<eSubFolderCriterion> listOrder = {
        sfGroupId,     sfFileName,    sfFileExtension, sfFilePath,       sfDay,         sfPeriod,   sfFileSize,
        sfAspectRatio, sfDimensions,  sfOrientation,   sfAngle,          sfMetadataDay, sfMetadataPeriod,
        sfGeolocation, sfModel,       sfCodec,         sfDuration,       sfBitrate,     sfFps,      sfSampleRate,
        sfTitle,       sfAlbum,       sfArtist,        sfGenre,          sfComment,     sfYear};
    EXPECT_EQ(OfferedSubFolderCriteria(all), listOrder);
    EXPECT_EQ(SubFolderCriterionCaption(sfMetadataPeriod), QStringLiteral("Period (Metadata)"));
    EXPECT_EQ(SubFolderCriterionCaption(sfFps), QStringLiteral("fps"));
    EXPECT_EQ(SubFolderCriterionCaption(sfYear), QStringLiteral("Year"));
}

TEST_F(SubFolderNamesTest, ThePreviewShowsTheShapeOfAName)
{
    const QStringList both = {QStringLiteral("Group Id"), QStringLiteral("File extension")};
    // The preview puts captions in angle brackets where values go, under the same wrap, separator
    // and prefix rules as the lines.
    EXPECT_EQ(SubFolderPreview({both[0]}, SubFolderNaming(false, {}, QStringLiteral("{}"))),
              QStringLiteral("{<Group Id>}"));
    EXPECT_EQ(SubFolderPreview(both, SubFolderNaming(true, QStringLiteral("P"), QStringLiteral("_"))),
              QStringLiteral("<Group Id>/<File extension>"));
    EXPECT_EQ(SubFolderPreview(both, SubFolderNaming(false, QStringLiteral("P"), QStringLiteral("_"))),
              QStringLiteral("P<Group Id>_<File extension>"));
    EXPECT_EQ(SubFolderPreview({}, SubFolderNaming(false, QStringLiteral("P"), QStringLiteral("_"))),
              QStringLiteral("P"));
    // With no criteria, flat mode shows the prefix alone and nested mode shows nothing, since
    // nested ignores the prefix.
    EXPECT_EQ(SubFolderPreview({}, SubFolderNaming(true, QStringLiteral("P"), QStringLiteral("_"))), QString());
}

} // namespace
