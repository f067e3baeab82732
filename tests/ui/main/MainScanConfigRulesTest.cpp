#include "ui/main/form/Main2ControlListTable.h"
#include "ui/main/config/MainScanConfigRules.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include <map>
#include <set>

namespace {

// The controls as plain values: what the rules read and what they change.
class TMapView : public TConfigView {
public:
    QSet<QString> checked;
    QMap<QString, bool> enabled;
    QMap<QString, int32_t> tags;
    QMap<QString, bool> tabs;
    QMap<QString, QString> pages;
    int32_t level = 3;
    bool sliderEnabled = true;
    int32_t picture = -1;

    void setMode(int32_t mode)
    {
        for (int32_t i = 0; i < 3; ++i)
            tags[ModePictureNames()[size_t(i)]] = i == mode ? 1 : 0;
    }
    bool Checked(const QString& name) const override { return checked.contains(name); }
    bool Enabled(const QString& name) const override { return enabled.value(name, true); }
    void SetEnabled(const QString& name, bool on) override { enabled[name] = on; }
    int32_t Tag(const QString& name) const override { return tags.value(name); }
    void SetTabVisible(const QString& page, bool visible) override { tabs[page] = visible; }
    QString CurrentPage(const QString& control) const override { return pages.value(control); }
    void SetCurrentPage(const QString& control, const QString& page) override { pages[control] = page; }
    int32_t SensibilityLevel() const override { return level; }
    void SetSensibilityEnabled(bool on) override { sliderEnabled = on; }
    void ShowFileXPicture(int32_t index) override { picture = index; }
};

const QStringList kMediaTabs = {"tsCritImage", "tsCritVideo", "tsCritAudio", "tsFiltImage", "tsFiltVideo", "tsFiltAudio"};
const QStringList kFileSizeRow = {"lFileSize", "eCritFileSize", "udCritFileSize", "cmbCritFileSize"};

} // namespace

TEST(ScanConfigRules, ModeComesFromThePicturesTags)
{
    TMapView view;
    for (int32_t mode : {0, 1, 2}) {
        view.setMode(mode);
        EXPECT_EQ(ScanModeOf(view), mode);
    }
    view.tags.clear();
    EXPECT_EQ(ScanModeOf(view), 2);
}

TEST(ScanConfigRules, AModesPictureOrCaptionChoosesItUnlessItIsShownAlready)
{
    const struct {
        const char* sender;
        int32_t mode; // -1: no mode's control
    } senders[] = {
        {"imModeFileX", 0},
        {"lModeFileX", 0},
        {"imModeMediaSimilairContent", 1},
        {"lModeMediaSimilarContent", 1},
        {"imModeMediaNotSimilairContent", 2},
        {"lModeMediaNotSimilarContent", 2},
        {"lImages", -1},
        {"", -1},
    };
    for (const auto& s : senders) {
        for (int32_t current : {0, 1, 2}) {
            TMapView view;
            view.setMode(current);
            const std::optional<int32_t> chosen = ChosenScanMode(view, QLatin1String(s.sender));
            SCOPED_TRACE(std::string(s.sender) + " from mode " + std::to_string(current));
            if (s.mode < 0 || s.mode == current)
                EXPECT_FALSE(chosen.has_value());
            else
                EXPECT_EQ(chosen, s.mode);
        }
    }
    // No picture tagged reads as the third mode, which its controls then
    // leave alone while the others still choose theirs.
    TMapView untagged;
    EXPECT_FALSE(ChosenScanMode(untagged, QStringLiteral("lModeMediaNotSimilarContent")).has_value());
    EXPECT_EQ(ChosenScanMode(untagged, QStringLiteral("imModeMediaSimilairContent")), 1);
}

TEST(ScanConfigRules, EachModeShowsItsPagesAndEnablesItsControls)
{
    const struct {
        int32_t mode;
        bool fileX, media, slider, rotations, kinds;
    } cases[] = {
        {0, true, false, false, false, false},
        {1, false, true, true, true, true},
        {2, false, true, false, false, true},
    };
    for (const auto& c : cases) {
        TMapView view;
        view.setMode(c.mode);
        view.checked = {"cbCritAllFilesCRC", "cbCritFileSize"};
        RefreshScanConfigRules(view);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(view.tabs.value("tsCritFileX"), c.fileX);
        for (const QString& tab : kMediaTabs)
            EXPECT_EQ(view.tabs.value(tab), c.media) << tab.toStdString();
        EXPECT_EQ(view.sliderEnabled, c.slider);
        for (const char* label : {"lSensibility", "lSensibilityMax", "lSensibilityNormal", "lSensibilityMin"})
            EXPECT_EQ(view.enabled.value(label), c.slider) << label;
        for (const char* box : {"cbCritImageRot", "cbCritImageSym", "cbCritImageNegative"})
            EXPECT_EQ(view.enabled.value(box), c.rotations) << box;
        for (const char* kind : {"lImages", "sbImages", "lVideos", "sbVideos", "lAudios", "sbAudios"})
            EXPECT_EQ(view.enabled.value(kind), c.kinds) << kind;
        EXPECT_EQ(view.picture, 1);
    }
}

