#include "RenameTestSupport.h"

#include "foundation/widgets/LabeledEdit.h"
#include "support/LogCapture.h"
#include "support/RenameCallSeam.h"
#include "ui/dialogs/RenameNItems.h"
#include "ui/dialogs/RenameNItemsHelp.h"
#include "ui/dialogs/RenameNItemsPreview.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace renametest;

namespace {

// Answers each message dialog from a script and keeps its text.
class ScriptedMessages {
public:
    explicit ScriptedMessages(std::vector<int32_t> answers)
        : m_answers(std::move(answers))
    {
        SetMsgDlgExecHook([this](TfMsgDlg& dialog) {
            Texts << dialog.Message()->text();
            if (m_next < m_answers.size())
                return m_answers[m_next++];
            return 2;
        });
    }
    ~ScriptedMessages() { SetMsgDlgExecHook({}); }

    QStringList Texts;

private:
    std::vector<int32_t> m_answers;
    size_t m_next = 0;
};

class RenameDialogTest : public RenameFixture {
protected:
    void SetUp() override
    {
        RenameFixture::SetUp();
        ASSERT_TRUE(place.isValid());
    }

    TScanItem* Disk(const QString& name)
    {
        WriteFile(place.path() + u'/' + name, "x");
        return Selected(place.path(), name, 1);
    }

    std::unique_ptr<TfRenameNItems> Dialog(int32_t mode = 1)
    {
        return std::make_unique<TfRenameNItems>(nullptr, mode, GroupList());
    }

    static void WaitForTheRun(TfRenameNItems& dialog)
    {
        for (int spin = 0; spin < 100000 && dialog.IsRunning(); ++spin)
            QCoreApplication::processEvents();
        ASSERT_FALSE(dialog.IsRunning());
    }

    static QString Counters(const TfRenameNItems& dialog)
    {
        return QStringList{dialog.leRenamedOk->text(), dialog.leRenamedOKRenamed->text(),
                           dialog.leRenamedSkipped->text(), dialog.leRenamedKO->text()}
            .join(u' ');
    }

    static TLabelBaslise* TagLabel(const TfRenameNItems& dialog, const QString& tag)
    {
        for (TLabelBaslise* label : dialog.TagLabels())
            if (label->text() == tag)
                return label;
        return nullptr;
    }

    QTemporaryDir place;
};

TEST_F(RenameDialogTest, HelpLinesStandWhereTheirIndexPutsThemInBothModes)
{
    struct Line {
        int32_t Mode;
        const char* Tag;
        int Index;
        const char* Insert;
    };
    const Line lines[] = {
        {0, "Tags:", 0, "Tags:"},        {0, "<f>", 1, "<f>"},
        {0, "<q1\u20269>", 16, "<q9>"},  {0, "<q1\u20269,x,y>", 18, "<q9,0,10>"},
        {0, "<#1\u20269>", 19, "<#9>"},  {0, "Modifiers:", 21, "Modifiers:"},
        {0, "(p,s)", 22, "(1,9)"},       {0, "(\"\")", 23, "(\"\")"},
        {0, "(s,\"\")", 25, "(9,\"\")"}, {1, "<mTI>", 21, "<mTI>"},
        {1, "<iCF>", 35, "<iCF>"},       {1, "Modifiers:", 37, "Modifiers:"},
        {1, "(s,\"\")", 41, "(9,\"\")"},
    };
    for (const int32_t mode : {0, 1}) {
        const auto dialog = Dialog(mode);
        EXPECT_EQ(TagLabel(*dialog, QStringLiteral("<mTI>")) != nullptr, mode == 1);
        for (const Line& line : lines) {
            if (line.Mode != mode)
                continue;
            const TLabelBaslise* label = TagLabel(*dialog, QString::fromUtf8(line.Tag));
            ASSERT_NE(label, nullptr) << line.Tag;
            EXPECT_EQ(label->y(), TagHelpLineTop(line.Index)) << line.Tag;
            EXPECT_EQ(label->InsertText, QString::fromUtf8(line.Insert)) << line.Tag;
        }
    }
}

// A counter's help line shows what its example gives over four files.
TEST_F(RenameDialogTest, CounterExamplesShowWhatTheirPatternsGive)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        Selected(QStringLiteral("/pics"), QString::fromLatin1(name));
    const std::vector<RenameEntry> entries = BuildRenameEntries(GroupList());
    ASSERT_EQ(entries.size(), 4u);
    int32_t counters = 0;
    for (const TTagHelpLine& line : TagHelpLines(1)) {
        if (!line.Tag.startsWith(QLatin1String("<q")))
            continue;
        ++counters;
        const QString pattern = line.Example.mid(line.Example.indexOf(QLatin1String(": ")) + 2);
        QStringList names;
        for (const RenameEntry& entry : entries)
            names << BuildNewName(pattern, entry);
        EXPECT_EQ(line.Result, QStringLiteral("\u21D2 ") + names.join(u' ') + QStringLiteral(" \u2026"))
            << pattern.toStdString();
    }
    EXPECT_EQ(counters, 3);
}

