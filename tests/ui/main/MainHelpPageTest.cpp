#include "settings/Lang.h"
#include "settings/LangTestSupport.h"
#include "ui/look/ThemesParsers.h"
#include "ui/look/Tip.h"
#include "ui/look/TipLinks.h"
#include "ui/main/MainWindowFixture.h"
#include "ui/main/lifecycle/MainProgramPlaces.h"
#include "ui/main/look/MainHelpPage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <cmath>

namespace {

TEST(HelpVideoRows, RowsAreLaidOutInDesignUnitsAndScaledOnce)
{
    const QSize picture(27, 27);
    for (double scale : {1.0, 1.25, 1.5, 2.0}) {
        const QRect label(int(16 * scale), int(144 * scale), int(100 * scale), int(17 * scale));
        const int32_t below = label.top() + label.height();
        for (int32_t row = 0; row < 3; ++row) {
            const THelpRowPlace place = HelpVideoRowPlace(label, picture, scale, row);
            const auto near = [](double actual, double expected) { return std::abs(actual - expected) <= 1.5; };
            EXPECT_PRED2(near, place.Label.y(), below + 20 + 38 * row * scale) << scale << " " << row;
            EXPECT_PRED2(near, place.Image.top(), place.Label.y() - 3 * scale) << scale << " " << row;
            EXPECT_PRED2(near, place.Image.left(), label.left() + 10) << scale;
            EXPECT_PRED2(near, place.Image.width(), 27 * scale) << scale;
            EXPECT_PRED2(near, place.Image.height(), 27 * scale) << scale;
            EXPECT_PRED2(near, place.Label.x(), place.Image.left() + place.Image.width() + 10 * scale) << scale;
        }
    }
}

TEST(HelpLinks, ALinkCaptionEscapesItsTitleAndAddress)
{
    EXPECT_EQ(LinkCaption(QStringLiteral("https://a.invalid/?q=1&r=\"x\"><script>"), QStringLiteral("<b>Tom & Jerry</b>")),
              QStringLiteral("<a href=\"https://a.invalid/?q=1&amp;r=&quot;x&quot;&gt;&lt;script&gt;\">"
                             "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;</a>"));
}

// The real window shown off screen on its help page's neighbour; the web
// site's pages are on a host that never resolves, and links are recorded,
// never opened.
class HelpPageTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MainProgramPlaces().HelpPageUrl = [](bool tag) {
            return QStringLiteral("https://www.zentrovo.invalid/help.html") + (tag ? QStringLiteral("?ot=ztv") : QString());
        };
        MainProgramPlaces().HowToPageUrl = [](bool tag) {
            return QStringLiteral("https://www.zentrovo.invalid/howto.html") + (tag ? QStringLiteral("?ot=ztv") : QString());
        };
        // Another site than the default build's, so that a fixed address shows.
        MainProgramPlaces().VideoPageUrl = [](const QString& address) {
            return address.contains(QStringLiteral("://")) ? address : QStringLiteral("https://site.test") + address;
        };
        savedOpener = TipLinkOpener();
        TipLinkOpener() = [this](const QUrl& url) { opened << url.toString(); };
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        TipLinkOpener() = savedOpener;
        MainProgramPlaces().HelpPageUrl = {};
        MainProgramPlaces().HowToPageUrl = {};
        MainProgramPlaces().VideoPageUrl = {};
        SetLang(nullptr);
    }
    void useLanguage(std::shared_ptr<TLang> lang)
    {
        SetLang(std::move(lang));
        form = std::make_unique<TfMain>(TMainStartOptions{});
        form->resize(1100, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        surface = find<QScrollArea>("sbHelp")->widget();
    }
    std::shared_ptr<TLang> english()
    {
        auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        return lang;
    }
    void showPage(const char* page)
    {
        find<QTabWidget>("pcMain")->setCurrentWidget(find<QWidget>(page));
        QCoreApplication::processEvents();
    }
    // The video rows placed: their links, top to bottom.
    QList<QLabel*> placedRows() const
    {
        QList<QLabel*> rows;
        if (form->HelpLinkItems)
            for (const THelpLinkItem& item : *form->HelpLinkItems)
                if (item.Label->isVisible())
                    rows << item.Label;
        return rows;
    }

    std::function<void(const QUrl&)> savedOpener;
    QStringList opened;
    QWidget* surface = nullptr;
};

