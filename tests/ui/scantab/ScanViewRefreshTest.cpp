// The page's look refresh, text refresh and zoom.

#include "ScanTabTestSupport.h"

#include "foundation/LibclassColors.h"
#include "settings/Lang.h"
#include "settings/LangTestSupport.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/scantab/ScanViewExifGrid.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

using namespace scantabtest;

namespace {

// Fixture that builds one scan page per request and keeps the scan in scan and language files in
// langDir, so both live until the test ends.
class ScanViewRefreshTest : public ScanTabFixture {
protected:
    TScanPage& Page(bool content = true)
    {
        scan = MakePagedScan(ByContentCriteria(content));
        CreateTab(*scan, context);
        return PageOf(*scan);
    }

    // findChild searches all descendants of refsRoot by type and object name and returns nullptr
    // when nothing matches.
    template <typename T = QWidget>
    T* Ref(const char* name)
    {
        return refsRoot->findChild<T*>(QLatin1String(name));
    }

    // The theme test changes these reference controls and then checks that the page's refresh
    // follows their colours.
    void SetRefColour(const char* name, QPalette::ColorRole role, const QColor& colour)
    {
        QWidget* ref = Ref(name);
        // palette() hands back a copy, so the changed role only takes effect once the copy is set
        // back on the control.
        QPalette palette = ref->palette();
        palette.setColor(role, colour);
        ref->setPalette(palette);
    }

    // A language file of the given texts, loaded and answering first.
    void LoadLanguage(const std::map<uint16_t, QByteArray>& texts)
    {
        // Starts from the full base entry set; the given ids then override single texts, so only
        // the listed strings differ from the base language.
        langtest::Entries entries = langtest::languageEntries("Deutsch", "7");
        for (const auto& [id, text] : texts)
            entries[id] = text;
        // The file goes into the fixture's temporary folder, so a second LoadLanguage in the same
        // test overwrites the first file.
        langtest::writeLanguage(langDir.path() + QStringLiteral("/LangDEx32.lng"), entries);
        auto lang = std::make_shared<TLang>(langDir.path(), QStringLiteral("<Zentrovo>"));
        // The test treats a load result of 0 as success and the SetSource call as one that must
        // succeed.
        ASSERT_EQ(lang->LoadDllByName(QStringLiteral("LangDEx32.lng")), 0);
        ASSERT_TRUE(lang->SetSource(4));
        // Installed globally, so the next RefreshTab reads its texts from this language.
        SetLang(lang);
    }

    // These eleven captions carry the language's font-size correction; the language test checks
    // each one.
    static QList<QLabel*> Captions(TScanPage& page)
    {
        return {page.lNumFiles2Scan,   page.lNumGroupsFiles,    page.lNumFilesDupl,    page.lVolumeFilesDupl,
                page.lVolumeRecov,     page.lDurationFiles,     page.lNumFolders2Scan, page.lNumGroupsFolders,
                page.lNumFoldersDupl,  page.lVolumeFoldersDupl, page.lDurationFolders};
    }

    // What a refresh may change, to see that a second one changes nothing.
    static QStringList Looks(TScanPage& page)
    {
        // Flattens texts, fonts, colours and hints into one list so a single comparison covers a
        // whole refresh. The push order must stay fixed, or two equal pages would compare unequal.
        QStringList looks;
        for (QLabel* label : Captions(page))
            looks << label->text() << label->font().toString();
        for (QLabel* label : {page.lHistoTitle1, page.lHistoTitle2, page.lProgress, page.lNumFilesDuplValue})
            looks << label->text() << label->palette().color(QPalette::WindowText).name() << label->toolTip();
        // The side panel's background and the progress brush are the last two entries.
        looks << page.pLeft->palette().color(QPalette::Window).name() << page.sProgress->BrushColor().name();
        return looks;
    }

