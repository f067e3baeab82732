/*
 * Tests the tips window and its layout helpers by routing every window to a scripted hook: ShowTip
 * and ShowHelpBox build a TfTip, and ScriptedTips installs a hook that receives it, counts it and
 * runs checks or clicks on it. The fixture installs a language and a theme without a default font
 * before each test and restores both after it. The PlaceTip and TipTextWidth arithmetic is checked
 * on its own first. The dialog tests then check the same geometry on real widgets, and the closing
 * test checks how the two boxes write back to the caller's counter and check box.
 */
#include "settings/Lang.h"
#include "support/LogCapture.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/Tip.h"
#include "ui/look/TipLayout.h"
#include "ui/look/TipLinks.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs every tips window through `act` instead of waiting for a user.
struct ScriptedTips {
    // The hook captures this, so the count lives in this object, and the object must stay alive
    // and in place while any Show call can reach the hook.
    explicit ScriptedTips(std::function<void(TfTip&)> act)
    {
        // Only one hook is held at a time, so a second ScriptedTips replaces the first and the
        // first one's count stops growing. The themed block of the colour test relies on this.
        SetTipExecHook([this, act](TfTip& tip) {
            ++shown;
            act(tip);
        });
    }
    // Clearing the hook on destruction keeps a later test from calling into a destroyed object.
    // With two objects alive, the later one is destroyed first and clears it, and the earlier one
    // clears it again.
    ~ScriptedTips() { SetTipExecHook({}); }
    int shown = 0;
};

class Tip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is built over an empty temporary folder, so the captions checked below,
        // such as Tips and OK, are expected without any language files.
        auto lang = std::make_shared<TLang>(langFolder.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
        // The whole theme is copied before anything in it changes, so TearDown can put back every
        // value, including the colours the colour test sets.
        saved = ThemeValues();
        // An empty default font makes the windows use their own font and colours, which the colour
        // test checks first.
        ThemeValues().DefaultFont = TThemeFont{};
    }
    void TearDown() override
    {
        ThemeValues() = saved;
        SetLang(nullptr);
    }
    QTemporaryDir langFolder;
    TThemeValues saved;
};

TEST(TipLayout, TextWidthAndPlacement)
{
    // Without a picture the text takes the form width less 15 and 16: 686 - 31 = 655. With a
    // picture it takes the given picture-case width: 454 - 31 = 423.
    EXPECT_EQ(TipTextWidth(686, false, 454), 686 - 15 - 16);
    EXPECT_EQ(TipTextWidth(686, true, 454), 454 - 15 - 16);
    // A short text keeps the design and is centred; a long one grows the
    // panel and the form to leave 20 pixels below it, then sits at 23.
    EXPECT_EQ(PlaceTip(686, 294, 232, 16, 423, 100, 210), (TTipPlacement{232, 294, 66, 457, 11}));
    // 185 is the tallest text that still fits: 27 + 185 + 20 = 232, and (232 - 185) / 2 also gives
    // 23.
    EXPECT_EQ(PlaceTip(686, 294, 232, 16, 423, 185, 210), (TTipPlacement{232, 294, 23, 457, 11}));
    // One pixel more needs a 233 panel, so the panel and the form each grow by one.
    EXPECT_EQ(PlaceTip(686, 294, 232, 16, 423, 186, 210), (TTipPlacement{233, 295, 23, 457, 11}));
    // A 400 text needs 27 + 400 + 20 = 447. The form grows by the same 215 to 509, and the picture
    // is centred again at (447 - 210) / 2 = 118.
    EXPECT_EQ(PlaceTip(686, 294, 232, 16, 423, 400, 210), (TTipPlacement{447, 509, 23, 457, 118}));
    // Without a picture the picture's place is still worked out, off the right.
    EXPECT_EQ(PlaceTip(686, 294, 232, 16, 655, 100, 210).PictureLeft, 573);
}

TEST_F(Tip, HelpBoxWithAPictureHasNoBoxes)
{
    ScriptedTips tips([](TfTip& tip) {
        // A help box with a picture shows neither box, and its text width is the picture case of
        // TipTextWidth.
        EXPECT_FALSE(tip.HideThisTip()->isVisible());
        EXPECT_FALSE(tip.HideAllTips()->isVisible());
        EXPECT_TRUE(tip.Picture()->isVisible());
        EXPECT_FALSE(tip.Picture()->pixmap().isNull());
        const QTextBrowser* text = tip.Text();
        EXPECT_EQ(text->width(), 454 - 15 - 16);
        const int right = text->x() + text->width();
        // The picture is centred horizontally between the text's right edge and the window's right
        // edge, and vertically in the top panel.
        EXPECT_EQ(tip.Picture()->x(), right + (tip.width() - right - 210) / 2);
        EXPECT_EQ(tip.Picture()->y(), (tip.TopPanel()->height() - 210) / 2);
        EXPECT_EQ(tip.windowTitle(), QStringLiteral("Tips"));
        EXPECT_EQ(tip.OkButton()->text(), QStringLiteral("OK"));
        EXPECT_TRUE(tip.windowFlags() & Qt::WindowStaysOnTopHint);
    });
    ShowHelpBox(QStringLiteral("[b]Clouds[/b]\r\nsome help"), 12);
    EXPECT_EQ(tips.shown, 1);
}

