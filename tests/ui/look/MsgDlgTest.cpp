/*
 * Checks the message dialog in two layers: rule functions (remembered answers, the "always" combo,
 * button placement, unattended results, margins) are checked against tables, and real TfMsgDlg
 * widgets are built and measured for buttons, defaults, heights and colours. ShowMsgDlg and
 * ConfirmOverwrite are driven through the exec hook that ScriptedDialogs installs. Each dialog
 * that would wait for a user is shown and handed to a lambda that clicks, presses or closes it and
 * returns its result. The combo passed in stands for the settings value, so its index after a call
 * shows what was remembered.
 */
#include "settings/Lang.h"
#include "support/LogCapture.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds a combo named "0" to "items - 1" with a "Tag" property and a chosen index, the pair that
// RememberedAnswer reads; the parent widget owns and deletes it.
QComboBox* rememberedCombo(QWidget* parent, int tag, int items, int index)
{
    auto* combo = new QComboBox(parent);
    combo->setProperty("Tag", tag);
    for (int i = 0; i < items; ++i)
        combo->addItem(QString::number(i));
    combo->setCurrentIndex(index);
    return combo;
}

// Runs every dialog through `act` instead of waiting for a user.
struct ScriptedDialogs {
    // The hook captures this, so the object must stay where it was built for as long as dialogs
    // may be shown.
    explicit ScriptedDialogs(std::function<int32_t(TfMsgDlg&)> act)
    {
        SetMsgDlgExecHook([this, act](TfMsgDlg& dialog) {
            ++shown;
            // The dialog is shown before the script runs, so clicks, key presses and close act on
            // a visible window as they would during a real exec.
            dialog.show();
            return act(dialog);
        });
    }
    // Clearing the hook returns later tests to normal dialogs; a hook left behind would hold a
    // pointer to a destroyed object.
    ~ScriptedDialogs() { SetMsgDlgExecHook({}); }
    // Counts the dialogs that reached a script, so a test can prove a remembered or unattended
    // answer skipped the window.
    int shown = 0;
};

class MsgDlg : public ::testing::Test {
protected:
    // Theme values are reset before each widget test, which also undoes the colours changed by the
    // theme test.
    void SetUp() override { InitThemeValues(); }
};

// For example, tag 2 with index 0 has no remembered answer and the dialog asks, while index 1
// answers Yes; tag 1 or tag 0 with index 1 answer No; an unknown tag 7 gives mrNone rather than
// nothing.
TEST(MsgDlgRules, RememberedAnswersAndTheAlwaysCombo)
{
    const struct {
        int tag, index;
        std::optional<int32_t> answer;
    } remembered[] = {{2, 0, std::nullopt}, {2, 1, mrYes}, {1, 1, mrNo}, {0, 1, mrNo},
                      {0, 2, mrYes},        {0, 5, mrYes}, {7, 1, mrNone}};
    for (const auto& c : remembered)
        EXPECT_EQ(RememberedAnswer(c.tag, c.index), c.answer) << c.tag << "/" << c.index;

    // The first flag enables Yes and the second enables No: "Always answer: No" (tag 0, index 1)
    // greys Yes. Indices past a tag's items and unknown tags give no button rule.
    const struct {
        int tag, index;
        std::optional<TYesNoEnabled> buttons;
    } picks[] = {{0, 0, TYesNoEnabled{true, true}},  {0, 1, TYesNoEnabled{false, true}},
                 {0, 2, TYesNoEnabled{true, false}}, {1, 0, TYesNoEnabled{true, true}},
                 {1, 1, TYesNoEnabled{false, true}}, {2, 0, TYesNoEnabled{true, true}},
                 {2, 1, TYesNoEnabled{true, false}}, {1, 2, std::nullopt},
                 {2, 2, std::nullopt},               {3, 0, std::nullopt}};
    for (const auto& c : picks)
        EXPECT_EQ(QuestionAlwaysButtons(c.tag, c.index), c.buttons) << c.tag << "/" << c.index;

    // Tag 0 gets three items, tag 2 two, and an unknown tag 5 none.
    EXPECT_EQ(QuestionAlwaysItems(0), (QStringList{QStringLiteral("Always ask"), QStringLiteral("Always answer: No"),
                                                   QStringLiteral("Always answer: Yes")}));
    EXPECT_EQ(QuestionAlwaysItems(2).size(), 2);
    EXPECT_TRUE(QuestionAlwaysItems(5).isEmpty());
    // Only Yes and No answers are ever stored in the combo.
    for (int32_t result : {mrOk, mrCancel, mrRetry, mrIgnore, mrNone})
        EXPECT_FALSE(RemembersAnswer(result));
    EXPECT_TRUE(RemembersAnswer(mrYes));
    EXPECT_TRUE(RemembersAnswer(mrNo));
}