    // Removed with the fixture, so language files never outlive the test.
    QTemporaryDir langDir;
    std::unique_ptr<TScan> scan;
};

// Runs two themes in turn. Each time the page must copy the left-panel colour and derive its title
// colours from the reference controls, and take the progress brush from ColorExifFixedBack. What
// the user and the scan set beforehand must survive the refresh.
TEST_F(ScanViewRefreshTest, ThemeChangesTheLooksWhileTheValuesStay)
{
    TScanPage& page = Page();
    // These values are set before the loop so each refresh can be checked for not resetting them.
    page.sbFilterFiles->setChecked(false);
    page.lProgress->setText(QStringLiteral("37%"));
    page.SetFilesValueMode(1);
    // Each row is one theme: the left-panel colour, the title reference colour and the exif
    // background as a TColor.
    const struct {
        QColor left;
        QColor title;
        TColor exifBack;
    } themes[] = {{Qt::red, QColor(40, 90, 160), 0x00FF00}, {Qt::blue, QColor(160, 40, 40), 0x0000FF}};
    for (const auto& theme : themes) {
        SetRefColour("pLeftRef", QPalette::Window, theme.left);
        SetRefColour("lHistoTitleRef", QPalette::WindowText, theme.title);
        ThemeValues().ColorExifFixedBack = theme.exifBack;
        page.RefreshStatisticsPanel();
        EXPECT_EQ(page.pLeft->palette().color(QPalette::Window), theme.left);
        EXPECT_EQ(page.sProgress->BrushColor(), ToQColor(theme.exifBack));
        // The first title is the reference colour after one AdjustColorHsl step of (-0.05, -0.1,
        // 0.02). The second title applies the same step again to that result, so the two titles
        // stay one step apart.
        const TColor once = AdjustColorHsl(FromQColor(theme.title), -0.05f, -0.1f, 0.02f);
        EXPECT_EQ(page.lHistoTitle1->palette().color(QPalette::WindowText), ToQColor(once));
        EXPECT_EQ(page.lHistoTitle2->palette().color(QPalette::WindowText),
                  ToQColor(AdjustColorHsl(once, -0.05f, -0.1f, 0.02f)));
        // What the user and the scan set stays.
        EXPECT_FALSE(page.sbFilterFiles->isChecked());
        // The refresh must neither reset the button nor hide it.
        EXPECT_FALSE(page.sbFilterFiles->isHidden());
        EXPECT_EQ(page.lProgress->text(), QStringLiteral("37%"));
        EXPECT_EQ(page.FilesValueMode(), 1);
    }
    // The searching animation takes the theme's interval; its timer is the
    // grid's to start.
    EXPECT_EQ(GridOf(*scan).Calls.last(),
              QStringLiteral("SetSearchingTimerInterval %1").arg(ThemeValues().AnimSearchingTimer));
}

// Loads a language after the page exists. RefreshTab must replace texts, tab hints and caption
// fonts while keeping the values the scan wrote into the labels.
TEST_F(ScanViewRefreshTest, LanguageChangesTheTextsWhileTheValuesStay)
{
    TScanPage& page = Page();
    page.SetFilesValueMode(1);
    page.lProgress->setText(QStringLiteral("37%"));
    page.lNumGroupsFilesValue->setText(QStringLiteral("0"));
    // The uncorrected caption size is read from the reference label. The checks below expect
    // designSize + 2 with correction "2", and designSize with a correction that is not a number.
    const int32_t designSize = Ref<QLabel>("lNumGroupsFilesRef")->font().pointSize();
    // The English texts before any language is loaded.
    EXPECT_EQ(page.lHistoTitle1->text(), QStringLiteral("Analyzed file types"));
    EXPECT_EQ(page.miPanelSize->text(), QStringLiteral("Reduce the panel"));
    // The statistics tabs are pictures; their hints name the sheets.
    const auto tabHint = [&page](QWidget* sheet) { return page.pcStats->tabToolTip(page.pcStats->indexOf(sheet)); };
    EXPECT_EQ(tabHint(page.tsStatsFiles), QStringLiteral("Duplicates"));
    EXPECT_EQ(tabHint(page.tsStatsHisto1), QStringLiteral("Analyzed file types"));
    EXPECT_EQ(tabHint(page.tsStatsHisto2), QStringLiteral("Duplicate types"));

    // Entry 18000 is the caption size correction. The other entries cover both histogram titles, a
    // duplicate caption, the panel-size menu item and the exif grid's two menu items, as the
    // expectations below show.
    LoadLanguage({{11308, "Analysierte Dateitypen"}, {11310, "Duplikattypen"}, {11164, "Dateien"},
                  {11350, "Panel verkleinern"}, {18000, "2"}, {15970, "Kopieren"}, {15971, "Auf der Karte zeigen"}});
    // The main window gives its reference controls the new texts.
    Ref<QLabel>("lNumFiles2ScanRef")->setText(QStringLiteral("Zu analysierende Dateien"));
    page.RefreshTab(0);
    EXPECT_EQ(page.lHistoTitle1->text(), QStringLiteral("Analysierte Dateitypen"));
    EXPECT_EQ(page.lHistoTitle2->text(), QStringLiteral("Duplikattypen"));
    EXPECT_EQ(tabHint(page.tsStatsHisto1), QStringLiteral("Analysierte Dateitypen"));
    EXPECT_EQ(tabHint(page.tsStatsHisto2), QStringLiteral("Duplikattypen"));
    // This caption copies the reference label's text instead of reading the language file.
    EXPECT_EQ(page.lNumFiles2Scan->text(), QStringLiteral("Zu analysierende Dateien"));
    EXPECT_EQ(page.lNumFilesDupl->text(), QStringLiteral("Dateien"));
    EXPECT_EQ(page.miPanelSize->text(), QStringLiteral("Panel verkleinern"));
    EXPECT_EQ(page.sgExif->CopyItem()->text(), QStringLiteral("Kopieren"));
    EXPECT_EQ(page.sgExif->MapItem()->text(), QStringLiteral("Auf der Karte zeigen"));
    // Every caption is exactly the correction larger than the design size.
    for (QLabel* caption : Captions(page))
        EXPECT_EQ(caption->font().pointSize(), designSize + 2) << caption->objectName().toStdString();
    // The values survive the text refresh.
    EXPECT_EQ(page.lProgress->text(), QStringLiteral("37%"));
    EXPECT_EQ(page.lNumGroupsFilesValue->text(), QStringLiteral("0"));

    // A second refresh changes nothing: the size correction is not added twice.
    const QStringList looks = Looks(page);
    // If the correction were added to the current font rather than to the design size, this second
    // refresh would give designSize + 4 and Looks would differ.
    page.RefreshTab(0);
    EXPECT_EQ(Looks(page), looks);

    // A correction that is no number adds nothing.
    LoadLanguage({{18000, "x"}});
    // With "x" as the correction, the captions fall back to designSize, so the earlier +2 is
    // undone rather than kept.
    page.RefreshTab(0);
    for (QLabel* caption : Captions(page))
        EXPECT_EQ(caption->font().pointSize(), designSize) << caption->objectName().toStdString();
}

// The criteria description is kept twice: with \n line ends for the hint window, and with \r\n in
// the icon's Hint property.
TEST_F(ScanViewRefreshTest, TheCriteriaIconDescribesTheScanInTheCurrentLanguage)
{
    TScanPage& page = Page();
    // The hint window takes the description with the line ends of widgets.
    EXPECT_EQ(page.HintSourceText(), QStringLiteral("\u25BC  Search for identical files  \u25BC\n"
                                                    "         \u2611 Same content\n\n"
                                                    "   \u25B0 Folders analyzed  "));
    // The source text has three \n breaks, one after the heading and two after "Same content". The
    // property must carry the same three breaks as \r\n.
    EXPECT_EQ(page.imNumFiles2Scan->property("Hint").toString().count(QStringLiteral("\r\n")), 3);

    // After the refresh, only the folder line's text changes; its two trailing spaces stay.
    LoadLanguage({{11303, "Analysierte Ordner"}});
    page.RefreshTab(0);
    EXPECT_TRUE(page.HintSourceText().endsWith(QStringLiteral("Analysierte Ordner  ")));
}

// pcStats must keep its own 200x260 geometry, both when the page is built and after
// RefreshStatisticsPanel, and overlap none of the side panel's progress, stop, pause, filter and
// zoom controls.
TEST_F(ScanViewRefreshTest, StatisticsSheetsKeepClearOfTheSidePanelsControls)
{
    // The hidden reference control is never laid out: any size at all.
    Ref("pcStatsRef")->resize(400, 700);
    TScanPage& page = Page();
    // Pass 0 checks the layout at creation; pass 1 checks it after a statistics refresh.
    for (int refresh = 0; refresh < 2; ++refresh) {
        if (refresh == 1)
            page.RefreshStatisticsPanel();
        EXPECT_EQ(page.pcStats->geometry(), QRect(0, 0, 200, 260));
        for (QWidget* control : {static_cast<QWidget*>(page.pProgress), static_cast<QWidget*>(page.sbStop),
                                 static_cast<QWidget*>(page.sbPauseContinue),
                                 static_cast<QWidget*>(page.sbFilterFiles), static_cast<QWidget*>(page.tbCellsSize)})
            EXPECT_FALSE(page.pcStats->geometry().intersects(control->geometry()))
                << control->objectName().toStdString() << " refresh " << refresh;
    }
}

// Without content comparison, the captions and hints are plain. With it, value mode 0 names
// duplicates and mode 1 gives the plain caption. The files hint keeps naming duplicates in every
// content case, while the volume hint follows the volume mode. In row four, for example, modes 1
// and 0 give "Files" but "Duplicated Volume".
TEST_F(ScanViewRefreshTest, DuplicateCaptionsAndHintsFollowTheComparisonAndTheValueModes)
{
    const struct {
        bool content;
        int32_t filesMode, volumeMode;
        const char *files, *filesHint, *volume, *volumeHint;
    } cases[] = {
        {false, 0, 0, "Files", "Number of files", "Volume", "Volume of data"},
        {true, 0, 0, "Duplicated files", "Number of duplicate files", "Duplicated Volume",
         "Volume of data\r\ncorresponding to the duplicate files"},
        {true, 1, 1, "Files", "Number of duplicate files", "Volume", "Volume of data"},
        {true, 1, 0, "Files", "Number of duplicate files", "Duplicated Volume",
         "Volume of data\r\ncorresponding to the duplicate files"},
    };
    for (const auto& c : cases) {
        // A new page per case, because the comparison is set when the scan is made.
        TScanPage& page = Page(c.content);
        page.SetFilesValueMode(c.filesMode);
        page.SetVolumeValueMode(c.volumeMode);
        // The captions are checked after a refresh, which reads the two modes just set.
        page.RefreshStatisticsPanel();
        EXPECT_EQ(page.lNumFilesDupl->text(), QLatin1String(c.files));
        EXPECT_EQ(page.lNumFilesDuplValue->toolTip(), QLatin1String(c.filesHint));
        EXPECT_EQ(page.lVolumeFilesDupl->text(), QLatin1String(c.volume));
        EXPECT_EQ(page.lVolumeFilesDuplValue->toolTip(), QLatin1String(c.volumeHint));
    }
}

// Clearing first drops the grid calls made while the tab was built. RefreshTab must then call the
// grid exactly in this order, ending with the theme's animation interval.
TEST_F(ScanViewRefreshTest, TextRefreshRunsItsStepsInOrder)
{
    TScanPage& page = Page();
    GridOf(*scan).Calls.clear();
    page.RefreshTab(0);
    EXPECT_EQ(GridOf(*scan).Calls,
              QStringList({"ShowItemProperties", "UpdateMenuCaptions", "ApplyThemeColor",
                           QStringLiteral("SetSearchingTimerInterval %1").arg(ThemeValues().AnimSearchingTimer)}));
    // The page's menus are drawn by the program unless the theme has a
    // visual style of its own.
    for (const QMenu* menu : page.PagePopupMenus)
        EXPECT_TRUE(menu->property("OwnerDraw").toBool()) << menu->objectName().toStdString();
    // The panel-size menu item is checked on its own as well.
    EXPECT_TRUE(page.miPanelSize->property("OwnerDraw").toBool());
}

// Each zoom value change must log one line naming the new level and move focus to dgScan. A
// zoom-in at value 4 must leave both the value and the log unchanged.
TEST_F(ScanViewRefreshTest, EachZoomChangeIsLoggedAndFocusesTheGrid)
{
    TScanPage& page = Page();
    // Both the window and the page are shown so that the grid can take focus.
    window->show();
    page.Show();
    // Counts are taken relative to before, since building and showing the page may already log.
    const qsizetype before = logCapture.count(QStringLiteral("Zoom level has changed"));
    page.tbCellsSize->setValue(3);
    page.tbCellsSize->setValue(4);
    EXPECT_EQ(logCapture.count(QStringLiteral("Zoom level has changed")), before + 2);
    EXPECT_EQ(logCapture.count(QStringLiteral("New level:3")), 1);
    EXPECT_EQ(logCapture.count(QStringLiteral("New level:4")), 1);
    EXPECT_EQ(page.dgScan->window()->focusWidget(), page.dgScan);
    // Num + at the largest cells changes nothing and logs nothing.
    scan->ChangeZoom(1);
    EXPECT_EQ(page.tbCellsSize->value(), 4);
    EXPECT_EQ(logCapture.count(QStringLiteral("Zoom level has changed")), before + 2);
}

} // namespace
