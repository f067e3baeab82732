// The figures and plan of a statistics chart, without a window.

#include "ScanTabTestSupport.h"

#include "settings/Lang.h"
#include "ui/scantab/ScanStatsChartModel.h"

#include <QTemporaryDir>

#include <functional>

using namespace scantabtest;

namespace {

// Six bar colours, then two caption colours. The second, 0x222222, is the value captions' colour,
// which ApplyTheme leaves alone.
constexpr TStatsChartLook kLook{{0xA, 0xB, 0xC, 0xD, 0xE, 0xF}, 0x111111, 0x222222};

class ScanStatsChartModelTest : public scanitemtest::ScanItemFixture {
public:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        // The byte sign of the value captions is the program's English one.
        auto lang = std::make_shared<TLang>(langHome.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(lang);
    }
    void TearDown() override
    {
        // The language is unset so later tests do not run with this one.
        SetLang(nullptr);
        ScanItemFixture::TearDown();
    }

    // `count` files named like `name`, each of `size` bytes; one item stands
    // for all of them, the chart counts each entry of its list.
    void Files(const QString& name, uint64_t size, int32_t count = 1)
    {
        store.push_back(Make(QStringLiteral("/d"), name, size));
        // The same pointer is inserted count times, so one stored item stands for count entries.
        // items holds raw pointers owned by store.
        items.insert(items.end(), size_t(count), store.back().get());
    }