TEST_F(Tip, TextFillsThePanelWithoutAPictureAndGrowsItWhenLong)
{
    std::atomic<int32_t> counter{10};
    QCheckBox showHints;
    showHints.setChecked(true);
    int32_t shortHeight = 0;
    // The same checks run for three texts. The branch taken depends on whether the laid-out text
    // still fits the 232 panel with 27 above and 20 below.
    ScriptedTips tips([&](TfTip& tip) {
        EXPECT_FALSE(tip.Picture()->isVisible());
        EXPECT_TRUE(tip.HideThisTip()->isVisible());
        EXPECT_TRUE(tip.HideAllTips()->isVisible());
        EXPECT_EQ(tip.HideThisTip()->text(), QStringLiteral("Hide the tooltips"));
        EXPECT_EQ(tip.HideAllTips()->text(), QStringLiteral("Hide all tooltips and advice"));
        const QTextBrowser* text = tip.Text();
        EXPECT_EQ(text->x() + text->width(), tip.width() - 15);
        const int panel = tip.TopPanel()->height();
        if (27 + text->height() + 20 > 232) {
            EXPECT_EQ(panel, 27 + text->height() + 20);
            EXPECT_EQ(tip.height(), 294 + panel - 232);
            EXPECT_EQ(text->y(), 23);
        } else {
            shortHeight = text->height();
            EXPECT_EQ(panel, 232);
            EXPECT_EQ(tip.height(), 294);
            EXPECT_EQ(text->y(), (232 - text->height()) / 2);
        }
        // The lower part keeps to the bottom.
        EXPECT_EQ(tip.OkButton()->geometry().bottom(), tip.height() - 294 + 247 + 33 - 1);
        // However long the text, the window and its OK button stay on the
        // screen, and the text scrolls.
        const int screenHeight = tip.screen()->availableGeometry().height();
        // 48 pixels of the available screen height must stay free even for the 200-line text.
        EXPECT_LE(tip.height(), screenHeight - 48) << screenHeight;
        // The scroll policy is checked only when the document is taller than the view by more than
        // one pixel.
        if (text->document()->size().height() > text->height() + 1)
            EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    });
    ShowTip(QStringLiteral("Short"), &counter, &showHints, -1);
    // shortHeight is set only in the centred branch, so the short text must have taken it.
    EXPECT_GT(shortHeight, 0);
    ShowTip(QStringLiteral("A long line of the tip.\r\n").repeated(40), &counter, &showHints, -1);
    ShowTip(QStringLiteral("A long line of the tip.\r\n").repeated(200), &counter, &showHints, -1);
    EXPECT_EQ(tips.shown, 3);
}

