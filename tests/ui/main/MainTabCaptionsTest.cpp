/*
 * Tests how the configuration tab captions are built. A tab's caption is a lead run of blanks, the
 * page's text, a count part and a trailing run of spaces. The counts of lead and trailing
 * characters are the theme's paddings added to the language's. The fixture loads a written
 * language file, sets the theme paddings, shows the window in mode 0 with every criteria and
 * filter box cleared, and restores the theme and language in TearDown. check ticks boxes and
 * refreshes the panels, since the captions are rebuilt only by RefreshScanConfigPanels.
 */
#include "settings/Lang.h"
#include "settings/LangTestSupport.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"
#include "ui/main/MainWindowFixture.h"
#include "ui/main/config/MainTabCaptions.h"
#include "ui/main/form/Main2ControlLists.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

TEST(TabCaptionParts, CountAndPaddingsMakeTheCaption)
{
    // 25 still gives ⑳, so counts above 20 show as 20. The second argument 4095 gives no count
    // part.
    EXPECT_EQ(TabCountPart(3, 4096), QStringLiteral(" ③"));
    EXPECT_EQ(TabCountPart(0, 4096), QStringLiteral(" ⓪"));
    EXPECT_EQ(TabCountPart(25, 4096), QStringLiteral(" ⑳"));
    EXPECT_EQ(TabCountPart(3, 4095), QString());
    // Two U+2005 lead characters, the text, the count part and one trailing plain space. A
    // negative lead or trailing count adds nothing.
    EXPECT_EQ(TabCaption(QChar(0x2005), 2, QStringLiteral("Image"), QStringLiteral(" ②"), 1),
              QStringLiteral("\u2005\u2005Image ② "));
    EXPECT_EQ(TabCaption(QLatin1Char(' '), -3, QStringLiteral("Modes"), QString(), -1), QStringLiteral("Modes"));
    // A script font leads with a plain space, and other fonts lead with the four-per-em space
    // U+2005.
    EXPECT_EQ(CriteriaTabLeadChar(QStringLiteral("Segoe Print")), QLatin1Char(' '));
    EXPECT_EQ(CriteriaTabLeadChar(QStringLiteral("Tahoma")), QChar(0x2005));
}

const char* const kSubPages[] = {"tsCritProperties", "tsCritFileX", "tsCritImage", "tsCritVideo", "tsCritAudio",
                                 "tsFiltProperties", "tsFiltImage", "tsFiltVideo", "tsFiltAudio"};

// The real window in mode 0 with nothing checked on any criteria or filter
// page, the theme's paddings (2, 1) and (1, 2), and a language that adds
// (1, 2) and (1, 0).
class TabCaptionsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        langtest::Entries language = langtest::languageEntries("Padded", "9");
        language.emplace(252, "1");
        language.emplace(253, "2");
        language.emplace(254, "1");
        language.emplace(255, "0");
        langtest::writeLanguage(home.path() + QStringLiteral("/lang/LangPADx32.lng"), language);
        auto lang = std::make_shared<TLang>(home.path() + QStringLiteral("/lang"), QStringLiteral("<Zentrovo>"));
        // The language written above is loaded by name, and then SetLang makes it current.
        ASSERT_GE(lang->LoadDllByName(QStringLiteral("LangPADx32.lng")), 0);
        ASSERT_TRUE(lang->SetSource(4));
        SetLang(lang);
        savedConfig = ThemeValues().TabConfigTrims;
        savedCriteria = ThemeValues().TabCriteriaTrims;
        ThemeValues().TabConfigTrims = {2, 1};
        ThemeValues().TabCriteriaTrims = {1, 2};
        // Every message dialog answers OK at once, so none blocks the test.
        SetMsgDlgExecHook([](TfMsgDlg&) { return int32_t(mrOk); });
        form = std::make_unique<TfMain>(TMainStartOptions{});
        form->resize(1100, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->SetScanMode(0);
        for (const char* page : kSubPages)
            form->CtrlLists->SetAllOnPage(find<QWidget>(page), false);
        form->RefreshScanConfigPanels();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SetMsgDlgExecHook(nullptr);
        ThemeValues().TabConfigTrims = savedConfig;
        ThemeValues().TabCriteriaTrims = savedCriteria;
        SetLang(nullptr);
    }
    QString tabText(const char* pages, const char* page) const
    {
        auto* tabs = find<QTabWidget>(pages);
        return tabs->tabText(tabs->indexOf(find<QWidget>(page)));
    }
    // Unchecked boxes are not cleared here, so checks add up across calls within a test.
    void check(std::initializer_list<const char*> boxes)
    {
        for (const char* box : boxes)
            find<QAbstractButton>(box)->setChecked(true);
        form->RefreshScanConfigPanels();
    }

    TThemePair savedConfig;
    TThemePair savedCriteria;
};