TEST(ScanConfigRules, FileSizeAndSingleGroupsFollowModeHashAndSlider)
{
    const struct {
        int32_t mode;
        bool allFiles;
        bool sizeBox;
        int32_t level;
        bool sizeEnabled;
        std::optional<bool> rowEnabled; // none: left as it was
        bool displayGroups;
    } cases[] = {
        {0, false, true, 3, false, false, false},
        {0, true, true, 3, true, true, true},
        {0, true, false, 3, true, false, true},
        {1, false, true, 0, false, std::nullopt, false},
        {1, false, true, 6, true, std::nullopt, false},
        {2, false, false, 0, true, std::nullopt, true},
    };
    for (const auto& c : cases) {
        TMapView view;
        view.setMode(c.mode);
        view.level = c.level;
        if (c.allFiles)
            view.checked << "cbCritAllFilesCRC";
        if (c.sizeBox)
            view.checked << "cbCritFileSize";
        RefreshScanConfigRules(view);
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " level " << c.level << " all " << c.allFiles);
        EXPECT_EQ(view.enabled.value("cbCritFileSize"), c.sizeEnabled);
        for (const QString& control : kFileSizeRow) {
            if (c.rowEnabled)
                EXPECT_EQ(view.enabled.value(control), *c.rowEnabled) << control.toStdString();
            else
                EXPECT_FALSE(view.enabled.contains(control)) << control.toStdString();
        }
        EXPECT_EQ(view.enabled.value("cbFiltDisplayGroupsWith1Item"), c.displayGroups);
        EXPECT_EQ(view.picture, c.allFiles ? 1 : 0);
    }
}

TEST(ScanConfigRules, CriteriaPageLeavesHiddenMediaPagesInModeZeroOnly)
{
    const struct {
        int32_t mode;
        const char* before;
        const char* after;
    } cases[] = {
        {0, "tsCritImage", "tsCritProperties"}, {0, "tsCritAudio", "tsCritProperties"},
        {0, "tsCritFileX", "tsCritFileX"},      {0, "tsCritProperties", "tsCritProperties"},
        {1, "tsCritVideo", "tsCritVideo"},      {2, "tsCritAudio", "tsCritAudio"},
    };
    for (const auto& c : cases) {
        TMapView view;
        view.setMode(c.mode);
        view.pages["pcCriteria"] = c.before;
        RefreshScanConfigRules(view);
        EXPECT_EQ(view.pages.value("pcCriteria"), QLatin1String(c.after)) << c.mode << " " << c.before;
    }
}

TEST(ScanConfigRules, StartNeedsAKindOutsideModeZero)
{
    const struct {
        int32_t mode;
        QStringList down;
        bool start;
    } cases[] = {
        {0, {}, true}, {1, {}, false}, {2, {}, false}, {1, {"sbAudios"}, true}, {2, {"sbImages", "sbVideos"}, true},
    };
    for (const auto& c : cases) {
        TMapView view;
        view.setMode(c.mode);
        for (const QString& kind : c.down)
            view.checked << kind;
        RefreshScanConfigRules(view);
        EXPECT_EQ(view.enabled.value("bStart"), c.start) << c.mode << " " << c.down.join(',').toStdString();
    }
}

TEST(ScanConfigRules, WildcardHintsAreEnabledByTheirBoxes)
{
    const struct {
        QStringList checked;
        QStringList enabled;
    } cases[] = {
        {{}, {}},
        {{"tsPathWildcards"}, {"lFiltPropertiesWildcards"}},
        {{"tsFilenameWildcards", "cbFiltVideoMetadataDeviceName"}, {"lFiltPropertiesWildcards", "lFiltVideoWildcards"}},
        {{"cbFiltImageMetadataDeviceName"}, {"lFiltImageWildcards"}},
        {{"cbFiltAudioMetadataComment"}, {"lFiltAudioWildcards"}},
        {{"cbFiltAudioMetadataTitle", "cbFiltAudioMetadataGenre"}, {"lFiltAudioWildcards"}},
    };
    for (const auto& c : cases) {
        TMapView view;
        view.setMode(1);
        for (const QString& box : c.checked)
            view.checked << box;
        RefreshScanConfigRules(view);
        for (const char* label :
             {"lFiltPropertiesWildcards", "lFiltImageWildcards", "lFiltVideoWildcards", "lFiltAudioWildcards"})
            EXPECT_EQ(view.enabled.value(label), c.enabled.contains(QLatin1String(label)))
                << label << " with " << c.checked.join(',').toStdString();
    }
}