TEST(MsgDlgRules, SetsPlacementAndLayout)
{
    // Buttons are centred as one row: 89 + 100 + 89 = 278 pixels, so (488 - 278) / 2 = 105 and the
    // second button starts at 105 + 89 + 100 = 294. A single 89-pixel button gives (488 - 89) / 2
    // = 199.
    EXPECT_EQ(PlaceButtons(488, {89}, 0), QList<int32_t>{199});
    EXPECT_EQ(PlaceButtons(488, {89, 89}, 100), (QList<int32_t>{105, 294}));
    EXPECT_EQ(PlaceButtons(488, {89, 89, 89}, 40), (QList<int32_t>{70, 199, 328}));
    EXPECT_EQ(PlaceButtons(100, {89, 89}, 100), (QList<int32_t>{-89, 100})); // truncates toward zero
    // Confirmation defaults to set 4 (Yes, No), an error to set 0 (Ok), and an unknown kind to -1.
    EXPECT_EQ(DefaultButtonSet(mkConfirmation), 4);
    EXPECT_EQ(DefaultButtonSet(mkError), 0);
    EXPECT_EQ(DefaultButtonSet(9), -1);
    // Without a user, the result is the default button of the set in use: set -1 takes the kind's
    // set, so a confirmation yields Yes. An unknown set or kind yields Cancel.
    const struct {
        int kind, set;
        int32_t result;
    } unattended[] = {{mkWarning, -1, mrOk}, {mkConfirmation, -1, mrYes}, {mkError, 1, mrOk}, {mkError, 2, mrRetry},
                      {mkInformation, 3, mrYes}, {mkWarning, 5, mrRetry}, {mkWarning, 8, mrCancel}, {9, -1, mrCancel}};
    for (const auto& c : unattended)
        EXPECT_EQ(UnattendedResult(c.kind, c.set), c.result) << c.kind << "/" << c.set;
    // A 13-pixel line sits at 31 beside the 50-pixel icon; 49 pixels leave
    // the margin; a 60-pixel text makes the panel 35 pixels taller than it.
    EXPECT_EQ(MessageTopMargin(13, 50, 13, 20), 31);
    EXPECT_EQ(MessageTopMargin(13, 50, 49, 20), 20);
    EXPECT_EQ(TopPanelHeight(78, 20, 13, 13, 50), 78);
    EXPECT_EQ(TopPanelHeight(78, 20, 60, 13, 50), 95);
}