// The preview wears the metadata grid's colours: the header on the fixed
// background, the rows on the grid's background, the texts in its font
// colour, and a click on a row changes nothing of that.
TEST_F(RenameDialogTest, PreviewTakesTheColoursOfTheMetadataGrid)
{
    TThemeValues& theme = ThemeValues();
    const TColor saved[] = {theme.ColorExifFont, theme.ColorExifBack, theme.ColorExifFixedBack};
    theme.ColorExifFont = 0x0000C0; // dark red
    theme.ColorExifBack = 0xE0FFE0; // light green
    theme.ColorExifFixedBack = 0xFFE0C0; // light blue
    Disk(QStringLiteral("first-file-with-a-long-name.jpg"));
    const auto dialog = Dialog();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTableView* preview = dialog->dgPreview;
    QHeaderView* header = preview->horizontalHeader();
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    for (const bool clicked : {false, true}) {
        SCOPED_TRACE(clicked ? "after a click" : "as opened");
        if (clicked)
            QTest::mouseClick(preview->viewport(), Qt::LeftButton, {},
                              preview->visualRect(preview->model()->index(0, 2)).center());
        const QImage heading = header->grab().toImage();
        const QImage rows = preview->viewport()->grab().toImage();
        const int column = 2;
        const int left = header->sectionViewportPosition(column);
        EXPECT_TRUE(near(heading.pixelColor(left + 4, heading.height() / 2), ToQColor(theme.ColorExifFixedBack)));
        const QRect cell = preview->visualRect(preview->model()->index(0, column));
        EXPECT_TRUE(near(rows.pixelColor(cell.left() + 1, cell.center().y()), ToQColor(theme.ColorExifBack)));
        // Below the last row the grid's background too.
        EXPECT_TRUE(near(rows.pixelColor(cell.center().x(), rows.height() - 3), ToQColor(theme.ColorExifBack)));
        // Some pixel of the name is the font colour.
        bool ink = false;
        for (int x = cell.left(); x <= cell.right() && !ink; ++x)
            for (int y = cell.top(); y <= cell.bottom() && !ink; ++y)
                ink = near(rows.pixelColor(x, y), ToQColor(theme.ColorExifFont));
        EXPECT_TRUE(ink);
    }
    theme.ColorExifFont = saved[0];
    theme.ColorExifBack = saved[1];
    theme.ColorExifFixedBack = saved[2];
}

TEST_F(RenameDialogTest, DoubleClickInsertsAtTheCaretOnlyWhileThePatternCanChange)
{
    const auto dialog = Dialog();
    QLineEdit* edit = dialog->leReplacementPatterns->Edit();
    edit->setCursorPosition(3);
    TLabelBaslise* counter = TagLabel(*dialog, QStringLiteral("<q1\u20269>"));
    QTest::mouseDClick(counter, Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("<f><q9><e>"));
    QTest::mouseDClick(TagLabel(*dialog, QStringLiteral("Tags:")), Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("<f><q9><e>"));
    dialog->leReplacementPatterns->setEnabled(false);
    QTest::mouseDClick(counter, Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("<f><q9><e>"));
}

TEST_F(RenameDialogTest, PreviewFollowsTypingAndTypedSlashesAndQuestionMarksAreDropped)
{
    Disk(QStringLiteral("a.jpg"));
    const auto dialog = Dialog();
    QLineEdit* edit = dialog->leReplacementPatterns->Edit();
    EXPECT_EQ(dialog->Preview().CellText(0, 3), QStringLiteral("a.jpg"));
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, QStringLiteral("n?\\*:|/-"));
    EXPECT_EQ(edit->text(), QStringLiteral("n-<f><e>"));
    EXPECT_EQ(dialog->Preview().CellText(0, 3), QStringLiteral("n-a.jpg"));
    QApplication::clipboard()->setText(QStringLiteral("?\\"));
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("n-?\\<f><e>"));
}