// The rules come from the criteria and filter tables; they name exactly the
// boxes and followers the pages were first written with.
TEST(ScanConfigRules, RulesDerivedFromTheTablesMatchTheWrittenLists)
{
    const std::map<QString, QStringList> written = {
        {"cbCritFileName", {"lFileName", "eCritFileName", "udCritFileName"}},
        {"cbCritFileExt", {"lFileExt", "eCritFileExt", "udCritFileExt"}},
        {"cbCritFilePath", {"lFilePath", "eCritFilePath", "udCritFilePath"}},
        {"cbCritFileDay", {"lFileDay", "eCritFileDay", "udCritFileDay", "lFileDateDays"}},
        {"cbCritFileDateTime", {"lFileDateTime", "eCritFileDateTime", "udCritFileDateTime", "cmbCritFileDateTime"}},
        {"cbCritFileSize", {"lFileSize", "eCritFileSize", "udCritFileSize", "cmbCritFileSize"}},
        {"cbCritImageRot", {}},
        {"cbCritImageNegative", {}},
        {"cbCritImageOrientation", {}},
        {"cbCritImageAngle", {}},
        {"cbCritImageProportion", {"lCritImageProportion", "udCritImageProportion", "eCritImageProportion"}},
        {"cbCritImageDimension",
         {"lCritImageDimension", "udCritImageDimension", "eCritImageDimension", "cmbCritImageDimension"}},
        {"cbCritImageMetadataDeviceName",
         {"lCritImageMetadataDeviceName", "eCritImageMetadataDeviceName", "udCritImageMetadataDeviceName"}},
        {"cbCritImageMetadataDay",
         {"lCritImageMetadataDay", "eCritImageMetadataDay", "udCritImageMetadataDay", "lCritImageMetadataDateDays"}},
        {"cbCritImageMetadataDateTime",
         {"lCritImageMetadataDateTime", "eCritImageMetadataDateTime", "udCritImageMetadataDateTime",
          "cmbCritImageMetadataDateTime"}},
        {"cbCritImageMetadataGPS",
         {"lCritImageMetadataGPS", "eCritImageMetadataGPS", "udCritImageMetadataGPS", "cmbCritImageMetadataGPS"}},
        {"cbCritVideoProportion", {"lCritVideoProportion", "udCritVideoProportion", "eCritVideoProportion"}},
        {"cbCritVideoDimension",
         {"lCritVideoDimension", "udCritVideoDimension", "eCritVideoDimension", "cmbCritVideoDimension"}},
        {"cbCritVideoFPS", {"lCritVideoFPS", "eCritVideoFPS", "udCritVideoFPS"}},
        {"cbCritVideoBitrate", {"lCritVideoBitrate", "eCritVideoBitrate", "udCritVideoBitrate"}},
        {"cbCritVideoDuration", {"lCritVideoDuration", "eCritVideoDuration", "cmbCritVideoDuration"}},
        {"cbCritVideoMetadataDeviceName",
         {"lCritVideoMetadataDeviceName", "eCritVideoMetadataDeviceName", "udCritVideoMetadataDeviceName"}},
        {"cbCritVideoMetadataDay",
         {"lCritVideoMetadataDay", "eCritVideoMetadataDay", "lVideoMetadataDateDays", "udCritVideoMetadataDay"}},
        {"cbCritVideoMetadataDateTime",
         {"lCritVideoMetadataDateTime", "eCritVideoMetadataDateTime", "cmbCritVideoMetadataDateTime",
          "udCritVideoMetadataDateTime"}},
        {"cbCritVideoMetadataGPS",
         {"lCritVideoMetadataGPS", "eCritVideoMetadataGPS", "cmbCritVideoMetadataGPS", "udCritVideoMetadataGPS"}},
        {"cbCritVideoOrientation", {}},
        {"cbCritVideoAngle", {}},
        {"cbCritVideoCodec", {}},
        {"cbCritAudioMetadataTitle",
         {"udCritAudioMetadataTitle", "lCritAudioMetadataTitle", "eCritAudioMetadataTitle"}},
        {"cbCritAudioMetadataAlbum",
         {"udCritAudioMetadataAlbum", "lCritAudioMetadataAlbum", "eCritAudioMetadataAlbum"}},
        {"cbCritAudioMetadataArtist",
         {"udCritAudioMetadataArtist", "lCritAudioMetadataArtist", "eCritAudioMetadataArtist"}},
        {"cbCritAudioMetadataGenre",
         {"udCritAudioMetadataGenre", "lCritAudioMetadataGenre", "eCritAudioMetadataGenre"}},
        {"cbCritAudioMetadataComment",
         {"udCritAudioMetadataComment", "lCritAudioMetadataComment", "eCritAudioMetadataComment"}},
        {"cbCritAudioMetadataYear",
         {"eCritAudioMetadataYear", "lCritAudioMetadataYear", "udCritAudioMetadataYear", "lCritAudioMetadataYear2"}},
        {"cbCritAudioSampleRate", {"lCritAudioSampleRate", "udCritAudioSampleRate", "eCritAudioSampleRate"}},
        {"cbCritAudioBitrate", {"lCritAudioBitrate", "udCritAudioBitrate", "eCritAudioBitrate"}},
        {"cbCritAudioDuration", {"lCritAudioDuration", "eCritAudioDuration", "cmbCritAudioDuration"}},
        {"cbCritAudioCodec", {}},
        {"cbFiltImageProportion",
         {"eFiltImageProportion", "lFiltImageProportion", "eFiltImageProportionDelta", "udFiltImageProportionDelta"}},
        {"cbFiltImageDimension",
         {"eFiltImageDimensionWidth", "lFiltImageDimensionX", "eFiltImageDimensionHeight", "lFiltImageDimension",
          "eFiltImageDimensionDelta", "udFiltImageDimensionDelta", "cmbFiltImageDimensionDelta"}},
        {"cbFiltImageOrientation", {"cmbFiltImageOrientation"}},
        {"cbFiltImageAngle", {"cmbFiltImageAngle"}},
        {"cbFiltImageMetadataDeviceName",
         {"eFiltImageMetadataDeviceName", "lFiltImageMetadataDeviceName", "eFiltImageMetadataDeviceNameDelta",
          "udFiltImageMetadataDeviceNameDelta"}},
        {"cbFiltImageMetadataDay",
         {"dtpFiltImageMetadataDay", "lFiltImageMetadataDay", "eFiltImageMetadataDayDelta",
          "udFiltImageMetadataDayDelta", "lFiltImageMetadataDays"}},
        {"cbFiltImageMetadataDateTime",
         {"dtpFiltImageMetadataDateTime", "lFiltImageMetadataDateTime", "eFiltImageMetadataDateTimeDelta",
          "udFiltImageMetadataDateTimeDelta", "cmbFiltImageMetadataDateTimeDelta"}},
        {"cbFiltImageMetadataGPS",
         {"eFiltImageMetadataGPS", "lFiltImageMetadataGPS", "eFiltImageMetadataGPSDelta", "udFiltImageMetadataGPSDelta",
          "cmbFiltImageMetadataGPSDelta"}},
        {"cbFiltVideoProportion",
         {"eFiltVideoProportion", "lFiltVideoProportion", "eFiltVideoProportionDelta", "udFiltVideoProportionDelta"}},
        {"cbFiltVideoDimension",
         {"eFiltVideoDimensionWidth", "eFiltVideoDimensionHeight", "lFiltVideoDimensionX", "lFiltVideoDimension",
          "eFiltVideoDimensionDelta", "udFiltVideoDimensionDelta", "cmbFiltVideoDimension"}},
        {"cbFiltVideoOrientation", {"cmbFiltVideoOrientation"}},
        {"cbFiltVideoAngle", {"cmbFiltVideoAngle"}},
        {"cbFiltVideoFPS", {"eFiltVideoFPS", "lFiltVideoFPS", "eFiltVideoFPSDelta", "udFiltVideoFPSDelta"}},
        {"cbFiltVideoBitrate",
         {"eFiltVideoBitrate", "cmbFiltVideoBitrate", "lFiltVideoBitrate", "eFiltVideoBitrateDelta",
          "udFiltVideoBitrateDelta"}},
        {"cbFiltVideoDuration",
         {"eFiltVideoDuration", "lFiltVideoDuration", "cmbFiltVideoDuration", "eFiltVideoDurationDelta",
          "udFiltVideoDurationDelta", "cmbFiltVideoDurationDelta"}},
        {"cbFiltVideoCodec", {"cmbFiltVideoCodec"}},
        {"cbFiltVideoMetadataDeviceName",
         {"eFiltVideoMetadataDeviceName", "lFiltVideoMetadataDeviceName", "eFiltVideoMetadataDeviceNameDelta",
          "udFiltVideoMetadataDeviceNameDelta"}},
        {"cbFiltVideoMetadataDay",
         {"dtpFiltVideoMetadataDay", "lFiltVideoMetadataDay", "eFiltVideoMetadataDayDelta",
          "udFiltVideoMetadataDayDelta", "lFiltVideoMetadataDays"}},
        {"cbFiltVideoMetadataDateTime",
         {"dtpFiltVideoMetadataDateTime", "lFiltVideoMetadataDateTime", "eFiltVideoMetadataDateTimeDelta",
          "udFiltVideoMetadataDateTimeDelta", "cmbFiltVideoMetadataDateTimeDelta"}},
        {"cbFiltVideoMetadataGPS",
         {"eFiltVideoMetadataGPS", "lFiltVideoMetadataGPS", "eFiltVideoMetadataGPSDelta", "udFiltVideoMetadataGPSDelta",
          "cmbFiltVideoMetadataGPSDelta"}},
        {"cbFiltAudioMetadataTitle",
         {"eFiltAudioMetadataTitle", "lFiltAudioMetadataTitle", "eFiltAudioMetadataTitleDelta",
          "udFiltAudioMetadataTitleDelta"}},
        {"cbFiltAudioMetadataAlbum",
         {"eFiltAudioMetadataAlbum", "lFiltAudioMetadataAlbum", "eFiltAudioMetadataAlbumDelta",
          "udFiltAudioMetadataAlbumDelta"}},
        {"cbFiltAudioMetadataArtist",
         {"eFiltAudioMetadataArtist", "lFiltAudioMetadataArtist", "eFiltAudioMetadataArtistDelta",
          "udFiltAudioMetadataArtistDelta"}},
        {"cbFiltAudioMetadataGenre",
         {"eFiltAudioMetadataGenre", "lFiltAudioMetadataGenre", "eFiltAudioMetadataGenreDelta",
          "udFiltAudioMetadataGenreDelta"}},
        {"cbFiltAudioMetadataComment",
         {"eFiltAudioMetadataComment", "lFiltAudioMetadataComment", "eFiltAudioMetadataCommentDelta",
          "udFiltAudioMetadataCommentDelta"}},
        {"cbFiltAudioMetadataYear",
         {"eFiltAudioMetadataYear", "lFiltAudioMetadataYear", "eFiltAudioMetadataYearDelta",
          "udFiltAudioMetadataYearDelta", "lFiltAudioMetadataYears"}},
        {"cbFiltAudioSampleRate",
         {"eFiltAudioSampleRate", "lFiltAudioSampleRate", "eFiltAudioSampleRateDelta", "udFiltAudioSampleRateDelta"}},
        {"cbFiltAudioBitrate",
         {"eFiltAudioBitrate", "cmbFiltAudioBitrate", "lFiltAudioBitrate", "eFiltAudioBitrateDelta",
          "udFiltAudioBitrateDelta"}},
        {"cbFiltAudioDuration",
         {"eFiltAudioDuration", "lFiltAudioDuration", "cmbFiltAudioDuration", "eFiltAudioDurationDelta",
          "udFiltAudioDurationDelta", "cmbFiltAudioDurationDelta"}},
        {"cbFiltAudioCodec", {"cmbFiltAudioCodec"}},
    };
    std::map<QString, QStringList> derived;
    for (const TRowRule& rule : RowRules())
        derived[rule.Box] = rule.Followers;
    ASSERT_EQ(derived.size(), written.size());
    for (const auto& [box, followers] : written) {
        ASSERT_EQ(derived.count(box), 1u) << box.toStdString();
        QStringList expected = followers;
        QStringList actual = derived[box];
        expected.sort();
        actual.sort();
        EXPECT_EQ(actual, expected) << box.toStdString();
    }

    QStringList textFilters;
    for (const TTextFilterRule& rule : TextFilterRules()) {
        textFilters << rule.Edit;
        const QString name = rule.Edit.mid(1);
        EXPECT_EQ(rule.Followers, (QStringList{QLatin1Char('l') + name, QLatin1Char('e') + name + QStringLiteral("Delta"),
                                               QStringLiteral("ud") + name + QStringLiteral("Delta")}))
            << rule.Edit.toStdString();
    }
    textFilters.sort();
    EXPECT_EQ(textFilters, (QStringList{"eFiltAudioMetadataAlbum", "eFiltAudioMetadataArtist", "eFiltAudioMetadataComment",
                                        "eFiltAudioMetadataGenre", "eFiltAudioMetadataTitle",
                                        "eFiltImageMetadataDeviceName", "eFiltVideoMetadataDeviceName"}));
}