// Set 6 shows no button and has no default; each other set shows only its own buttons, and the
// rest stay hidden.
TEST_F(MsgDlg, ButtonSetsArePlacedWithTheirDefault)
{
    const struct {
        int set;
        QList<int32_t> buttons;
        int32_t def;
    } sets[] = {{0, {mrOk}, mrOk},
                {1, {mrOk, mrCancel}, mrOk},
                {2, {mrCancel, mrRetry, mrIgnore}, mrRetry},
                {3, {mrYes, mrNo, mrCancel}, mrYes},
                {4, {mrYes, mrNo}, mrYes},
                {5, {mrRetry, mrCancel}, mrRetry},
                {6, {}, mrNone}};
    for (const auto& c : sets) {
        TfMsgDlg dialog(nullptr, nullptr, -1, c.set, mkWarning, QStringLiteral("Text"));
        const TMsgButtonSet set = ButtonSet(c.set);
        QList<int32_t> widths;
        for (int32_t r : c.buttons)
            widths.append(dialog.Button(r)->width());
        // Expected positions come from the real button widths and the set's gap, so the check does
        // not hang on font metrics.
        const QList<int32_t> lefts = PlaceButtons(dialog.width(), widths, set.Gap);
        for (int32_t r : {mrOk, mrCancel, mrRetry, mrIgnore, mrYes, mrNo}) {
            const qsizetype at = c.buttons.indexOf(r);
            QPushButton* button = dialog.Button(r);
            EXPECT_EQ(!button->isHidden(), at >= 0) << c.set << " " << r;
            EXPECT_EQ(button->isDefault(), r == c.def) << c.set << " " << r;
            if (at >= 0) {
                EXPECT_EQ(button->x(), lefts.at(at));
                EXPECT_GE(button->x(), 0);
                EXPECT_LE(button->x() + button->width(), dialog.width());
            }
        }
    }
    // A given width of 700 replaces the designed one. Set -1 with a confirmation shows Yes and No,
    // spaced by the set's 100-pixel gap.
    TfMsgDlg wide(nullptr, nullptr, 700, -1, mkConfirmation, QStringLiteral("Sure?"));
    EXPECT_EQ(wide.width(), 700);
    EXPECT_EQ(wide.Button(mrNo)->x() - wide.Button(mrYes)->x(), wide.Button(mrYes)->width() + 100);
}

TEST_F(MsgDlg, KindsCaptionsAndHeights)
{
    const struct {
        int kind;
        const char* caption;
    } kinds[] = {{mkWarning, "Warning"}, {mkError, "Error"}, {mkInformation, "Information"},
                 {mkConfirmation, "Confirmation"}};
    for (const auto& c : kinds) {
        TfMsgDlg dialog(nullptr, nullptr, -1, -1, c.kind, QStringLiteral("One line"));
        EXPECT_EQ(dialog.windowTitle(), QLatin1String(c.caption));
        EXPECT_FALSE(dialog.Icon()->pixmap().isNull());
        EXPECT_EQ(dialog.Button(mrOk)->text(), QStringLiteral("Ok"));
        // One line: centred on the icon, the panel keeps its design height.
        EXPECT_EQ(dialog.TopPanel()->height(), TfMsgDlg::kTopHeight);
        EXPECT_EQ(dialog.height(), TfMsgDlg::kDesignedHeight);
        const int h = dialog.Message()->height();
        EXPECT_EQ(dialog.Message()->y(), 13 + (50 - h) / 2);
    }
    // Kind 9 is unknown, so the dialog has neither a title nor an icon.
    TfMsgDlg none(nullptr, nullptr, -1, 0, 9, QStringLiteral("x"));
    EXPECT_TRUE(none.windowTitle().isEmpty());
    EXPECT_TRUE(none.Icon()->pixmap().isNull());

    // Twelve sentences wrap taller than the icon. The text then starts at the 20-pixel margin, the
    // panel grows to h + 35, the dialog adds 58 below it, and Ok sits 12 pixels under the panel.
    QString tall;
    for (int i = 0; i < 12; ++i)
        tall += QStringLiteral("A long message that wraps over several lines of the dialog. ");
    TfMsgDlg dialog(nullptr, nullptr, -1, -1, mkError, tall);
    const int h = dialog.Message()->height();
    ASSERT_GT(h, 50);
    EXPECT_EQ(dialog.Message()->y(), 20);
    EXPECT_EQ(dialog.TopPanel()->height(), h + 35);
    EXPECT_EQ(dialog.height(), h + 35 + 58);
    EXPECT_EQ(dialog.Button(mrOk)->y(), h + 35 + 12);
    EXPECT_GE(dialog.Button(mrOk)->y(), dialog.Message()->y() + h);
}