TEST_F(HelpPageTest, EachShowMakesFivePairsAndEachHideFreesThem)
{
    useLanguage(english());
    showPage("tsAbout");
    qsizetype objectsAfterHide = -1;
    const qsizetype labelsBefore = surface->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size();
    for (int32_t round = 0; round < 3; ++round) {
        showPage("tsHelp");
        ASSERT_TRUE(form->HelpLinkItems) << round;
        EXPECT_EQ(form->HelpLinkItems->size(), size_t(kHelpVideoRows));
        EXPECT_EQ(surface->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(),
                  labelsBefore + 2 * kHelpVideoRows);
        const QList<QLabel*> rows = placedRows();
        ASSERT_EQ(rows.size(), 3);
        const QLabel* video = find<QLabel>("lHelpVideo");
        EXPECT_EQ(video->text(), QStringLiteral("Video tutorials:"));
        EXPECT_NEAR(rows[0]->y(), video->y() + video->height() + 20, 1);
        for (int i = 1; i < rows.size(); ++i)
            EXPECT_NEAR(rows[i]->y() - rows[i - 1]->y(), 38 * ScreenScale(), 1);
        EXPECT_TRUE(rows[0]->text().contains(QStringLiteral(">Discover ZTV in 40 seconds</a>")));
        EXPECT_TRUE(find<QLabel>("llBestPractices")->isVisible());
        EXPECT_EQ(find<QLabel>("lHelpOnline")->text(), QStringLiteral("Online help:"));
        showPage("tsAbout");
        EXPECT_FALSE(form->HelpLinkItems);
        EXPECT_EQ(surface->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), labelsBefore);
        // The labels' own text objects go with them.
        const qsizetype objects = surface->findChildren<QObject*>().size();
        if (round == 0)
            objectsAfterHide = objects;
        EXPECT_EQ(objects, objectsAfterHide) << round;
    }
}

TEST_F(HelpPageTest, OnlyRowsWithTitleAndLinkArePlacedAndBestPracticesNeedsItsPage)
{
    langtest::Entries language = langtest::languageEntries("Sparse", "9");
    for (const auto& [id, text] : std::initializer_list<std::pair<uint16_t, QByteArray>>{
             {213, ":"},
             {17000, "Videos:"},
             {17001, "First"},
             {17002, "https://www.zentrovo.invalid/v/1"},
             {17003, "No link"},
             {17006, "https://www.zentrovo.invalid/v/no-title"},
             {17007, "Fourth"},
             {17008, "https://www.zentrovo.invalid/v/4"},
             {17080, "Online"},
             {17090, "Guide"},
             {17092, "Practices"}})
        language.emplace(id, text);
    langtest::writeLanguage(home.path() + QStringLiteral("/lang/LangSPx32.lng"), language);
    auto lang = std::make_shared<TLang>(home.path() + QStringLiteral("/lang"), QStringLiteral("<Zentrovo>"));
    ASSERT_GE(lang->LoadDllByName(QStringLiteral("LangSPx32.lng")), 0);
    ASSERT_TRUE(lang->SetSource(2));
    useLanguage(lang);
    showPage("tsHelp");
    ASSERT_TRUE(form->HelpLinkItems);
    EXPECT_EQ(form->HelpLinkItems->size(), size_t(kHelpVideoRows));
    const QList<QLabel*> rows = placedRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0]->text().contains(QStringLiteral(">First</a>")));
    EXPECT_TRUE(rows[1]->text().contains(QStringLiteral(">Fourth</a>")));
    EXPECT_NEAR(rows[1]->y() - rows[0]->y(), 38 * ScreenScale(), 1);
    EXPECT_FALSE(find<QLabel>("llBestPractices")->isVisible());
    EXPECT_FALSE(find<QLabel>("imHelpBestPractices")->isVisible());
    EXPECT_EQ(find<QLabel>("lHelpVideo")->y(), find<QLabel>("imHelpOnline")->y() + 60);
    showPage("tsAbout");
    EXPECT_FALSE(form->HelpLinkItems);
}