TEST(ScanConfigRules, RowRulesNameEveryBoxOnceAndMoveOnlyTheirOwnRow)
{
    std::set<QString> boxes;
    for (const TRowRule& rule : RowRules())
        EXPECT_TRUE(boxes.insert(rule.Box).second) << rule.Box.toStdString();
    EXPECT_EQ(boxes.size(), 68u);
    EXPECT_EQ(FindRowRule(QStringLiteral("cbCritImageSym")), nullptr);
    EXPECT_EQ(FindRowRule(QStringLiteral("cbCritAllFilesCRC")), nullptr);

    for (const TRowRule& rule : RowRules()) {
        TMapView view;
        ApplyRowRule(view, rule);
        EXPECT_EQ(view.enabled.size(), rule.Followers.size()) << rule.Box.toStdString();
        for (const QString& follower : rule.Followers)
            EXPECT_FALSE(view.enabled.value(follower, true)) << rule.Box.toStdString() << " " << follower.toStdString();
        view.checked << rule.Box;
        ApplyRowRule(view, rule);
        for (const QString& follower : rule.Followers)
            EXPECT_TRUE(view.enabled.value(follower, false)) << rule.Box.toStdString() << " " << follower.toStdString();
    }
    // The durations' up-downs keep their state; the filters' tolerances follow their own box.
    for (const char* box : {"cbCritVideoDuration", "cbCritAudioDuration"}) {
        const QStringList& followers = FindRowRule(QLatin1String(box))->Followers;
        EXPECT_FALSE(followers.contains(QString(box).replace("cbCrit", "udCrit"))) << box;
    }
    EXPECT_FALSE(FindRowRule(QStringLiteral("cbCritImageDimension"))->Followers.contains("udFiltImageDimensionDelta"));
}