TEST_F(TabCaptionsTest, ConfigurationTabsShowTheirCountOrKeepItsRoomInBlanks)
{
    check({"cbCritFileName", "cbCritFileSize", "cbCritFileExt"});
    ASSERT_EQ(form->CtrlLists->CountCheckedCriteria(), 3);
    // The configuration tabs get three spaces on each side, since the theme's (2, 1) and the
    // language's (1, 2) add up to 3 on each side.
    EXPECT_EQ(tabText("pcConfig", "tsCriteria"), QStringLiteral("   Criteria ③   "));

    // At 0, and always on the modes' tab, blanks as wide as " ⓪" stand in for
    // the count, so the caption keeps its width.
    const QFontMetrics metrics(find<QWidget>("pcConfig")->font());
    const int32_t countWidth = metrics.horizontalAdvance(QStringLiteral(" ⓪"));
    // The narrowest blank is searched among the candidates of nonzero width. It starts from
    // countWidth, so it is never wider than the count part.
    int32_t narrowest = countWidth;
    for (char16_t blank : {u' ', u'\u2000', u'\u2001', u'\u2002', u'\u2004', u'\u2005', u'\u2006', u'\u2007', u'\u200A'})
        if (const int32_t width = metrics.horizontalAdvance(QChar(blank)); width > 0)
            narrowest = std::min(narrowest, width);
    const struct {
        const char* page;
        QString text;
    } blanks[] = {{"tsFilters", QStringLiteral("Filters")}, {"tsMode", QStringLiteral("Modes")}};
    for (const auto& b : blanks) {
        const QString caption = tabText("pcConfig", b.page);
        ASSERT_TRUE(caption.startsWith(QStringLiteral("   ") + b.text)) << caption.toStdString();
        ASSERT_TRUE(caption.endsWith(QStringLiteral("   "))) << caption.toStdString();
        // The 3-character lead, the text and the 3-character trail are stripped, leaving the
        // blanks that stand in for the count.
        const QString blank = caption.mid(3 + b.text.size(), caption.size() - 6 - b.text.size());
        ASSERT_FALSE(blank.isEmpty()) << b.page;
        // Measured as the caption's room is: character by character.
        int32_t blankWidth = 0;
        for (QChar c : blank) {
            EXPECT_TRUE(c.isSpace()) << b.page << " " << int(c.unicode());
            blankWidth += metrics.horizontalAdvance(c);
        }
        EXPECT_LE(blankWidth, countWidth) << b.page;
        // The blanks fit within " ⓪", but adding one more of the narrowest would overflow it. The
        // run is therefore as wide as it can be without exceeding the count part.
        EXPECT_GT(blankWidth + narrowest, countWidth) << b.page;
    }
}

TEST_F(TabCaptionsTest, PagesLeadWithFourPerEmSpacesUnlessTheFontIsTheScriptOne)
{
    check({"cbCritFileName", "cbCritFileSize", "cbCritFileExt"});
    // Criteria pages add the theme's (1, 2) and the language's (1, 0), giving two lead and two
    // trailing characters.
    EXPECT_EQ(tabText("pcCriteria", "tsCritProperties"), QStringLiteral("\u2005\u2005Properties ③  "));
    // tsFilenameWildcards is clicked as a box here, and it gives the filters' properties page a
    // count of 1.
    check({"tsFilenameWildcards"});
    EXPECT_EQ(tabText("pcFilters", "tsFiltProperties"), QStringLiteral("\u2005\u2005Properties ①  "));

    QFont script = find<QWidget>("pcCriteria")->font();
    script.setFamily(QStringLiteral("Segoe Print"));
    find<QWidget>("pcCriteria")->setFont(script);
    form->RefreshScanConfigPanels();
    // After the font changes to the script one and the panels refresh, both the criteria and the
    // filters pages lead with plain spaces.
    EXPECT_EQ(tabText("pcCriteria", "tsCritProperties"), QStringLiteral("  Properties ③  "));
    EXPECT_EQ(tabText("pcFilters", "tsFiltProperties"), QStringLiteral("  Properties ①  "));
}

TEST_F(TabCaptionsTest, InMediaModeTheSecondCriteriaTabIsTheImagesPage)
{
    form->SetScanMode(1);
    form->RefreshScanConfigPanels();
    auto* pages = find<QTabWidget>("pcCriteria");
    QStringList shown;
    // Only visible tabs are collected, so the order seen by the user is what is tested.
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i))
            shown << pages->widget(i)->objectName();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("tsCritProperties"));
    EXPECT_EQ(shown[1], QStringLiteral("tsCritImage"));
    EXPECT_TRUE(tabText("pcCriteria", "tsCritImage").contains(QStringLiteral("Image")));
}

} // namespace
