/*
 * Drives the selection assistant window through a real TScanDrawGrid holding two groups, a, b and
 * c, then d and e. SetUp installs the form maker and a message hook that counts each dialog and
 * answers 1 without showing it. Open fills a TSelectItemsRequest and asks the grid to open its
 * form, which the grid reuses once made. Tests click switches and buttons, then read the counter
 * label or the grid's selection through Selected. TearDown drops the grid before clearing the
 * hooks; the last test shows the form goes with its grid.
 */
#include "SelectItemsTestSupport.h"

#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/ToggleSwitch.h"
#include "model/ScanGroupItemsUpdate.h"
#include "ui/dialogs/SelectItems.h"
#include "platform/FileNames.h"
#include "support/ByteNamedTempDir.h"
#include "support/ScriptedPicker.h"
#include "ui/look/MsgDlg.h"
#include "ui/results/ScanGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace selectitemstest;

// Counts the key presses that reach a control.
class KeyCounter : public QObject {
public:
    int Presses = 0;

protected:
    // Returning false lets every key press go on to the control; the filter only counts.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++Presses;
        return false;
    }
};

class SelectItemsDialogTest : public SelectItemsFixture {
protected:
    void SetUp() override
    {
        SelectItemsFixture::SetUp();
        SetSelectItemsFormMaker(&MakeSelectItemsForm);
        // Each message box is counted and answered with 1 instead of being shown, so a test can
        // check that a bad field produced one.
        SetMsgDlgExecHook([this](TfMsgDlg&) {
            ++messages;
            return int32_t(1);
        });
        grid = std::make_unique<TScanDrawGrid>(nullptr, host, 2);
        grid->resize(900, 600);
        // The sizes give the opening size bounds: d and e at 1 byte are the smallest, c at 3000000
        // bytes the largest.
        a = File(QStringLiteral("/data"), QStringLiteral("a.jpg"), 100, kNoon + 7);
        b = File(QStringLiteral("/data/sub"), QStringLiteral("b.jpg"), 2000, kNoon + 3 * kMinute + 5);
        c = File(QStringLiteral("/other"), QStringLiteral("c.png"), 3000000, kNoon + kMinute);
        d = File(QStringLiteral("/other"), QStringLiteral("d.png"), 1);
        e = File(QStringLiteral("/other"), QStringLiteral("e.png"), 1);
        // One batch hands both groups to the grid, as a scan would.
        TGroupsUpdate batch;
        batch.Init(1);
        batch.AddNewGroup(GroupOf({a, b, c}));
        batch.AddNewGroup(GroupOf({d, e}));
        grid->TakeBatch(batch);
    }
    void TearDown() override
    {
        grid.reset();
        SetMsgDlgExecHook(nullptr);
        SetSelectItemsFormMaker(nullptr);
        SelectItemsFixture::TearDown();
    }

    // Returns null when the grid's form is not a TfSelectItems; each test asserts it is not null
    // before use.
    TfSelectItems* Open(const QString& name = QStringLiteral("a.jpg"), const QString& folder = QStringLiteral("/data"),
                        bool similarMedia = false)
    {
        TSelectItemsRequest request;
        request.bSimilarMedia = similarMedia;
        request.EscapeText = QString();
        request.DateOrder = 1;
        request.bShowHints = true;
        request.FileName = name;
        request.Folder = folder;
        grid->OpenSelectItemsForm(request);
        return dynamic_cast<TfSelectItems*>(grid->SelectItemsForm());
    }

    std::unique_ptr<TScanDrawGrid> grid;
    TScanItem* a = nullptr;
    TScanItem* b = nullptr;
    TScanItem* c = nullptr;
    TScanItem* d = nullptr;
    TScanItem* e = nullptr;
    int messages = 0;
};