TEST(ScanConfigRules, TextFiltersOfferAToleranceOnlyWithoutWildcards)
{
    EXPECT_EQ(TextFilterRules().size(), 7u);
    const TTextFilterRule* title = FindTextFilterRule(QStringLiteral("eFiltAudioMetadataTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Followers,
              (QStringList{"lFiltAudioMetadataTitle", "eFiltAudioMetadataTitleDelta", "udFiltAudioMetadataTitleDelta"}));
    const struct {
        const char* text;
        bool plain;
    } cases[] = {{"", true}, {"Abbey Road", true}, {"Ab*", false}, {"?x", false}, {"[ab", false}, {"x]", false},
                 {"a\\*", false}};
    for (const TTextFilterRule& rule : TextFilterRules())
        for (const auto& c : cases) {
            TMapView view;
            ApplyTextFilterRule(view, rule, QLatin1String(c.text));
            for (const QString& follower : rule.Followers)
                EXPECT_EQ(view.enabled.value(follower), c.plain) << rule.Edit.toStdString() << " '" << c.text << "'";
        }
}

TEST(ScanConfigRules, PositionKeysPassDigitsSeparatorsAndSpacesOnly)
{
    for (const QChar pass : {QChar(u'0'), QChar(u'9'), QChar(u' '), QChar(u','), QChar(u'.'), QChar(8), QChar(27)}) {
        QChar key = pass;
        FilterPositionKey(key);
        EXPECT_EQ(key, pass) << int(pass.unicode());
    }
    for (const QChar drop : {QChar(u'a'), QChar(u'-'), QChar(u'+'), QChar(u'N'), QChar(u'°')}) {
        QChar key = drop;
        FilterPositionKey(key);
        EXPECT_TRUE(key.isNull()) << int(drop.unicode());
    }
}

TEST(ScanConfigRules, FirstShowChoosesTheFirstKindDownOnceAndNeverInModeZero)
{
    const std::array<QString, 3> pages = {"tsCritImage", "tsCritVideo", "tsCritAudio"};
    const struct {
        bool done;
        int32_t mode;
        std::array<bool, 3> down;
        bool doneAfter;
        const char* page;
    } cases[] = {
        {false, 0, {true, true, true}, false, ""},
        {false, 1, {false, true, true}, true, "tsCritVideo"},
        {false, 2, {true, false, true}, true, "tsCritImage"},
        {false, 1, {false, false, false}, true, ""},
        {true, 1, {true, false, false}, true, ""},
    };
    for (const auto& c : cases) {
        const TFirstShow show = FirstShowPage(c.done, c.mode, c.down, pages);
        EXPECT_EQ(show.Done, c.doneAfter) << c.mode << c.done;
        EXPECT_EQ(show.Page, QLatin1String(c.page)) << c.mode << c.done;
    }
}

TEST(ScanConfigRules, KeysMapToCommandsWithCtrlWhereRequired)
{
    const int ctrl = Qt::ControlModifier;
    const struct {
        int key;
        int modifiers;
        TConfigKey action;
        int digit;
    } cases[] = {
        {Qt::Key_0, ctrl, TConfigKey::Profile, 0},
        {Qt::Key_7, ctrl | Qt::KeypadModifier, TConfigKey::Profile, 7},
        {Qt::Key_9, ctrl | Qt::ShiftModifier | Qt::AltModifier, TConfigKey::Profile, 9},
        {Qt::Key_3, Qt::NoModifier, TConfigKey::None, -1},
        {Qt::Key_3, Qt::KeypadModifier, TConfigKey::None, -1},
        {Qt::Key_P, ctrl, TConfigKey::ProfilesDialog, -1},
        {Qt::Key_P, Qt::NoModifier, TConfigKey::None, -1},
        {Qt::Key_U, ctrl, TConfigKey::SaveProfile, -1},
        {Qt::Key_Delete, ctrl, TConfigKey::ClearCaches, -1},
        {Qt::Key_Delete, Qt::NoModifier, TConfigKey::None, -1},
        {Qt::Key_F3, Qt::NoModifier, TConfigKey::StartOneThread, -1},
        {Qt::Key_F4, ctrl, TConfigKey::Start, -1},
        {Qt::Key_F5, Qt::NoModifier, TConfigKey::ReloadTree, -1},
        {Qt::Key_F11, Qt::ShiftModifier, TConfigKey::FullScreen, -1},
        {Qt::Key_F6, Qt::NoModifier, TConfigKey::None, -1},
        {Qt::Key_A, ctrl, TConfigKey::None, -1},
    };
    for (const auto& c : cases) {
        const TConfigKeyCommand command = ConfigKeyCommand(c.key, c.modifiers);
        EXPECT_EQ(command.Action, c.action) << std::hex << c.key << " " << c.modifiers;
        EXPECT_EQ(command.Digit, c.digit) << std::hex << c.key;
    }
}

TEST(ScanConfigRules, SaveAndClearBeepUnlessSilencedAndClearingWaitsForItsButton)
{
    using O = TConfigOperation;
    const TConfigKeyCommand save{TConfigKey::SaveProfile, -1};
    const TConfigKeyCommand clear{TConfigKey::ClearCaches, -1};
    EXPECT_EQ(ConfigKeyOperations(save, false, false), (std::vector<O>{O::Beep, O::SaveCheckedProfile}));
    EXPECT_EQ(ConfigKeyOperations(save, true, true), (std::vector<O>{O::SaveCheckedProfile}));
    EXPECT_EQ(ConfigKeyOperations(clear, false, true),
              (std::vector<O>{O::Beep, O::ClearCacheDbLiteWhenReady, O::ClearCacheForceSimilarity,
                              O::ExcludedFilesClearAll}));
    EXPECT_EQ(ConfigKeyOperations(clear, true, true),
              (std::vector<O>{O::ClearCacheDbLiteWhenReady, O::ClearCacheForceSimilarity, O::ExcludedFilesClearAll}));
    EXPECT_TRUE(ConfigKeyOperations(clear, false, false).empty());
    EXPECT_TRUE(ConfigKeyOperations({}, false, true).empty());
    EXPECT_EQ(ConfigKeyOperations({TConfigKey::StartOneThread, -1}, false, true), (std::vector<O>{O::StartWithOneThread}));
}

TEST(ScanConfigRules, FullScreenCyclesThroughThreeLooks)
{
    const struct {
        TWindowLook from;
        TWindowShow show;
        bool ribbonFromSetting;
    } steps[] = {
        {TWindowLook::Normal, TWindowShow::Maximized, false},
        {TWindowLook::Maximized, TWindowShow::FullScreen, false},
        {TWindowLook::FullScreen, TWindowShow::Normal, true},
        {TWindowLook::Minimized, TWindowShow::Normal, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.from));
        const TFullScreenStep step = NextFullScreenStep(s.from);
        EXPECT_EQ(step.Show, s.show);
        EXPECT_EQ(step.RibbonFromSetting, s.ribbonFromSetting);
    }
}