TEST_F(HelpPageTest, LinksOpenOnlyWebAndMailAddresses)
{
    useLanguage(english());
    showPage("tsHelp");
    auto* guide = find<QLabel>("llHelpUserGuide");
    EXPECT_TRUE(guide->text().contains(QStringLiteral("href=\"https://www.zentrovo.invalid/help.html?ot=ztv\"")));
    emit guide->linkActivated(QStringLiteral("ignored"));
    emit find<QLabel>("llBestPractices")->linkActivated(QString());
    const QList<QLabel*> rows = placedRows();
    ASSERT_FALSE(rows.isEmpty());
    emit rows[0]->linkActivated(QString());
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://www.zentrovo.invalid/help.html?ot=ztv"),
                                   QStringLiteral("https://www.zentrovo.invalid/howto.html?ot=ztv"),
                                   QStringLiteral("https://site.test/videos/discover-ztv-in-40-seconds")}));

    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://www.zentrovo.invalid/a", true}, {"http://www.zentrovo.invalid/b", true},
        {"mailto:help@zentrovo.invalid", true},   {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},           {"smb://server/share", false},
        {"/usr/bin/xterm", false},                {"", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        guide->setProperty(kLinkAddressProperty, QString::fromUtf8(c.address));
        form->llHelpUserGuideLinkClick(guide);
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.address;
    }
}

TEST_F(HelpPageTest, TheThreeQuestionButtonsShowOneBoxAndEveryBoxHasItsText)
{
    useLanguage(english());
    QStringList boxes;
    SetTipExecHook([&](TfTip& tip) { boxes << tip.Text()->toPlainText(); });
    for (const char* button : {"bCritPropertiesHelp", "bFiltHelp", "bCritFileXHelp"})
        find<QAbstractButton>(button)->click();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_TRUE(boxes[0].trimmed().startsWith(QStringLiteral("Do not confuse criteria with filters:")))
        << boxes[0].toStdString();
    EXPECT_EQ(boxes[1], boxes[0]);
    EXPECT_EQ(boxes[2], boxes[0]);

    const struct {
        const char* button;
        const char* starts;
        const char* title;
    } others[] = {
        {"bDependencies", "Zentrovo is made by The Zentrovo developers.", "Dependencies"},
        {"bCloudHelp", "This tab allows you to configure the main cloud services.", "Tips"},
        {"bCloudCheckVolumeName", "Check drive name:", "Tips"},
    };
    QStringList titles;
    SetTipExecHook([&](TfTip& tip) {
        boxes << tip.Text()->toPlainText();
        titles << tip.windowTitle();
    });
    for (const auto& other : others) {
        boxes.clear();
        titles.clear();
        find<QAbstractButton>(other.button)->click();
        ASSERT_EQ(boxes.size(), 1) << other.button;
        EXPECT_TRUE(boxes[0].trimmed().startsWith(QLatin1String(other.starts))) << boxes[0].toStdString();
        EXPECT_EQ(titles, QStringList{QLatin1String(other.title)}) << other.button;
    }
    // Every link of the libraries follows its label after a blank.
    boxes.clear();
    find<QAbstractButton>("bDependencies")->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Source code: http")));
    EXPECT_FALSE(boxes[0].contains(QStringLiteral(":http")));
    SetTipExecHook({});
}

} // namespace