TEST(RenameColumnRuleTest, TheSumOfTheWidthsStays)
{
    struct Case {
        std::vector<int> Widths;
        std::vector<int> Expected;
    };
    const std::vector<int> designed = {37, 167, 203, 268, 27};
    const Case cases[] = {
        {{37, 217, 203, 268, 27}, {37, 217, 153, 268, 27}},
        {{37, 357, 203, 268, 27}, {37, 355, 15, 268, 27}},
        {{37, 167, 203, 268, 60}, {37, 167, 203, 268, 27}},
        {{10, 167, 203, 268, 27}, {15, 189, 203, 268, 27}},
        {{37, 167, 203, 268, 27}, {37, 167, 203, 268, 27}},
    };
    for (const Case& c : cases) {
        std::vector<int> widths = c.Widths;
        std::vector<int> saved = designed;
        ApplyColumnRule(widths, saved);
        EXPECT_EQ(widths, c.Expected);
        EXPECT_EQ(saved, c.Expected);
    }
}

TEST_F(RenameDialogTest, ColumnRuleRunsOnTheTable)
{
    const auto dialog = Dialog();
    dialog->dgPreview->setColumnWidth(1, 217);
    dialog->ApplyColumnRuleNow();
    EXPECT_EQ(dialog->dgPreview->columnWidth(2), 153);
}

TEST_F(RenameDialogTest, BothConfirmationsGuardTheRun)
{
    Disk(QStringLiteral("a.jpg"));
    Disk(QStringLiteral("b.jpg"));
    const auto dialog = Dialog();
    EXPECT_EQ(Counters(*dialog), QStringLiteral("0/2 0/2 0/2 0/2"));
    dialog->leReplacementPatterns->setText(QStringLiteral("x<e>"));
    {
        ScriptedMessages messages({7});
        dialog->bRename->click();
        EXPECT_EQ(messages.Texts, QStringList{GetLangText(12216)});
    }
    {
        ScriptedMessages messages({6, 7});
        dialog->bRename->click();
        ASSERT_EQ(messages.Texts.size(), 2);
        EXPECT_TRUE(messages.Texts[1].contains(QStringLiteral(" \"(x)\"."))) << messages.Texts[1].toStdString();
    }
    EXPECT_TRUE(Exists(place.path() + QStringLiteral("/a.jpg")));
    EXPECT_TRUE(dialog->bRename->isEnabled());
    ScriptedMessages messages({6, 6});
    dialog->bRename->click();
    WaitForTheRun(*dialog);
    EXPECT_EQ(Counters(*dialog), QStringLiteral("1/2 1/2 0/2 0/2"));
    EXPECT_TRUE(Exists(place.path() + QStringLiteral("/x (2).jpg")));
    EXPECT_EQ(dialog->Preview().CellText(1, 3), QStringLiteral("x (2).jpg"));
    EXPECT_EQ(dialog->Preview().CellText(1, 4), QStringLiteral("\u26A0"));
    EXPECT_FALSE(dialog->bRename->isEnabled());
    EXPECT_FALSE(dialog->leReplacementPatterns->isEnabled());
    EXPECT_TRUE(dialog->bClose->isEnabled());
}

TEST_F(RenameDialogTest, StopDuringTheTwentyFifthFileEndsTheRunAfterTheThirtyFirst)
{
    for (int n = 0; n < 100; ++n)
        Disk(QStringLiteral("f%1.bin").arg(n, 3, 10, QChar(u'0')));
    const auto dialog = Dialog();
    dialog->leReplacementPatterns->setText(QStringLiteral("r<q3><e>"));
    int calls = 0;
    TfRenameNItems* shown = dialog.get();
    zt::test::ScopedRenameCall watch([&calls, shown](const char*, const char*) {
        if (++calls == 25)
            QMetaObject::invokeMethod(shown->bStop, &QPushButton::click, Qt::QueuedConnection);
        return zt::test::ScopedRenameCall::kSystemCall;
    });
    ScriptedMessages messages({6});
    dialog->bRename->click();
    WaitForTheRun(*dialog);
    int processed = 0;
    for (const RenameEntry& entry : dialog->Entries())
        processed += entry.Status != kRenameNotProcessed ? 1 : 0;
    EXPECT_EQ(processed, 31);
    EXPECT_EQ(dialog->Entries()[31].Status, kRenameNotProcessed);
    EXPECT_EQ(dialog->Preview().CellText(31, 4), QString());
    EXPECT_EQ(Counters(*dialog), QStringLiteral("31/100 0/100 0/100 0/100"));

    // Refresh: ready again, the renamed files under their new names.
    dialog->bRefresh->click();
    EXPECT_TRUE(dialog->bRename->isEnabled());
    EXPECT_TRUE(dialog->leReplacementPatterns->isEnabled());
    EXPECT_EQ(Counters(*dialog), QStringLiteral("0/100 0/100 0/100 0/100"));
    EXPECT_EQ(dialog->Entries()[30].Name, QStringLiteral("r031.bin"));
    EXPECT_EQ(dialog->Entries()[31].Name, QStringLiteral("f031.bin"));
    EXPECT_EQ(dialog->Entries()[30].Status, kRenameNotProcessed);
}