TEST(ScanConfigRules, StartCaptionHintsAndWildcardHints)
{
    EXPECT_EQ(StartCaption(7, "Start"), QString(4, ' ') + "Start");
    EXPECT_EQ(StartCaption(3, "Start"), QString(10, ' ') + "Start");
    EXPECT_EQ(StartCaption(31, "Start"), QStringLiteral("Start"));
    EXPECT_EQ(StartCaption(0, "Start"), QStringLiteral("Start"));
    EXPECT_EQ(StartHint("Start a new\nduplicate search"), QStringLiteral("Start a new\nduplicate search  [F4]"));

    const TWildcardHints hints = WildcardHints("Supported wildcard characters:", "Esc.", "\\");
    EXPECT_EQ(hints.Properties, QStringLiteral("( Supported wildcard characters: ? * ** [!]      Esc.: \\ )"));
    EXPECT_EQ(hints.Media, QStringLiteral("(*) Supported wildcard characters: ? * [!]      Esc.: \\"));
}

TEST(ScanConfigRules, TabFontIsReplacedForTwoLanguagesAndTheirFontsOnly)
{
    const struct {
        int32_t language;
        const char* font;
        bool replaced;
    } cases[] = {
        {17, "Segoe Print", true},      {17, "Wind Sans Serif", false}, {25, "Wind Sans Serif", true},
        {25, "Segoe Print", true},      {25, "Arial", false},           {9, "Segoe Print", false},
        {0, "Segoe Print", false},      {17, "segoe print", false},
    };
    for (const auto& c : cases) {
        TThemeFont font;
        font.Name = QLatin1String(c.font);
        font.Size = 11;
        font.Style = fsBold;
        const std::optional<TThemeFont> replaced = LanguageTabFont(c.language, font);
        ASSERT_EQ(replaced.has_value(), c.replaced) << c.language << " " << c.font;
        if (!replaced)
            continue;
        EXPECT_EQ(replaced->Name, QStringLiteral("Arial"));
        EXPECT_EQ(replaced->Style, fsBold);
        // The font keeps its size rather than shrinking to the smallest.
        TThemeFontState state{QStringLiteral("Segoe Print"), 11, 0, 0};
        ThemeFontState(state, *replaced, tfAll, 1.0f, 1.0f);
        EXPECT_EQ(state.Size, 11);
        EXPECT_EQ(state.Name, QStringLiteral("Arial"));
    }
}