// Theme colours hold red in the low byte: 0x00FFFF must come out as yellow (255, 255, 0), and
// 0x0000FF as red.
TEST_F(MsgDlg, ThemeColoursOnlyWhenTheBandsDiffer)
{
    TThemeValues& v = ThemeValues();
    v.ColorMsgBoxTopBack = 0x00FFFF; // yellow
    v.ColorMsgBoxBottomBack = 0xFF0000;
    v.ColorMsgBoxTopFont = 0x0000FF;
    {
        TfMsgDlg dialog(nullptr, nullptr, -1, -1, mkWarning, QStringLiteral("x"));
        EXPECT_EQ(dialog.TopPanel()->palette().color(QPalette::Window), QColor(255, 255, 0));
        EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(0, 0, 255));
        EXPECT_EQ(dialog.Message()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }
    // With equal bands the dialog keeps the application palette, and the theme's font colour is
    // not applied either.
    v.ColorMsgBoxBottomBack = v.ColorMsgBoxTopBack;
    TfMsgDlg dialog(nullptr, nullptr, -1, -1, mkWarning, QStringLiteral("x"));
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    EXPECT_NE(dialog.Message()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(MsgDlg, RememberedAnswerComboLifecycle)
{
    QWidget settings;
    // Tag 0 with index 0 means "Always ask", so the dialog is shown and its combo starts there.
    QComboBox* master = rememberedCombo(&settings, 0, 3, 0);
    {
        TfMsgDlg dialog(nullptr, master, -1, -1, mkConfirmation, QStringLiteral("Replace?"));
        // The combo adds 20 pixels and sits below the buttons, inside the dialog.
        EXPECT_EQ(dialog.height(), TfMsgDlg::kDesignedHeight + 20);
        EXPECT_FALSE(dialog.QuestionAlways()->isHidden());
        EXPECT_EQ(dialog.QuestionAlways()->count(), 3);
        EXPECT_EQ(dialog.QuestionAlways()->currentIndex(), 0);
        EXPECT_EQ(dialog.QuestionAlways()->x(), 2);
        EXPECT_GE(dialog.QuestionAlways()->y(), dialog.Button(mrYes)->y() + dialog.Button(mrYes)->height());
        EXPECT_LE(dialog.QuestionAlways()->y() + dialog.QuestionAlways()->height(), dialog.height());
    }

    // Always Yes: No goes grey; answering Yes keeps the choice, and the next
    // question answers at once.
    {
        // Index 2 greys No and index 1 greys Yes. The script then returns to index 2 and answers
        // Yes, which copies the choice into the settings combo.
        ScriptedDialogs user([](TfMsgDlg& d) {
            d.QuestionAlways()->setCurrentIndex(2);
            EXPECT_FALSE(d.Button(mrNo)->isEnabled());
            EXPECT_TRUE(d.Button(mrYes)->isEnabled());
            d.QuestionAlways()->setCurrentIndex(1);
            EXPECT_FALSE(d.Button(mrYes)->isEnabled());
            d.QuestionAlways()->setCurrentIndex(2);
            QTest::mouseClick(d.Button(mrYes), Qt::LeftButton);
            return d.result();
        });
        EXPECT_EQ(ShowMsgDlg(QStringLiteral("Replace?"), mkConfirmation, -1, -1, master), mrYes);
        EXPECT_EQ(master->currentIndex(), 2);
        // The second question is answered from the stored index without a window, so shown stays
        // 1.
        EXPECT_EQ(ShowMsgDlg(QStringLiteral("Replace?"), mkConfirmation, -1, -1, master), mrYes);
        EXPECT_EQ(user.shown, 1);
    }

    // A Cancel, Escape or a closed window remembers nothing.
    QComboBox* remove = rememberedCombo(&settings, 2, 2, 0);
    const std::function<void(TfMsgDlg&)> endings[] = {
        [](TfMsgDlg& d) { QTest::mouseClick(d.Button(mrCancel), Qt::LeftButton); },
        [](TfMsgDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](TfMsgDlg& d) { d.close(); },
    };
    for (const auto& end : endings) {
        ScriptedDialogs user([&](TfMsgDlg& d) {
            d.QuestionAlways()->setCurrentIndex(1);
            end(d);
            return d.result();
        });
        // Set 3 includes Cancel; each of the three endings yields mrCancel.
        EXPECT_EQ(ShowMsgDlg(QStringLiteral("Remove?"), mkConfirmation, 3, -1, remove), mrCancel);
        EXPECT_EQ(remove->currentIndex(), 0);
        EXPECT_EQ(user.shown, 1);
    }
}

TEST_F(MsgDlg, ConfirmOverwrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    // The script reads answer by reference at each click, so changing it between calls changes the
    // reply.
    int32_t answer = mrNo;
    ScriptedDialogs user([&](TfMsgDlg& d) {
        EXPECT_TRUE(d.Message()->text().contains(QStringLiteral("already exists")));
        QTest::mouseClick(d.Button(answer), Qt::LeftButton);
        return d.result();
    });
    // A file that does not exist is confirmed at once, without a dialog.
    EXPECT_TRUE(ConfirmOverwrite(path));
    EXPECT_EQ(user.shown, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The existing file is first refused with No, then accepted with Yes; the two answers account
    // for the two dialogs.
    EXPECT_FALSE(ConfirmOverwrite(path));
    answer = mrYes;
    EXPECT_TRUE(ConfirmOverwrite(path));
    EXPECT_EQ(user.shown, 2);
}

// The script would answer Cancel, but unattended calls never reach it. Each result follows
// UnattendedResult, a remembered "Always answer: No" wins over the confirmation's Yes, and an
// existing file is overwritten. Each question still goes to the log with its kind.
TEST_F(MsgDlg, UnattendedRunsShowNothingAndLogTheQuestion)
{
    zt::test::LogCapture log;
    ScriptedDialogs user([](TfMsgDlg&) { return int32_t(mrCancel); });
    SetMsgDlgUnattended(true);
    EXPECT_EQ(ShowMsgDlg(QStringLiteral("Delete 12 files?"), mkConfirmation), mrYes);
    EXPECT_EQ(ShowMsgDlg(QStringLiteral("Disk full"), mkError, 5), mrRetry);
    QWidget settings;
    EXPECT_EQ(ShowMsgDlg(QStringLiteral("Keep?"), mkConfirmation, -1, -1, rememberedCombo(&settings, 0, 3, 1)), mrNo);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("x")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(ConfirmOverwrite(file.fileName()));
    SetMsgDlgUnattended(false);
    EXPECT_EQ(user.shown, 0);
    EXPECT_TRUE(log.text().contains(QStringLiteral("(Confirmation): Delete 12 files?")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("(Error): Disk full")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("already exists")));
}

} // namespace

TEST_F(MsgDlg, AMessageNeverShowsUpEmpty)
{
    zt::test::LogCapture log;
    QStringList bodies;
    // Each body the dialog would show is recorded instead of answered by a user.
    ScriptedDialogs user([&](TfMsgDlg& d) {
        bodies << d.Message()->text();
        return int32_t(mrOk);
    });
    // No language object here: every text is missing.
    ShowMsgDlg(GetMessageText(11280), mkConfirmation);
    ShowMsgDlg(GetMessageText(11498) + QStringLiteral("\r\n\r\n") + GetMessageText(11499), mkWarning);
    // A body of only spaces and line breaks counts as empty, so the kind's caption is shown in its
    // place.
    ShowMsgDlg(QStringLiteral(" \r\n "), mkError);
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_EQ(bodies[0], QStringLiteral("Text 11280"));
    EXPECT_TRUE(bodies[1].startsWith(QStringLiteral("Text 11498"))) << bodies[1].toStdString();
    EXPECT_TRUE(bodies[1].endsWith(QStringLiteral("Text 11499"))) << bodies[1].toStdString();
    EXPECT_EQ(bodies[2], MsgKindCaption(mkError));
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Message text 11280 is missing.")));
    EXPECT_TRUE(text.contains(QStringLiteral("A message without words was asked for.")));
    // Four error lines fit three missing text numbers plus the one empty body.
    EXPECT_EQ(text.count(QStringLiteral("[Error]")), 4) << text.toStdString();
}