TEST_F(SelectItemsDialogTest, EachSwitchEnablesItsControlsAndTheButtonsFollowAnySwitch)
{
    // Not a search for similar media: the similarity test stays off.
    TfSelectItems* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->tsSelectDegSim->isEnabled());
    form->close();

    // With a file under the cell, the name field starts from its extension as a pattern and the
    // folder field from its folder.
    form = Open(QStringLiteral("a.jpg"), QStringLiteral("/data"), true);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->tsSelectDegSim->isEnabled());
    EXPECT_EQ(form->eFilename->text(), QStringLiteral("*.jpg"));
    EXPECT_EQ(form->ePath->text(), QStringLiteral("/data"));
    // EscapeText is empty, so the escape character falls back to the backslash the hint shows.
    EXPECT_TRUE(form->lPathWildcards->text().endsWith(QStringLiteral("Esc.: \\ )")));
    // With every switch off there is nothing to test, so both buttons are disabled.
    EXPECT_FALSE(form->bSelect->isEnabled());
    EXPECT_FALSE(form->bUnselect->isEnabled());

    const struct {
        TToggleSwitch* On;
        QList<QWidget*> Controls;
    } rows[] = {
        {form->tsSelectFilename, {form->eFilename, form->lFilenameWildcards, form->cbSelectFilenameInv}},
        {form->tsSelectInDir,
         {form->ePath, form->bSelectDir, form->cbSelectDirInv, form->leHavingDuplicateInDir,
          form->bHavingDuplicateInDir, form->cbIncludeSubDirs}},
        {form->tsSelectSize, {form->leSizeFrom, form->cbSizeFrom, form->leSizeTo, form->cbSizeTo}},
        {form->tsSelectDateTime, {form->dtpDateTimeFrom, form->dtpDateTimeTo, form->cbSelectDateTimeInv}},
        {form->tsSelectDegSim, {form->leSelectDegSimFrom, form->leSelectDegSimTo, form->cbSelectDegSimInv}},
    };
    // Each switch alone enables its own row and both buttons, and switching it off again returns
    // to the all-off state before the next row.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.On->objectName().toStdString());
        row.On->click();
        for (QWidget* control : row.Controls)
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_TRUE(form->bSelect->isEnabled());
        EXPECT_TRUE(form->bUnselect->isEnabled());
        row.On->click();
        for (QWidget* control : row.Controls)
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_FALSE(form->bSelect->isEnabled());
    }

    // The sub-folder boxes: no wildcard in the folder, a folder named for
    // the duplicate.
    form->tsSelectInDir->click();
    // A wildcard in the folder turns off the subfolder box; the subfolder box for duplicates waits
    // until its own folder field has text.
    form->ePath->setText(QStringLiteral("/data/*"));
    EXPECT_FALSE(form->cbIncludeSubDirs->isEnabled());
    form->ePath->setText(QStringLiteral("/data"));
    EXPECT_TRUE(form->cbIncludeSubDirs->isEnabled());
    EXPECT_FALSE(form->cbHavingDuplicateInDirIncludeSubDirs->isEnabled());
    form->leHavingDuplicateInDir->setText(QStringLiteral("/other"));
    EXPECT_TRUE(form->cbHavingDuplicateInDirIncludeSubDirs->isEnabled());
}

TEST_F(SelectItemsDialogTest, TheOpeningFieldsSelectEveryFileAndTheCounterFollowsTheGrid)
{
    TfSelectItems* form = Open();
    ASSERT_NE(form, nullptr);
    // Five files in the grid, none selected yet.
    EXPECT_EQ(form->lNumSelectedItems->text(), QStringLiteral("Number of duplicates selected: 0/5"));
    EXPECT_EQ(form->leSizeFrom->text(), QStringLiteral("1"));
    EXPECT_EQ(form->cbSizeFrom->currentIndex(), 0);
    // 3000000 bytes rounds up to 3 in unit index 2; the smallest file shows as 1 in bytes.
    EXPECT_EQ(form->leSizeTo->text(), QStringLiteral("3"));
    EXPECT_EQ(form->cbSizeTo->currentIndex(), 2);
    // The upper date is the latest file, b, three minutes and a few ticks past kNoon, cut to its
    // minute.
    EXPECT_EQ(form->dtpDateTimeTo->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
              QStringLiteral("2024-03-01 12:03"));

    // The opening bounds cover every file, so size alone or date alone selects all five.
    for (TToggleSwitch* only : {form->tsSelectSize, form->tsSelectDateTime}) {
        SCOPED_TRACE(only->objectName().toStdString());
        only->click();
        form->bSelect->click();
        EXPECT_EQ(form->lNumSelectedItems->text(), QStringLiteral("Number of duplicates selected: 5/5"));
        form->bUnselectAll->click();
        EXPECT_EQ(form->lNumSelectedItems->text(), QStringLiteral("Number of duplicates selected: 0/5"));
        only->click();
    }

    // A selection the grid makes reaches the counter too.
    grid->Model().SelectItem(a);
    grid->SelectionChanged(false);
    EXPECT_EQ(form->lNumSelectedItems->text(), QStringLiteral("Number of duplicates selected: 1/5"));

    // A bad field of a test that is on: a message, and the selection stays.
    form->tsSelectSize->click();
    form->leSizeTo->setText(QString());
    form->bSelect->click();
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(Selected({a, b, c, d, e}), QStringLiteral("a.jpg"));

    // editingFinished clamps a similarity above 100 down to 100.
    form->leSelectDegSimTo->setText(QStringLiteral("150"));
    emit form->leSelectDegSimTo->editingFinished();
    EXPECT_EQ(form->leSelectDegSimTo->text(), QStringLiteral("100"));
}

