// The readable description of a scan's criteria, filters and folders.

#include "ui/scantab/ScanViewCriteriaHint.h"

#include "settings/Lang.h"
#include "settings/LangTestSupport.h"
#include "support/CalendarTimes.h"
#include "support/ScopedTimeZone.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using zt::test::fileTime;
using zt::test::ScopedTimeZone;

const QString kItem = QStringLiteral("\r\n         \u2611 ");

struct Case {
    const char* what;
    std::function<void(TScanCriteria&, ScanParams&)> set;
    QStringList folders;
    // Pieces the text holds, in this order, and pieces it never holds.
    QStringList holds;
    QStringList lacks;
};

TScanCriteria similar()
{
    TScanCriteria c;
    c.Mode = smMediaSimilarContent;
    c.Sensibility = 3;
    return c;
}

template <typename T>
TCritValue<T> entry(const char* text, uint32_t unit)
{
    TCritValue<T> value;
    value.bActive = true;
    value.sText = QLatin1String(text);
    value.DisplayUnit = unit;
    return value;
}

// The program's own English texts, as the start-up sets them.
class ScanViewCriteriaHintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(lang);
    }
    void TearDown() override { SetLang(nullptr); }

    QTemporaryDir home;
};

void expectPieces(const QString& text, const Case& c)
{
    qsizetype from = 0;
    for (const QString& piece : c.holds) {
        const qsizetype at = text.indexOf(piece, from);
        EXPECT_GE(at, 0) << "missing: " << piece.toStdString() << "\nin: " << text.toStdString();
        if (at >= 0)
            from = at + piece.size();
    }
    for (const QString& piece : c.lacks)
        EXPECT_FALSE(text.contains(piece)) << "unwanted: " << piece.toStdString() << "\nin: " << text.toStdString();
}