TEST(ControlListTable, GroupsAndSeparatorLinesAtBothScales)
{
    const std::vector<TControlListGroupSpec>& specs = ControlListGroupSpecs();
    ASSERT_EQ(specs.size(), 9u);
    const int32_t counts[] = {6, 1, 11, 12, 10, 4, 8, 12, 10};
    for (size_t i = 0; i < specs.size(); ++i)
        EXPECT_EQ(specs[i].Count, counts[i]) << specs[i].Panel;
    EXPECT_EQ(specs[1].FirstBox, nullptr);
    EXPECT_EQ(specs[5].FirstBox, nullptr);
    EXPECT_TRUE(specs[5].Switches);

    const QList<QRect> one = SeparatorLineRects(40, 26, 35, 5, 10, 10, 460, 1.0);
    ASSERT_EQ(one.size(), 5);
    EXPECT_EQ(one.front(), QRect(10, 66, 440, 2));
    EXPECT_EQ(one.back(), QRect(10, 66 + 4 * 35, 440, 2));
    const QList<QRect> scaled = SeparatorLineRects(40, 27, 36, 10, 10, 30, 460, 1.5);
    ASSERT_EQ(scaled.size(), 10);
    EXPECT_EQ(scaled.front(), QRect(10, 40 + 18, 280, 2));
    EXPECT_EQ(scaled.back().top(), 58 + 9 * 36);
    EXPECT_EQ(SeparatorLineRects(40, 26, 35, 1, 10, 10, 461, 1.5).front(), QRect(10, 57, 294, 2));
    EXPECT_TRUE(SeparatorLineRects(0, 27, 36, 0, 10, 30, 460, 1.0).isEmpty());
    EXPECT_TRUE(SeparatorLineRects(0, 27, 36, -1, 10, 30, 460, 1.0).isEmpty());
}