TEST_F(SelectItemsDialogTest, CtrlPAndNMoveTheGridsCursorAndStillReachTheFocusedControl)
{
    TfSelectItems* form = Open();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // b, c and e are selected; Ctrl+N and Ctrl+P move the cursor among selected items only.
    for (TScanItem* item : {b, c, e})
        grid->Model().SelectItem(item);
    form->tsSelectFilename->click();
    form->activateWindow();
    form->eFilename->setFocus();
    KeyCounter counter;
    form->eFilename->installEventFilter(&counter);

    // Shift or Alt alongside Ctrl changes nothing; P from b wraps to e and N from e wraps back to
    // b.
    const struct {
        Qt::KeyboardModifiers Modifiers;
        Qt::Key Key;
        TScanItem* Cursor;
    } steps[] = {
        {Qt::ControlModifier, Qt::Key_N, b},
        {Qt::ControlModifier, Qt::Key_N, c},
        {Qt::ControlModifier | Qt::AltModifier, Qt::Key_N, e},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_P, b},
        {Qt::ControlModifier, Qt::Key_P, e},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, Qt::Key_N, b},
        // Without Ctrl nothing moves.
        {Qt::NoModifier, Qt::Key_N, b},
    };
    int presses = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(presses);
        QTest::keyClick(form->eFilename, step.Key, step.Modifiers);
        EXPECT_EQ(grid->Model().CursorItem(), step.Cursor);
        // The count grows at every step, so even a key that moves the cursor also reaches the name
        // field.
        EXPECT_GT(counter.Presses, presses);
        presses = counter.Presses;
    }
    // From b, the next group's button passes over c in the same group and lands on e.
    form->sbSearchSelectedGroupNext->click();
    EXPECT_EQ(grid->Model().CursorItem(), e);
    form->eFilename->removeEventFilter(&counter);

    // Enter presses Select; Escape leaves the window open.
    form->eFilename->setText(QStringLiteral("*.png"));
    // Return runs Select without adding: b is dropped and the three png files are taken.
    QTest::keyClick(form->eFilename, Qt::Key_Return);
    EXPECT_EQ(Selected({a, b, c, d, e}), QStringLiteral("c.png d.png e.png"));
    QTest::keyClick(form->eFilename, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SelectItemsDialogTest, OneAssistantPerGridHiddenWithItsPageAndGoneWithItsGrid)
{
    QPointer<TfSelectItems> form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    // A second Open returns the same form, showing one assistant per grid.
    EXPECT_EQ(Open(), form.data());

    // The slider runs 0 to 255 and the opacity is its value over 255.
    form->tbTransparency->setValue(180);
    EXPECT_NEAR(form->windowOpacity(), 180.0 / 255.0, 0.01);
    form->tbTransparency->setValue(255);
    EXPECT_DOUBLE_EQ(form->windowOpacity(), 1.0);

    grid->HideSelectItemsForm();
    EXPECT_FALSE(form->isVisible());
    grid->ShowSelectItemsForm();
    EXPECT_TRUE(form->isVisible());

    // Its own close: the grid forgets it and it goes.
    form->bClose->click();
    EXPECT_EQ(grid->SelectItemsForm(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());

    // Without a file under the cell, then freed with its grid.
    form = Open(QString(), QString());
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->eFilename->text(), QStringLiteral("*.*"));
    EXPECT_TRUE(form->ePath->text().isEmpty());
    grid.reset();
    EXPECT_TRUE(form.isNull());
}

// The folder picker of the selection: a folder name Qt could not decode is
// refused in words and the picker shown again; a cancel keeps the field's
// text, a folder that is kept takes its place.
TEST_F(SelectItemsDialogTest, TheFolderPickerRefusesANameItCouldNotDecode)
{
    zt::test::ByteNamedTempDir dir;
    // The folder name holds a byte that is not valid UTF-8, so Qt returns it with a replacement
    // character and it names no real folder.
    ASSERT_EQ(::mkdir((platform::nameToBytes(dir.path()) + "/caf\xE9").constData(), 0755), 0);
    const QString decoded = dir.path() + QStringLiteral("/caf") + QChar(QChar::ReplacementCharacter);
    TfSelectItems* form = Open();
    ASSERT_NE(form, nullptr);
    form->tsSelectInDir->click();
    for (const bool cancelSecond : {true, false}) {
        SCOPED_TRACE(cancelSecond ? "then cancelled" : "then a kept folder");
        messages = 0;
        // The picker first answers with the undecodable name, which is refused with one message;
        // the second answer is a cancel or the real folder.
        zt::test::ScriptedPicker script({decoded, cancelSecond ? std::nullopt : std::optional(dir.path())});
        form->bSelectDir->click();
        EXPECT_TRUE(script.AllTaken());
        EXPECT_EQ(messages, 1);
        EXPECT_EQ(form->ePath->text(), cancelSecond ? QStringLiteral("/data") : dir.path());
    }
}

} // namespace
