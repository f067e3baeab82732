// The chart sheets of a scan page and their painted charts, offscreen.

#include "ScanTabTestSupport.h"

#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "settings/Lang.h"
#include "settings/LangTestSupport.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/scantab/ScanStatsChart.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolTip>

using namespace scantabtest;

namespace {

const TColor kFirstTheme[6] = {0x0000C0, 0x00C000, 0xC00000, 0x00C0C0, 0xC000C0, 0xC0C000};
const TColor kSecondTheme[6] = {0x202060, 0x206020, 0x602020, 0x206060, 0x602060, 0x606020};

class ScanStatsChartTest : public ScanTabFixture {
protected:
    void SetUp() override
    {
        ScanTabFixture::SetUp();
        SetTheme(kFirstTheme);
    }

    void TearDown() override
    {
        SetLang(nullptr);
        ScanTabFixture::TearDown();
    }

    static void SetTheme(const TColor (&colours)[6])
    {
        TThemeValues& theme = ThemeValues();
        theme.ColorStatsHistoA = colours[0];
        theme.ColorStatsHistoB = colours[1];
        theme.ColorStatsHistoC = colours[2];
        theme.ColorStatsHistoD = colours[3];
        theme.ColorStatsHistoE = colours[4];
        theme.ColorStatsHistoF = colours[5];
    }

    TScanPage& Page(float scale = 1.0f)
    {
        context.Scale = scale;
        scan = MakePagedScan(ByContentCriteria(true));
        CreateTab(*scan, context);
        return PageOf(*scan);
    }

    // One group per entry: `count` files with that extension, `size` bytes each.
    void AddGroups(const std::vector<std::tuple<QString, int32_t, uint64_t>>& groups)
    {
        auto batch = std::make_unique<TGroupsUpdate>();
        batch->Init(0);
        for (const auto& [extension, count, size] : groups) {
            auto group = std::make_unique<TGroupItems>(nullptr, item(extension, size), item(extension, size),
                                                       kGroupFound);
            for (int32_t i = 2; i < count; ++i)
                group->AddItem(item(extension, size));
            batch->AddNewGroup(group.get());
            groupStore.push_back(std::move(group));
        }
        scan->AddResultGroups(std::move(batch));
    }

    TScanItem* item(const QString& extension, uint64_t size)
    {
        itemStore.push_back(Make(QStringLiteral("/d"), QStringLiteral("f%1.").arg(itemStore.size()) + extension, size));
        return itemStore.back().get();
    }

    void SetRefFontColour(const char* name, const QColor& colour)
    {
        auto* ref = refsRoot->findChild<QWidget*>(QLatin1String(name));
        QPalette palette = ref->palette();
        palette.setColor(QPalette::WindowText, colour);
        ref->setPalette(palette);
    }