TEST_F(ScanViewCriteriaHintTest, DescribesModeCriteriaFiltersAndFolders)
{
    const QString path70 = QString(70, u'p');
    const QString path71 = QString(71, u'p');
    const QString emoji = QString(69, u'e') + QStringLiteral("\U0001F600") + QStringLiteral("tail");
    const Case cases[] = {
        {"identical files",
         [](TScanCriteria& c, ScanParams&) { c.Mode = smIdentical; },
         {},
         {QStringLiteral("\u25BC  Search for identical files  \u25BC")},
         {QStringLiteral("Sensitivity")}},
        {"sort media: no sensitivity, its kind sections",
         [](TScanCriteria& c, ScanParams&) {
             c.Mode = smMediaNotSimilarContent;
             c.Sensibility = 3;
             c.Images = true;
         },
         {},
         {QStringLiteral("\u25BC  Sort media  \u25BC\r\n\r\n   \u2713 Image files")},
         {QStringLiteral("Sensitivity")}},
        {"sensitivity 0 is the default",
         [](TScanCriteria& c, ScanParams&) { c = similar(); },
         {},
         {QStringLiteral("\u25BC  Search for similar media  \u25BC\r\n\r\n   \u29F0 Sensitivity = 0 (Default)")},
         {}},
        {"sensitivity -3", [](TScanCriteria& c, ScanParams&) { c = similar(); c.Sensibility = 0; }, {},
         {QStringLiteral("\u29F0 Sensitivity = -3\r\n")}, {QStringLiteral("Default")}},
        {"sensitivity +3", [](TScanCriteria& c, ScanParams&) { c = similar(); c.Sensibility = 6; }, {},
         {QStringLiteral("\u29F0 Sensitivity = +3\r\n")}, {}},
        {"mode 0 writes no kind section, only the content",
         [](TScanCriteria& c, ScanParams&) {
             c.Mode = smIdentical;
             c.bCompareContent = true;
             c.Images = c.Videos = c.Audios = true;
             c.CritImageRot = true;
             c.CritVideoCodec = true;
         },
         {},
         {QStringLiteral("  \u25BC") + kItem + QStringLiteral("Same content\r\n\r\n   \u25B0 Folders analyzed  ")},
         {QStringLiteral("Image files"), QStringLiteral("Include rotated")}},
        {"a kind with no criterion has its heading alone, no property or filter heading",
         [](TScanCriteria& c, ScanParams&) {
             c = similar();
             c.Videos = true;
         },
         {},
         {QStringLiteral("   \u2713 Video files\r\n\r\n   \u25B0 Folders analyzed  ")},
         {QStringLiteral("File properties"), QStringLiteral("Filters")}},
        {"the forms of the lines",
         [](TScanCriteria& c, ScanParams&) {
             c = similar();
             c.Images = c.Videos = c.Audios = true;
             c.CritImageMetadataDeviceName = entry<int32_t>("2", vuNumber);
             c.CritImageMetadataDay = 4;
             c.CritImageMetadataDateTime = entry<int32_t>("30", vuMinute);
             c.CritVideoFPS = 5;
             c.CritVideoBitrate = 5;
             c.CritVideoCodec = true;
             c.CritVideoMetadataDeviceName = entry<int32_t>("1", vuNumber);
             c.CritVideoDuration = entry<int32_t>("3", vuDay);
             c.CritAudioMetadataGenre = 2;
             c.CritAudioMetadataComment = 3;
             c.CritAudioMetadataYear = 1;
         },
         {},
         {kItem + QStringLiteral("Model (\u2206=2 \u03B1)"), kItem + QStringLiteral("Day (\u2206=4 days)"),
          kItem + QStringLiteral("Period (\u2206=30min)"), kItem + QStringLiteral("Frame rate (\u2206=5%)"),
          kItem + QStringLiteral("Bitrate (\u2206=5 %)"), kItem + QStringLiteral("Duration (\u2206=3d)"),
          kItem + QStringLiteral("Codec"), kItem + QStringLiteral("Model (\u2206=1 \u03B1)"),
          kItem + QStringLiteral("Genre (\u2206=2 \u03B1)"), kItem + QStringLiteral("Comment (\u2206=3 \u03B1)"),
          kItem + QStringLiteral("Year (\u2206=1 \u03B1)")},
         {}},
        {"file properties",
         [](TScanCriteria& c, ScanParams&) {
             c.CritFileExt = 0;
             c.CritFileSize = entry<int64_t>("10", vuPercent);
         },
         {},
         {QStringLiteral("\r\n\r\n   \u25B1 File properties") + kItem + QStringLiteral("File extension (\u2206=0 \u03B1)")
              + kItem + QStringLiteral("File size (\u2206=10%)")},
         {}},
        {"name filter reversed, path filter of 70 characters stays whole",
         [path70](TScanCriteria&, ScanParams& p) {
             p.FilterFileNameMode = -1;
             p.FilterFileName = QStringLiteral("*.tmp");
             p.FilterPathMode = 1;
             p.FilterPath = path70;
         },
         {},
         {QStringLiteral("\r\n\r\n   \u2235 Filters") + kItem + QStringLiteral("Rev. (*.tmp)") + kItem + path70
          + QStringLiteral("\r\n")},
         {QStringLiteral("\u2026")}},
        {"a path filter of 71 characters is cut with an ellipsis",
         [path71](TScanCriteria&, ScanParams& p) {
             p.FilterPathMode = -1;
             p.FilterPath = path71;
         },
         {},
         {kItem + QStringLiteral("Rev. (") + QString(70, u'p') + QStringLiteral("\u2026)")},
         {}},
        {"a cut never splits a surrogate pair",
         [emoji](TScanCriteria&, ScanParams& p) {
             p.FilterPathMode = 1;
             p.FilterPath = emoji;
         },
         {},
         {kItem + QString(69, u'e') + QStringLiteral("\u2026")},
         {QStringLiteral("\U0001F600")}},
        {"path lines joined",
         [](TScanCriteria&, ScanParams& p) {
             p.FilterPathMode = 1;
             p.FilterPath = QStringLiteral("/a\r\n/b\r\n/c");
         },
         {},
         {kItem + QStringLiteral("/a | /b | /c")},
         {}},
        // The path box gives its lines joined by LF.
        {"path lines of the box joined",
         [](TScanCriteria&, ScanParams& p) {
             p.FilterPathMode = 1;
             p.FilterPath = QStringLiteral("/a\n/b\r\n/c\r/d");
         },
         {},
         {kItem + QStringLiteral("/a | /b | /c | /d\r\n")},
         {QStringLiteral("/a\n"), QStringLiteral("/b\r")}},
        {"lines of the box are cut after joining, at 70 characters",
         [](TScanCriteria&, ScanParams& p) {
             p.FilterPathMode = -1;
             p.FilterPath = QString(40, u'a') + u'\n' + QString(40, u'b');
         },
         {},
         {kItem + QStringLiteral("Rev. (") + QString(40, u'a') + QStringLiteral(" | ") + QString(27, u'b')
          + QStringLiteral("\u2026)")},
         {QString(28, u'b')}},
        {"size filter",
         [](TScanCriteria&, ScanParams& p) {
             p.FilterFileSizeMode = 1;
             p.FilterFileSizeMin = 0;
             p.FilterFileSizeMax = 1023;
         },
         {},
         {kItem + QStringLiteral("0 KB < Size < 1023 B")},
         {}},
        {"size filter reversed",
         [](TScanCriteria&, ScanParams& p) {
             p.FilterFileSizeMode = -1;
             p.FilterFileSizeMin = 0;
             p.FilterFileSizeMax = 1023;
         },
         {},
         {kItem + QStringLiteral("0 KB > Size > 1023 B")},
         {}},
        {"folders as typed, markup and all, escaped bytes as U+FFFD",
         [](TScanCriteria&, ScanParams&) {},
         {QStringLiteral("/home/<b>x</b>"), QStringLiteral("/m/") + QChar(0xDCE9)},
         {QStringLiteral("\u25B0 Folders analyzed  ") + kItem + QStringLiteral("/home/<b>x</b>") + kItem
          + QStringLiteral("/m/\uFFFD")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScanCriteria criteria;
        ScanParams params;
        c.set(criteria, params);
        expectPieces(CriteriaHintText(criteria, params, c.folders, {}), c);
    }
    // An empty folder list still ends with the heading.
    EXPECT_TRUE(CriteriaHintText({}, {}, {}, {}).endsWith(QStringLiteral("\u25B0 Folders analyzed  ")));
}

TEST_F(ScanViewCriteriaHintTest, DateBoundsShowInTheLocalTimeOfEachDate)
{
    ScanParams p;
    p.FilterFileDateMode = 1;
    p.FilterFileDateMin = fileTime(2024, 1, 15, 10, 0);
    p.FilterFileDateMax = fileTime(2024, 7, 15, 10, 5);
    const struct {
        const char* zone;
        int32_t order;
        TDateSeparators separators;
        const char* line;
    } cases[] = {
        {zt::test::kZoneUtc, 1, {}, "2024/01/15 10:00 < Date < 2024/07/15 10:05"},
        {zt::test::kZoneCentralEurope, 1, {}, "2024/01/15 11:00 < Date < 2024/07/15 12:05"},
        {zt::test::kZoneCentralEurope, 0, {u'.', u':'}, "15.01.2024 11:00 < Date < 15.07.2024 12:05"},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        const QString text = CriteriaHintText({}, p, {}, {c.order, c.separators});
        EXPECT_TRUE(text.contains(kItem + QLatin1String(c.line))) << c.zone << "\n" << text.toStdString();
    }
    p.FilterFileDateMode = -1;
    ScopedTimeZone zone(zt::test::kZoneUtc);
    EXPECT_TRUE(CriteriaHintText({}, p, {}, {1, {}}).contains(QStringLiteral("10:00 > Date > 2024")));
}

TEST_F(ScanViewCriteriaHintTest, AnotherLanguageChangesTheWords)
{
    QTemporaryDir dir;
    langtest::Entries entries = langtest::languageEntries("Deutsch", "7");
    entries[10500] = "Identische Dateien suchen";
    entries[11303] = "Analysierte Ordner";
    langtest::writeLanguage(dir.path() + QStringLiteral("/LangDEx32.lng"), entries);
    auto lang = std::make_shared<TLang>(dir.path(), QStringLiteral("<Zentrovo>"));
    ASSERT_EQ(lang->LoadDllByName(QStringLiteral("LangDEx32.lng")), 0);
    ASSERT_TRUE(lang->SetSource(4));
    SetLang(lang);
    const QString text = CriteriaHintText({}, {}, {}, {});
    EXPECT_EQ(text, QStringLiteral("\u25BC  Identische Dateien suchen  \u25BC\r\n\r\n   \u25B0 Analysierte Ordner  "));
}

TEST(ScanViewCriteriaUnitTest, FixedUnitTexts)
{
    const struct {
        uint32_t unit;
        const char* text;
    } cases[] = {{vuPercent, "%"}, {vuNumber, ""}, {5, "\u03B1"}, {vuMinute, "min"}, {vuDay, "d"},
                 {vuYear, "y"},    {vuKiloByte, "kB"}, {vuGbps, "Gbps"}, {vuText, ""}, {27, ""}, {0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(GetUnitText(c.unit), QString::fromUtf8(c.text)) << c.unit;
}

} // namespace