TEST_F(RenameDialogTest, RunLogsItsBeginAndEndWithTheDumpLines)
{
    zt::test::LogCapture log;
    Disk(QStringLiteral("a.jpg"))->Attributes |= 0x4;
    TScanItem* refused = Disk(QStringLiteral("b.jpg"));
    Disk(QStringLiteral("c.jpg"));
    const auto dialog = Dialog();
    dialog->leReplacementPatterns->setText(QStringLiteral("n<f><e>"));
    const QByteArray refusedPath = platform::nameToBytes(place.path() + QStringLiteral("/b.jpg"));
    zt::test::ScopedRenameCall refuse([refusedPath](const char* from, const char*) {
        return refusedPath == from ? EACCES : zt::test::ScopedRenameCall::kSystemCall;
    });
    ScriptedMessages messages({6, 1});
    dialog->bRename->click();
    WaitForTheRun(*dialog);
    EXPECT_EQ(Counters(*dialog), QStringLiteral("1/3 0/3 1/3 1/3"));
    ASSERT_EQ(messages.Texts.size(), 2);
    EXPECT_TRUE(messages.Texts[1].contains(GetLangText(11497)));
    EXPECT_EQ(refused->GroupState->State, kItemInFault);
    const QString text = log.text();
    const qsizetype begin = text.indexOf(QStringLiteral("Begin batch renaming"));
    const qsizetype end = text.indexOf(QStringLiteral("End batch renaming"));
    ASSERT_GE(begin, 0);
    ASSERT_GT(end, begin);
    const qsizetype skipped = text.indexOf(QStringLiteral("Not renamed:"), end);
    const qsizetype failed = text.indexOf(QStringLiteral("Rename failed:"), end);
    EXPECT_GT(skipped, end);
    EXPECT_GT(failed, skipped);
    EXPECT_TRUE(text.mid(failed, 400).contains(QStringLiteral("Error=0x00000005")));
}

TEST_F(RenameDialogTest, RunWithoutSelectedFilesStillClearsEarlierMarksAndLogs)
{
    zt::test::LogCapture log;
    TScanItem* unselected = Disk(QStringLiteral("a.jpg"));
    unselected->GroupState->bSelected = false;
    unselected->GroupState->State = kItemInFault;
    const auto dialog = Dialog();
    EXPECT_EQ(dialog->Preview().rowCount(), 0);
    EXPECT_EQ(Counters(*dialog), QStringLiteral("0/0 0/0 0/0 0/0"));
    ScriptedMessages messages({6});
    dialog->bRename->click();
    WaitForTheRun(*dialog);
    EXPECT_EQ(unselected->GroupState->State, kItemInPlace);
    EXPECT_TRUE(log.text().contains(QStringLiteral("End batch renaming")));
    EXPECT_EQ(Counters(*dialog), QStringLiteral("0/0 0/0 0/0 0/0"));
}

// Given the grid's clearing, a run starts by it, once, and only a run does.
TEST_F(RenameDialogTest, ARunStartsByTheGridsClearingOfFailureMarks)
{
    Disk(QStringLiteral("a.jpg"));
    int32_t clearings = 0;
    TfRenameNItems dialog(nullptr, 1, GroupList(), [&clearings] { ++clearings; });
    dialog.bRefresh->click();
    EXPECT_EQ(clearings, 0);
    {
        ScriptedMessages refused({7});
        dialog.bRename->click();
    }
    EXPECT_EQ(clearings, 0);
    ScriptedMessages messages({6});
    dialog.bRename->click();
    WaitForTheRun(dialog);
    EXPECT_EQ(clearings, 1);
}

TEST_F(RenameDialogTest, EscapeDoesNothingAndEnterCloses)
{
    const auto dialog = Dialog();
    dialog->show();
    QTest::keyClick(dialog->leReplacementPatterns->Edit(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog->leReplacementPatterns->Edit(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), kModalResultClose);
}

} // namespace