TEST_F(Tip, WithoutAThemeFontTheWindowTakesItsOwnColours)
{
    ScriptedTips tips([](TfTip& tip) {
        EXPECT_EQ(tip.TopPanel()->palette().color(QPalette::Window), QColor(0xE3, 0xF9, 0xFE));
        EXPECT_EQ(tip.palette().color(QPalette::Window), QColor(0x18, 0xB5, 0xD6));
        EXPECT_EQ(tip.TopPanel()->palette().color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_EQ(tip.palette().color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_EQ(tip.font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(tip.font().pointSize(), 9);
    });
    ShowHelpBox(QStringLiteral("x"), -1);

    ThemeValues().DefaultFont = ParseFontSpec(QStringLiteral("(Verdana, 11, 0x00, 0x000000)"));
    // The theme colours are read with red in the low byte, so 0x00FF00 stays green and 0xFF0000
    // becomes QColor(0, 0, 0xFF).
    ThemeValues().ColorMsgBoxTopBack = 0x00FF00;
    ThemeValues().ColorMsgBoxBottomBack = 0xFF0000;
    // Created after tips, this object takes over the hook, so only it sees the second box.
    ScriptedTips themed([](TfTip& tip) {
        EXPECT_EQ(tip.TopPanel()->palette().color(QPalette::Window), QColor(0, 0xFF, 0));
        EXPECT_EQ(tip.palette().color(QPalette::Window), QColor(0, 0, 0xFF));
        EXPECT_EQ(tip.font().family(), QStringLiteral("Verdana"));
    });
    ShowHelpBox(QStringLiteral("x"), -1);
    EXPECT_EQ(themed.shown, 1);
}

TEST_F(Tip, TheTextNeverKeepsTheFocus)
{
    ScriptedTips tips([](TfTip& tip) {
        // The test tries to give the text the focus and then lets the event loop run. Neither the
        // browser nor its viewport may keep the focus afterwards.
        tip.activateWindow();
        tip.Text()->setFocus();
        QCoreApplication::processEvents();
        EXPECT_FALSE(tip.Text()->hasFocus());
        EXPECT_FALSE(tip.Text()->viewport()->hasFocus());
    });
    ShowHelpBox(QStringLiteral("x"), -1);
    EXPECT_EQ(tips.shown, 1);
}

TEST_F(Tip, EveryWayOfClosingWritesTheCounterAndTheCallersBox)
{
    enum Way { Ok, Enter, CloseBox };
    // Hide this tip sets the counter to -1, and Hide all unchecks the caller's box, whatever way
    // closes the window. Left unticked, the boxes leave the starting 3 and true as they were.
    const struct {
        Way way;
        bool hideThis, hideAll;
        int32_t counter;
        bool showHints;
    } cases[] = {
        {Ok, false, false, 3, true},      {Ok, true, false, -1, true},   {Enter, true, true, -1, false},
        {Enter, false, true, 3, false},   {CloseBox, true, false, -1, true}, {CloseBox, false, false, 3, true},
    };
    for (const auto& c : cases) {
        // A fresh counter and box in each case keep one case's write-back out of the next case.
        std::atomic<int32_t> counter{3};
        QCheckBox showHints;
        showHints.setChecked(true);
        ScriptedTips tips([&](TfTip& tip) {
            tip.HideThisTip()->setChecked(c.hideThis);
            tip.HideAllTips()->setChecked(c.hideAll);
            switch (c.way) {
            case Ok:
                QTest::mouseClick(tip.OkButton(), Qt::LeftButton);
                break;
            case Enter:
                QTest::keyClick(&tip, Qt::Key_Return);
                break;
            case CloseBox:
                tip.close();
                break;
            }
            // Each way must leave the window hidden while the hook still holds it.
            EXPECT_FALSE(tip.isVisible()) << c.way;
        });
        ShowTip(QStringLiteral("x"), &counter, &showHints, 1);
        EXPECT_EQ(counter.load(), c.counter) << c.way << c.hideThis << c.hideAll;
        EXPECT_EQ(showHints.isChecked(), c.showHints) << c.way << c.hideThis << c.hideAll;
    }
}

TEST_F(Tip, ClickedLinksReachTheDesktopAndOthersStayPlain)
{
    // Clicks are collected instead of opened, and the previous opener is put back after the box
    // closes.
    std::vector<QUrl> opened;
    auto saved = TipLinkOpener();
    TipLinkOpener() = [&](const QUrl& url) { opened.push_back(url); };
    ScriptedTips tips([&](TfTip& tip) {
        QTextBrowser* text = tip.Text();
        int links = 0;
        // Every anchor fragment of the rendered text is found and clicked once, two characters in,
        // so the click lands inside the link.
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isAnchor())
                    continue;
                ++links;
                QTextCursor inside(text->document());
                inside.setPosition(it.fragment().position() + 2);
                const QPoint at = text->cursorRect(inside).center();
                QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            }
        // Only four of the seven lines become links; the file, smb and javascript lines stay plain
        // text.
        EXPECT_EQ(links, 4);
    });
    ShowHelpBox(QStringLiteral("http://a.example\r\nhttps://b.example\r\nwww.c.example\r\nmailto:d@e.example\r\n"
                               "file:///etc/passwd\r\nsmb://nas/x\r\njavascript:alert(1)"),
                -1);
    TipLinkOpener() = saved;
    const std::vector<QUrl> expected = {QUrl(QStringLiteral("http://a.example")), QUrl(QStringLiteral("https://b.example")),
                                        QUrl(QStringLiteral("http://www.c.example")),
                                        QUrl(QStringLiteral("mailto:d@e.example"))};
    EXPECT_EQ(opened, expected);
}

TEST_F(Tip, AnUnattendedRunLogsTheTipAndShowsNothing)
{
    // The capture collects log lines during the test so the lines about unshown tips can be
    // counted.
    zt::test::LogCapture log;
    SetMsgDlgUnattended(true);
    std::atomic<int32_t> counter{1};
    QCheckBox showHints;
    showHints.setChecked(true);
    ScriptedTips tips([](TfTip&) {});
    // In unattended mode the hook is never called, and the counter and the box keep their values.
    ShowTip(QStringLiteral("\r\n\tHow to carry out your first search?\r\n\r\n1) Select"), &counter, &showHints, 0);
    ShowHelpBox(QStringLiteral("Cloud help"), 12);
    SetMsgDlgUnattended(false);
    EXPECT_EQ(tips.shown, 0);
    EXPECT_EQ(counter.load(), 1);
    EXPECT_TRUE(showHints.isChecked());
    // The log entry holds the first non-blank line of the text, without its line breaks and tab,
    // after the prefix.
    EXPECT_EQ(log.count(QStringLiteral("no tip shown: How to carry out your first search?")), 1);
    EXPECT_EQ(log.count(QStringLiteral("no tip shown: Cloud help")), 1);
}

} // namespace