    QTemporaryDir langHome;
    std::vector<std::unique_ptr<TScanItem>> store;
    std::vector<TScanItem*> items;
};

// Lists the extension captions in row order, the summary's included.
QStringList extCaptions(const TStatsChartModel& model)
{
    QStringList captions;
    for (const auto& row : model.Rows())
        captions << row->Ext.Caption;
    return captions;
}

// Each case fills the files, computes with a limit of 50 rows in number or volume mode, then
// checks the model. store and items are cleared first, so no case sees another's files.
TEST_F(ScanStatsChartModelTest, RowsFromTheFilesOfEachExtension)
{
    struct Case {
        const char* what;
        std::function<void(ScanStatsChartModelTest&)> files;
        bool volume;
        std::function<void(const TStatsChartModel&)> check;
    };
    const Case cases[] = {
        {"no item", [](auto&) {}, false,
         [](const TStatsChartModel& m) {
             EXPECT_TRUE(m.Rows().empty());
             EXPECT_EQ(m.GetText(), QString());
         }},
        {"60 extensions by number: the ten smallest make the summary, the tallest bar",
         [](auto& t) {
             for (int32_t i = 0; i < 60; ++i)
                 t.Files(QStringLiteral("f.e%1").arg(i, 2, 10, QLatin1Char('0')), 0, i < 50 ? 2 : 1);
         },
         false,
         [](const TStatsChartModel& m) {
             // Fifty extensions with 2 files make rows, and the ten with 1 file are summed into a
             // Σ row of 10. That row is the tallest at the full 168 pixels, and a row of 2 gets 2
             // × 168 / 10 = 33.6, cut to 33.
             ASSERT_EQ(m.Rows().size(), 51u);
             const TStatsChartRow& summary = *m.Rows().back();
             EXPECT_EQ(summary.Ext.Caption, QStringLiteral("\u03A3"));
             EXPECT_EQ(summary.Value.Caption, QStringLiteral("10"));
             EXPECT_EQ(summary.Bar.height(), 168);
             EXPECT_EQ(m.Rows().front()->Bar.height(), 33); // 2 of 10
             // The clipboard lists every key, never the summary.
             const QStringList lines = m.GetText().split(QStringLiteral("\r\n"));
             EXPECT_EQ(lines.size(), 60);
             EXPECT_EQ(lines.front(), QStringLiteral(".E00\t2"));
             EXPECT_EQ(lines.back(), QStringLiteral(".E59\t1"));
             EXPECT_FALSE(m.GetText().contains(u'\u03A3'));
         }},
        {"by volume, nothing beyond the 50th extension but empty files: no summary",
         [](auto& t) {
             for (int32_t i = 0; i < 60; ++i)
                 t.Files(QStringLiteral("f.v%1").arg(i, 2, 10, QLatin1Char('0')), i < 50 ? 100 : 0);
         },
         true, [](const TStatsChartModel& m) { EXPECT_EQ(m.Rows().size(), 50u); }},
        {"one key for every case of the extension",
         [](auto& t) {
             t.Files(QStringLiteral("a.JPEG"), 1);
             t.Files(QStringLiteral("b.jpeg"), 1);
             t.Files(QStringLiteral("c.Jpeg"), 1);
             t.Files(QStringLiteral("d.TIFF1"), 1);
             t.Files(QStringLiteral("README"), 1);
         },
         false,
         [](const TStatsChartModel& m) {
             // JPEG in any case forms one key of 3 files, and README gives an empty caption. The
             // caption shows TIFF while the hint and the clipboard keep TIFF1. The two rows of 1
             // follow key order, the empty key first.
             EXPECT_EQ(extCaptions(m), QStringList({"JPEG", "", "TIFF"}));
             EXPECT_EQ(m.Rows()[0]->Value.Caption, QStringLiteral("3"));
             EXPECT_EQ(m.Rows()[0]->Ext.Hint, QString());
             EXPECT_EQ(m.Rows()[1]->Ext.Hint, QString());
             EXPECT_EQ(m.Rows()[2]->Ext.Hint, QStringLiteral("\r\nTIFF1\r\n"));
             EXPECT_EQ(m.GetText(), QStringLiteral(".JPEG\t3\r\n\t1\r\n.TIFF1\t1"));
         }},
        {"escaped bytes of a name show as U+FFFD",
         [](auto& t) { t.Files(QStringLiteral("a.") + QChar(0xDCE9) + u'x', 1); }, false,
         [](const TStatsChartModel& m) {
             EXPECT_EQ(m.Rows()[0]->Ext.Caption, QStringLiteral("\uFFFDX"));
             EXPECT_EQ(m.GetText(), QStringLiteral(".\uFFFDX\t1"));
         }},
        {"all sizes 0: flat bars, no percentage",
         [](auto& t) {
             t.Files(QStringLiteral("a.x"), 0);
             t.Files(QStringLiteral("b.y"), 0);
         },
         true,
         [](const TStatsChartModel& m) {
             ASSERT_EQ(m.Rows().size(), 2u);
             for (const auto& row : m.Rows()) {
                 EXPECT_EQ(row->Bar.height(), 0);
                 // With a total of 0 every bar is flat at the baseline, 25 + 168, and no hint has
                 // a percentage.
                 EXPECT_EQ(row->Bar.top(), 25 + 168);
                 EXPECT_FALSE(row->Value.Hint.contains(u'%')) << row->Value.Hint.toStdString();
             }
         }},
        {"long value captions sit lower, a point smaller",
         [](auto& t) {
             t.Files(QStringLiteral("a.big"), 1023 * 1024);
             t.Files(QStringLiteral("b.mid"), 512 * 1024);
         },
         true,
         [](const TStatsChartModel& m) {
             ASSERT_EQ(m.Rows().size(), 2u);
             EXPECT_EQ(m.Rows()[0]->Value.Caption, QStringLiteral("1023KB"));
             // The six-character caption 1023KB sits at 212 and one font step smaller, while
             // five-character 512KB stays at 210. Its hint gives 1023 / (1023 + 512) = 66.64%.
             EXPECT_EQ(m.Rows()[0]->Value.Rect.top(), 212);
             EXPECT_EQ(m.Rows()[0]->ValueFontStep, -1);
             EXPECT_EQ(m.Rows()[1]->Value.Caption, QStringLiteral("512KB"));
             EXPECT_EQ(m.Rows()[1]->Value.Rect.top(), 210);
             EXPECT_EQ(m.Rows()[1]->ValueFontStep, 0);
             EXPECT_EQ(m.Rows()[0]->Value.Hint, QStringLiteral("\r\n1023.00KB\r\n(66.64%)\r\n"));
         }},
        {"a count of six digits sits lower too",
         [](auto& t) { t.Files(QStringLiteral("a.many"), 0, 123456); }, false,
         [](const TStatsChartModel& m) {
             EXPECT_EQ(m.Rows()[0]->Value.Caption, QStringLiteral("123456"));
             // Six digits follow the same rule as six characters: top 212, step −1.
             EXPECT_EQ(m.Rows()[0]->Value.Rect.top(), 212);
             EXPECT_EQ(m.Rows()[0]->ValueFontStep, -1);
         }},
        {"eleven rows: the colours go up and down again",
         [](auto& t) {
             for (int32_t i = 0; i < 11; ++i)
                 t.Files(QStringLiteral("f.c%1").arg(i, 2, 10, QLatin1Char('0')), 0, 20 - i);
         },
         false,
         [](const TStatsChartModel& m) {
             std::vector<TColor> colours;
             for (const auto& row : m.Rows())
                 colours.push_back(row->BarColour);
             // Bar colours run through the six in kLook and back down, so row 6 takes the fifth
             // colour again.
             EXPECT_EQ(colours, std::vector<TColor>({0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0xE, 0xD, 0xC, 0xB, 0xA}));
             // Rows are 38 pixels apart.
             EXPECT_EQ(m.Rows()[10]->Bar.left(), 10 + 380);
         }},
        {"equal values keep the key order, however many keys",
         [](auto& t) {
             // Keys are added from k39 down, all with one file, and the rows must still come out
             // in ascending key order.
             for (int32_t i = 40; i-- > 0;)
                 t.Files(QStringLiteral("f.k%1").arg(i, 2, 10, QLatin1Char('0')), 0);
         },
         false,
         [](const TStatsChartModel& m) {
             const QStringList captions = extCaptions(m);
             QStringList sorted = captions;
             sorted.sort();
             EXPECT_EQ(captions, sorted);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.clear();
        items.clear();
        c.files(*this);
        TStatsChartModel model(1.0f, u'.');
        // 50 is the row limit, and c.volume picks bytes over file counts.
        model.Compute(items, 50, true, c.volume, kLook);
        c.check(model);
    }
}

TEST_F(ScanStatsChartModelTest, PercentagesTakeTheUserDecimalSeparator)
{
    Files(QStringLiteral("a.x"), 1);
    Files(QStringLiteral("b.y"), 3);
    TStatsChartModel model(1.0f, u',');
    model.Compute(items, 50, true, false, kLook);
    // 1 file of 2 is 50%, written with the separator given to the model, a comma here.
    EXPECT_EQ(model.Rows()[0]->Value.Hint, QStringLiteral("\r\n(50,00%)\r\n"));
}

TEST_F(ScanStatsChartModelTest, AScaledScreenScalesTheDesignPlaces)
{
    Files(QStringLiteral("a.x"), 0, 2);
    Files(QStringLiteral("b.y"), 0, 1);
    TStatsChartModel model(1.5f, u'.');
    model.Compute(items, 50, true, false, kLook);
    ASSERT_EQ(model.Rows().size(), 2u);
    const TStatsChartRow& second = *model.Rows()[1];
    // At scale 1.5 every design place grows by half: left 10 → 15, the row step 38 → 57, top 25 →
    // 37, full height 168 → 252. The row of 1 against 2 gets half of that, 126 pixels.
    EXPECT_EQ(second.Bar, QRect(15 + 57, 37 + 252 - 126, 31, 126));
    EXPECT_EQ(second.Ext.Rect, QRect(6 + 57, 297, 48, 19));
    EXPECT_EQ(second.Value.Rect, QRect(1 + 57, 315, 57, 19));
}

TEST_F(ScanStatsChartModelTest, AComputationKeepsTheRowsItStillNeeds)
{
    for (const char* name : {"a.1", "b.2", "c.3", "d.4", "e.5"})
        Files(QLatin1String(name), 0);
    TStatsChartModel model(1.0f, u'.');
    model.Compute(items, 50, true, false, kLook);
    std::vector<const TStatsChartRow*> before;
    for (const auto& row : model.Rows())
        before.push_back(row.get());

    items.resize(3);
    // With only the first three files left, the rows for keys that still exist are the same
    // objects as before.
    model.Compute(items, 50, true, false, kLook);
    ASSERT_EQ(model.Rows().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(model.Rows()[i].get(), before[i]);
}

TEST_F(ScanStatsChartModelTest, ANewThemeRecoloursBarsAndExtensionsButNotValues)
{
    for (const char* name : {"a.1", "b.2", "c.3"})
        Files(QLatin1String(name), 0);
    TStatsChartModel model(1.0f, u'.');
    model.Compute(items, 50, true, false, kLook);
    // Bars take the new colours in row order and the extension captions take 0x333333. The value
    // captions keep kLook's 0x222222.
    model.ApplyTheme({1, 2, 3, 4, 5, 6}, 0x333333);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(model.Rows()[i]->BarColour, TColor(i + 1));
        EXPECT_EQ(model.Rows()[i]->Ext.Colour, 0x333333);
        EXPECT_EQ(model.Rows()[i]->Value.Colour, 0x222222);
    }
}

TEST(ScanStatsChartKeys, KeysRunFromTheLastDotUpperCased)
{
    // The key runs from the last dot, dot included, upper-cased. A name without a dot gives an
    // empty key.
    EXPECT_EQ(TStatsChartModel::KeyOf(QStringLiteral("photo.jpg")), QStringLiteral(".JPG"));
    EXPECT_EQ(TStatsChartModel::KeyOf(QStringLiteral("archive.tar.gz")), QStringLiteral(".GZ"));
    EXPECT_EQ(TStatsChartModel::KeyOf(QStringLiteral("Makefile")), QString());
}

} // namespace
