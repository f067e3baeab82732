#include "MainWindowFixture.h"

#include "settings/Lang.h"
#include "settings/SettingsTips.h"
#include "ui/look/Hint.h"
#include "ui/look/Tip.h"
#include "ui/main/scans/MainMessagesOutside.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/main/look/MainTips.h"

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

// The English texts, for the life of the object.
struct EnglishTexts {
    EnglishTexts()
    {
        auto lang = std::make_shared<TLang>(folder.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    ~EnglishTexts() { SetLang(nullptr); }
    QTemporaryDir folder;
};

TEST(MainTips, EachKindHasItsTextAndPicture)
{
    EnglishTexts english;
    const QString heading = QStringLiteral("[color=#097FA8][size=12]Did you know?[/size][/color]\r\n\r\n\r\n");
    const struct {
        int32_t kind;
        int32_t picture;
        QString starts;
        QString holds;
    } cases[] = {
        {0, 0, QStringLiteral("\tHow to carry out your first search?"), QStringLiteral("[u]Start[/u]")},
        {1, 1, QStringLiteral("\tTo manage your duplicates"), QStringLiteral("[b]Ctrl[/b]")},
        {2, 2, heading + QStringLiteral("To enlarge the display"), QString()},
        {4, 4, heading + QStringLiteral("You can manage each tab"), QStringLiteral("\"[u]Result [/u]\"")},
        {5, 5, heading + QStringLiteral("To compare photos"), QString()},
    };
    for (const auto& c : cases) {
        const std::optional<TMainTip> tip = MainTipOfKind(c.kind);
        ASSERT_TRUE(tip) << c.kind;
        EXPECT_EQ(tip->Picture, c.picture);
        EXPECT_TRUE(tip->Text.startsWith(c.starts)) << tip->Text.toStdString();
        EXPECT_TRUE(tip->Text.contains(c.holds)) << tip->Text.toStdString();
    }
    for (int32_t none : {-1, 3, 6, 1000})
        EXPECT_FALSE(MainTipOfKind(none)) << none;
}

using MainTipsWindow = MainWindowTest;

TEST_F(MainTipsWindow, TipsShowWhenTheirCounterComesRoundWhileHintsAreOn)
{
    EnglishTexts english;
    form = std::make_unique<TfMain>(TMainStartOptions{});
    auto* showHints = find<QAbstractButton>("cbShowHint");
    std::atomic<int32_t>* counter = TipCounterOfKind(2);
    ASSERT_NE(counter, nullptr);
    QStringList shown;
    SetTipExecHook([&](TfTip& tip) {
        shown << tip.Text()->toPlainText().trimmed().section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(tip.Picture()->isVisible());
        tip.HideThisTip()->setChecked(true);
    });
    TMainOutsideProgram outside;

    showHints->setChecked(false);
    counter->store(1);
    outside.ShowTipOfKind(2);
    EXPECT_EQ(counter->load(), 1);

    showHints->setChecked(true);
    counter->store(2);
    outside.ShowTipOfKind(2);
    EXPECT_EQ(counter->load(), 1);
    EXPECT_TRUE(shown.isEmpty());
    outside.ShowTipOfKind(2);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Did you know?")});
    EXPECT_EQ(counter->load(), -1);
    outside.ShowTipOfKind(2);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(showHints->isChecked());
    SetTipExecHook({});
}

TEST_F(MainTipsWindow, TheHintWindowLivesWithTheMainWindowAndTakesTheScanPagesHints)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    ASSERT_NE(fHint, nullptr);
    EXPECT_EQ(fHint->parentWidget(), form.get());
    TMainScanLook look;
    look.ShowHintWindow(QStringLiteral("Files"), QRect(QPoint(115, 100), QPoint(885, 700)), -35, 1000, 20000, true);
    EXPECT_TRUE(fHint->Model().ShowHideTimer().Active);
    EXPECT_EQ(fHint->Model().ShowHideTimer().IntervalMs, 1000);
    fHint->SetCursorSource([] { return QPoint(120, 90); });
    fHint->tShowHideTimer();
    EXPECT_EQ(fHint->pos(), QPoint(115, 100));
    look.CancelHintWindow();
    EXPECT_FALSE(fHint->Model().ShowHideTimer().Active);
    form.reset();
    EXPECT_EQ(fHint, nullptr);
}

} // namespace