    static QImage Painted(TScanStatsChart& chart)
    {
        QImage image(chart.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        chart.render(&image);
        return image;
    }

    static int32_t PixelsOf(const QImage& image, const QRect& rect, const QColor& colour)
    {
        int32_t count = 0;
        for (int32_t y = rect.top(); y <= rect.bottom(); ++y)
            for (int32_t x = rect.left(); x <= rect.right(); ++x)
                count += image.rect().contains(x, y) && image.pixelColor(x, y) == colour ? 1 : 0;
        return count;
    }

    static int32_t InkOf(const QImage& image, const QRect& rect)
    {
        int32_t count = 0;
        for (int32_t y = rect.top(); y <= rect.bottom(); ++y)
            for (int32_t x = rect.left(); x <= rect.right(); ++x)
                count += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
        return count;
    }

    void LoadLanguage(const std::map<uint16_t, QByteArray>& texts)
    {
        langtest::Entries entries = langtest::languageEntries("Deutsch", "7");
        for (const auto& [id, text] : texts)
            entries[id] = text;
        langtest::writeLanguage(langDir.path() + QStringLiteral("/LangDEx32.lng"), entries);
        auto lang = std::make_shared<TLang>(langDir.path(), QStringLiteral("<Zentrovo>"));
        ASSERT_EQ(lang->LoadDllByName(QStringLiteral("LangDEx32.lng")), 0);
        ASSERT_TRUE(lang->SetSource(4));
        SetLang(lang);
    }

    QTemporaryDir langDir;
    std::unique_ptr<TScan> scan;
    std::vector<std::unique_ptr<TScanItem>> itemStore;
    std::vector<std::unique_ptr<TGroupItems>> groupStore;
};

TEST_F(ScanStatsChartTest, BarsStandOnOneBaseLineInTheirColoursAtEveryScale)
{
    for (const float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        TScanPage& page = Page(scale);
        AddGroups({{QStringLiteral("jpg"), 4, 10}, {QStringLiteral("png"), 2, 10}, {QStringLiteral("txt"), 3, 10}});
        page.pcStats->setCurrentWidget(page.tsStatsHisto2);
        TScanStatsChart* chart = page.StatsChart2;
        ASSERT_NE(chart, nullptr);
        // By volume: .JPG 40 bytes, .TXT 30, .PNG 20.
        ASSERT_EQ(chart->Model().Rows().size(), 3u);
        const QImage image = Painted(*chart);
        const int32_t base = chart->Model().Rows()[0]->Bar.bottom();
        for (size_t i = 0; i < 3; ++i) {
            const TStatsChartRow& row = *chart->Model().Rows()[i];
            const QColor colour = ToQColor(kFirstTheme[i]);
            const int32_t x = row.Bar.center().x();
            EXPECT_EQ(row.Bar.bottom(), base);
            EXPECT_EQ(PixelsOf(image, QRect(x, row.Bar.top(), 1, row.Bar.height()), colour), row.Bar.height());
            EXPECT_EQ(PixelsOf(image, QRect(x, 0, 1, row.Bar.top()), colour), 0);
            // Both labels show their captions.
            EXPECT_GT(InkOf(image, row.Ext.Rect), 0) << row.Ext.Caption.toStdString();
            EXPECT_GT(InkOf(image, row.Value.Rect), 0) << row.Value.Caption.toStdString();
        }
        EXPECT_EQ(chart->Model().Rows()[0]->Bar.height(), ScaleDesign(168, scale));
        EXPECT_EQ(chart->Model().Rows()[0]->Ext.Caption, QStringLiteral("JPG"));
        EXPECT_EQ(chart->Model().Rows()[0]->Value.Caption, QStringLiteral("40B"));
        scan.reset();
    }
}

TEST_F(ScanStatsChartTest, HoveringAValueLabelShowsItsHint)
{
    TScanPage& page = Page();
    AddGroups({{QStringLiteral("jpg"), 3, 1024}, {QStringLiteral("png"), 2, 1024}});
    page.pcStats->setCurrentWidget(page.tsStatsHisto2);
    TScanStatsChart* chart = page.StatsChart2;
    ASSERT_NE(chart, nullptr);
    const QPoint at = chart->Model().Rows()[0]->Value.Rect.center();
    EXPECT_EQ(chart->HintAt(at), QStringLiteral("\n3.00KB\n(60.00%)\n"));
    QHelpEvent hover(QEvent::ToolTip, at, chart->mapToGlobal(at));
    QCoreApplication::sendEvent(chart, &hover);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("\n3.00KB\n(60.00%)\n"));
    QToolTip::hideText();
}

TEST_F(ScanStatsChartTest, ANewThemeRecoloursTheBarsButNotTheValues)
{
    TScanPage& page = Page();
    SetRefFontColour("lHistoValRef", QColor(200, 0, 0));
    AddGroups({{QStringLiteral("jpg"), 3, 100000}, {QStringLiteral("png"), 2, 100000}});
    page.pcStats->setCurrentWidget(page.tsStatsHisto2);
    TScanStatsChart* chart = page.StatsChart2;
    ASSERT_NE(chart, nullptr);

    SetTheme(kSecondTheme);
    SetRefFontColour("lHistoValRef", QColor(0, 0, 200));
    page.RefreshStatisticsPanel();
    const QImage image = Painted(*chart);
    for (size_t i = 0; i < 2; ++i) {
        const TStatsChartRow& row = *chart->Model().Rows()[i];
        EXPECT_EQ(image.pixelColor(row.Bar.center()), ToQColor(kSecondTheme[i]));
        EXPECT_GT(PixelsOf(image, row.Value.Rect, QColor(200, 0, 0)), 0);
        EXPECT_EQ(PixelsOf(image, row.Value.Rect, QColor(0, 0, 200)), 0);
    }
}

TEST_F(ScanStatsChartTest, ASheetMakesItsChartOnceAndComputesAtEveryShowing)
{
    TScanPage& page = Page();
    // The grid's unique-files command finds no chart to count yet.
    page.UpdateStatistics();
    EXPECT_EQ(page.StatsChart2, nullptr);

    page.pcStats->setCurrentWidget(page.tsStatsHisto2);
    TScanStatsChart* chart = page.StatsChart2;
    ASSERT_NE(chart, nullptr);
    page.pcStats->setCurrentWidget(page.tsStatsFiles);
    page.pcStats->setCurrentWidget(page.tsStatsHisto2);
    EXPECT_EQ(page.StatsChart2, chart);
    EXPECT_EQ(chart->Computations(), 2);
    EXPECT_EQ(page.StatsChart1, nullptr);

    // The scan's progress counts the groups again while the sheet shows.
    scan->RefreshProgress(false);
    EXPECT_EQ(chart->Computations(), 3);
    page.pcStats->setCurrentWidget(page.tsStatsFiles);
    scan->RefreshProgress(false);
    EXPECT_EQ(chart->Computations(), 3);
    page.UpdateStatistics();
    EXPECT_EQ(chart->Computations(), 4);
}

TEST_F(ScanStatsChartTest, ThePopupSwitchesTheModeAndCopiesTheRows)
{
    TScanPage& page = Page();
    AddGroups({{QStringLiteral("jpg"), 3, 1000}});
    page.pcStats->setCurrentWidget(page.tsStatsHisto2);
    emit page.pmStatsHisto2->aboutToShow();
    EXPECT_EQ(page.miStatsHisto2Volume->text(), QStringLiteral("Duplicated Volume"));
    EXPECT_EQ(page.miStatsHisto2Files->text(), QStringLiteral("Number of files"));
    EXPECT_EQ(page.miStatsHisto2Copy->text(), QStringLiteral("Copy to clipboard"));
    EXPECT_TRUE(page.miStatsHisto2Volume->isChecked());

    page.miStatsHisto2Files->trigger();
    emit page.pmStatsHisto2->aboutToShow();
    EXPECT_TRUE(page.miStatsHisto2Files->isChecked());
    EXPECT_FALSE(page.miStatsHisto2Volume->isChecked());
    EXPECT_EQ(page.StatsChart2->Model().Rows()[0]->Value.Caption, QStringLiteral("3"));

    page.miStatsHisto2Copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(".JPG\t3"));

    // An empty chart empties the clipboard.
    page.pcStats->setCurrentWidget(page.tsStatsHisto1);
    page.miStatsHisto1Copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());

    // Another language shows at the next opening.
    emit page.pmStatsHisto1->aboutToShow();
    LoadLanguage({{13520, "Anzahl der Dateien"}});
    EXPECT_EQ(page.miStatsHisto1Files->text(), QStringLiteral("Number of files"));
    emit page.pmStatsHisto1->aboutToShow();
    EXPECT_EQ(page.miStatsHisto1Files->text(), QStringLiteral("Anzahl der Dateien"));
}

} // namespace
