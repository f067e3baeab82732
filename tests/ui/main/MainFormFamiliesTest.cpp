/*
 * Checks the naming rule and the design values of the tables that the main form builds its
 * criterion and filter control families from. Each CriteriaTable row goes through CriterionNames
 * to get its check box, click handler, edit, up-down, unit list and label names. Each FilterTable
 * row goes through FilterNames, and its tolerance part goes through FilterToleranceNames.
 * SpacedName turns a packed name into readable words. Every expectation compares a derived name or
 * a table field with a literal, so a change to a table's order or to a name builder shows here.
 */
#include "ui/main/form/MainFormFamilies.h"

#include <gtest/gtest.h>

namespace {

TEST(FormFamilies, CriterionNamesFollowTheRule)
{
    // The test depends on table order: index 5 of the properties table is taken to be the file
    // size row.
    const TToleranceRow& size = CriteriaTable(TCriteriaPage::Properties)[5];
    const TToleranceNames names = CriterionNames(size);
    EXPECT_EQ(names.CheckBox, QStringLiteral("cbCritFileSize"));
    EXPECT_EQ(names.ClickHandler, QStringLiteral("cbCritFileSizeClick"));
    EXPECT_EQ(names.Edit, QStringLiteral("eCritFileSize"));
    EXPECT_EQ(names.UpDown, QStringLiteral("udCritFileSize"));
    EXPECT_EQ(names.UnitList, QStringLiteral("cmbCritFileSize"));
    // The properties page names its captions without "Crit".
    EXPECT_EQ(names.Label, QStringLiteral("lFileSize"));
    // Unlike the properties page, the image page keeps "Crit" in its caption names.
    EXPECT_EQ(CriterionNames(CriteriaTable(TCriteriaPage::Image)[0]).Label, QStringLiteral("lCritImageProportion"));
    // Properties row 3 also gets a unit caption, whose name ends in "Days".
    EXPECT_EQ(CriterionNames(CriteriaTable(TCriteriaPage::Properties)[3]).UnitLabel, QStringLiteral("lFileDateDays"));
    // A row with no units gets an empty unit-list name rather than a made-up one.
    EXPECT_TRUE(CriterionNames(CriteriaTable(TCriteriaPage::Properties)[0]).UnitList.isEmpty());
}

TEST(FormFamilies, FilterNamesFollowTheRuleAndKeepTheOddOnes)
{
    const std::vector<TFilterRow>& video = FilterTable(QStringLiteral("Video"));
    // Video row 1 is the dimension filter, which has two edits, one for width and one for height.
    const TFilterRow& dimension = video[1];
    const TFilterNames value = FilterNames(QStringLiteral("Video"), dimension);
    EXPECT_EQ(value.CheckBox, QStringLiteral("cbFiltVideoDimension"));
    EXPECT_EQ(value.Edit, QStringLiteral("eFiltVideoDimensionWidth"));
    EXPECT_EQ(value.Edit2, QStringLiteral("eFiltVideoDimensionHeight"));
    const TToleranceNames tolerance = FilterToleranceNames(QStringLiteral("Video"), dimension.Tolerance);
    // Tolerance controls take the filter's name with "Delta" added.
    EXPECT_EQ(tolerance.Edit, QStringLiteral("eFiltVideoDimensionDelta"));
    EXPECT_EQ(tolerance.UpDown, QStringLiteral("udFiltVideoDimensionDelta"));
    // The video dimension's unit list keeps its stored name.
    EXPECT_EQ(tolerance.UnitList, QStringLiteral("cmbFiltVideoDimension"));
    // The image dimension shows the normal rule, where the unit list also ends in "Delta", against
    // the video exception above.
    const TToleranceNames image = FilterToleranceNames(QStringLiteral("Image"), FilterTable(QStringLiteral("Image"))[1].Tolerance);
    EXPECT_EQ(image.UnitList, QStringLiteral("cmbFiltImageDimensionDelta"));
}

TEST(FormFamilies, DesignValuesOfTheTables)
{
    struct Expect {
        TCriteriaPage page;
        const char* name;
        int32_t maximum;
        int32_t unitCount;
        int32_t unitIndex;
    };
    // Each case names a row by Name; the loop searches the page's table for it, and the test fails
    // if no row matches.
    const Expect cases[] = {
        {TCriteriaPage::Properties, "FileName", 99, 0, 0},
        {TCriteriaPage::Properties, "FileDateTime", 99999999, 5, 1},
        {TCriteriaPage::Image, "ImageProportion", 100, 0, 0},
        {TCriteriaPage::Image, "ImageMetadataGPS", 99999999, 2, 1},
        {TCriteriaPage::Video, "VideoFPS", 100, 0, 0},
        {TCriteriaPage::Audio, "AudioMetadataYear", 10, 0, 0},
    };
    for (const Expect& c : cases) {
        bool found = false;
        for (const TToleranceRow& row : CriteriaTable(c.page)) {
            if (QLatin1String(row.Name) != QLatin1String(c.name))
                continue;
            found = true;
            EXPECT_EQ(row.Maximum, c.maximum) << c.name;
            EXPECT_EQ(row.Units.size(), c.unitCount) << c.name;
            EXPECT_EQ(row.UnitIndex, c.unitIndex) << c.name;
            // Every listed row, on any page, carries Tag 1.
            EXPECT_EQ(row.Tag, 1) << c.name;
        }
        EXPECT_TRUE(found) << c.name;
    }
    // The duration criteria list the units their stored code means.
    for (const TCriteriaPage page : {TCriteriaPage::Video, TCriteriaPage::Audio})
        for (const TToleranceRow& row : CriteriaTable(page))
            if (QLatin1String(row.Name).endsWith(QLatin1String("Duration"))) {
                EXPECT_EQ(row.Units, (QStringList{"%", "s", "min", "h", "d"}));
                // UnitIndex must point at "s"; with the list above that is index 1.
                EXPECT_EQ(row.Units[row.UnitIndex], QStringLiteral("s"));
            }
    const std::vector<TFilterRow>& audio = FilterTable(QStringLiteral("Audio"));
    for (const TFilterRow& row : audio) {
        if (!row.HasTolerance)
            continue;
        const QString name = QLatin1String(row.Name);
        // Only audio rows that have a tolerance are checked: only Bitrate has Tag 0, and only
        // MetadataArtist starts at Value 1.
        EXPECT_EQ(row.Tolerance.Tag, name == QLatin1String("Bitrate") ? 0 : 1) << name.toStdString();
        EXPECT_EQ(row.Tolerance.Value, name == QLatin1String("MetadataArtist") ? 1 : 0) << name.toStdString();
    }
}

TEST(FormFamilies, SpacedNameReadsAsWords)
{
    // Each capital that starts a new word begins a new, lower-cased word, while a run of capitals
    // such as "GPS" stays whole; a name made of one run is returned unchanged.
    EXPECT_EQ(SpacedName("FileDateTime"), QStringLiteral("File date time"));
    EXPECT_EQ(SpacedName("ImageMetadataGPS"), QStringLiteral("Image metadata GPS"));
    EXPECT_EQ(SpacedName("FPS"), QStringLiteral("FPS"));
}

} // namespace
