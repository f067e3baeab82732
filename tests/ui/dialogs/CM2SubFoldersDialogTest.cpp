// The distribution dialog as the user meets it: the boxes the scan offers,
// the preview, the delimiter's check, the order of the criteria, the
// settings, the parent folder and the keys.

#include "CM2SubFoldersTestSupport.h"

#include "foundation/widgets/LabeledEdit.h"
#include "model/ScanGroupCriteria.h"
#include "settings/Settings.h"
#include "settings/SettingsComputedDefaults.h"
#include "support/FileTree.h"
#include "support/TempHome.h"
#include "ui/dialogs/CM2SubFolders.h"
#include "ui/look/FileDialogRunner.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/Tip.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace zt::test;

// This fixture starts every test with an empty prefix, a {} delimiter and the temporary folder as
// the last destination, so previews and stored settings are predictable.
class CM2SubFoldersDialogTest : public subfolderstest::SubFoldersFixture {
protected:
    void SetUp() override
    {
        SubFoldersFixture::SetUp();
        Settings.SubFolderPrefix.set(QString());
        Settings.SubFolderDelimiter.set(QStringLiteral("{}"));
        Settings.LastDestPath.set(dir.path());
        // Message boxes are answered with 1 at once, and their text is kept in Messages so tests
        // can check what the user would have been told.
        SetMsgDlgExecHook([this](TfMsgDlg& dialog) {
            Messages << dialog.Message()->text();
            return 1;
        });
    }
    void TearDown() override
    {
        // Every hook a test may set is cleared here, so none of them outlives its test.
        SetMsgDlgExecHook({});
        SetCM2SubFoldersExecHook({});
        SetFileDialogRunner({});
        SetTipExecHook({});
        SubFoldersFixture::TearDown();
    }

    // The groups are built from a.jpg and b.png. Confirming with OK yields two lines from them,
    // one per group number.
    TDistributionRequest Request()
    {
        TDistributionRequest request;
        request.Criteria = &criteria;
        request.Groups = GroupsOf({File(QStringLiteral("a.jpg")), File(QStringLiteral("b.png"))});
        return request;
    }

    // Runs the dialog through the grid's maker with `user` acting on it once
    // it shows; answers whether the maker confirmed.
    bool Run(const std::function<void(TfCM2SubFolders&)>& user)
    {
        // The hook returns 2 when the dialog is still showing after the user's actions, so a
        // refused or ignored action is told apart from one that closed the dialog. StillOpen
        // records the same fact for the test.
        SetCM2SubFoldersExecHook([&](TfCM2SubFolders& dialog) {
            dialog.show();
            QApplication::processEvents();
            user(dialog);
            QApplication::processEvents();
            StillOpen = dialog.isVisible();
            return StillOpen ? 2 : dialog.result();
        });
        // On OK the maker fills Lines and Folder. On any other outcome the tests expect Lines to
        // stay empty.
        return DistributeWithDialog(Request(), Lines, Folder);
    }

    // Lists the box captions in their on-screen order and marks checked ones with a trailing +, as
    // in "Group Id+".
    static QStringList Captions(const TfCM2SubFolders& dialog)
    {
        QStringList captions;
        for (const QCheckBox* box : dialog.Criteria())
            captions << box->text() + (box->isChecked() ? QStringLiteral("+") : QString());
        return captions;
    }

    TScanCriteria criteria;
    QTemporaryDir dir;
    QStringList Messages;
    QStringList Lines;
    QString Folder;
    bool StillOpen = false;
};

TEST_F(CM2SubFoldersDialogTest, TheScanDecidesTheBoxesAndGroupIdAloneStartsChecked)
{
    {
        QStringList lines;
        QString destination;
        // The mode argument 1 gives the Copy title and 0 the Move title. With only the Group Id
        // box offered, the nested-folders mode stays disabled and Cancel is the default button.
        TfCM2SubFolders dialog(nullptr, 1, &destination, &lines, Request());
        EXPECT_EQ(Captions(dialog), QStringList({"Group Id+"}));
        EXPECT_FALSE(dialog.rbNSubFoldersMode->isEnabled());
        EXPECT_EQ(dialog.lDestSubFolders->text(), QStringLiteral("{<Group Id>}"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Copy to"));
        EXPECT_EQ(dialog.leParentPath->EditLabel()->text(), QStringLiteral("Copy to:"));
        EXPECT_EQ(dialog.bCancel->isDefault(), true);
    }
    // Setting these criteria fields to 0 makes the dialog offer their boxes, unchecked and after
    // Group Id.
    criteria.CritFileExt = 0;
    criteria.CritAudioMetadataAlbum = 0;
    QStringList lines;
    QString destination;
    TfCM2SubFolders dialog(nullptr, 0, &destination, &lines, Request());
    EXPECT_EQ(Captions(dialog), QStringList({"Group Id+", "File extension", "Album"}));
    EXPECT_TRUE(dialog.rbNSubFoldersMode->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Move to"));
    // Each box names its criterion in its Tag property, in the same order as the boxes.
    for (const QCheckBox* box : dialog.Criteria())
        EXPECT_EQ(box->property("Tag").toInt(), int(box == dialog.Criteria()[0] ? sfGroupId
                                                    : box == dialog.Criteria()[1] ? sfFileExtension
                                                                                  : sfAlbum));
}

TEST_F(CM2SubFoldersDialogTest, ThePreviewFollowsBoxesModeAndEdits)
{
    criteria.CritFileExt = 0;
    QStringList lines;
    QString destination;
    TfCM2SubFolders dialog(nullptr, 1, &destination, &lines, Request());
    // In one-folder mode, the checked criteria are each wrapped in the {} delimiter and run
    // together. Nested mode joins them with / instead and disables the prefix edit.
    dialog.Criteria()[1]->setChecked(true);
    EXPECT_EQ(dialog.lDestSubFolders->text(), QStringLiteral("{<Group Id>}{<File extension>}"));
    dialog.rbNSubFoldersMode->click();
    EXPECT_EQ(dialog.lDestSubFolders->text(), QStringLiteral("<Group Id>/<File extension>"));
    EXPECT_FALSE(dialog.lePrefix->isEnabled());
    EXPECT_FALSE(dialog.imNSubFoldersMode->isHidden());
    // Unchecking all boxes empties the preview and disables OK. The prefix alone then forms the
    // preview, and Select All puts both criteria back after it.
    dialog.miUnselectAll->trigger();
    EXPECT_EQ(dialog.lDestSubFolders->text(), QString());
    EXPECT_FALSE(dialog.bOk->isEnabled());
    dialog.rb1SubFolderMode->click();
    dialog.lePrefix->setText(QStringLiteral("Dup"));
    EXPECT_EQ(dialog.lDestSubFolders->text(), QStringLiteral("Dup"));
    dialog.miSelectAll->trigger();
    EXPECT_TRUE(dialog.bOk->isEnabled());
    EXPECT_EQ(dialog.lDestSubFolders->text(), QStringLiteral("Dup{<Group Id>}{<File extension>}"));
}

TEST_F(CM2SubFoldersDialogTest, ForbiddenDelimiterCharactersNeverStay)
{
    QStringList lines;
    QString destination;
    TfCM2SubFolders dialog(nullptr, 1, &destination, &lines, Request());
    // Typing "a:" keeps only "a", and the cleaned value is stored at once. From these cases, only
    // the two-character {} wraps names: "a" and "abc" both leave the bare <Group Id>.
    dialog.leDelimiter->Edit()->clear();
    QTest::keyClicks(dialog.leDelimiter->Edit(), QStringLiteral("a:"));
    EXPECT_EQ(dialog.leDelimiter->text(), QStringLiteral("a"));
    EXPECT_EQ(Settings.SubFolderDelimiter.get(), QStringLiteral("a"));
    EXPECT_EQ(dialog.lDestSubFolders->text(), QStringLiteral("<Group Id>"));

    // A stored delimiter loses its forbidden characters when the dialog
    // opens; one of three characters stays, and names nothing.
    Settings.SubFolderDelimiter.set(QStringLiteral("<|"));
    TfCM2SubFolders cleaned(nullptr, 1, &destination, &lines, Request());
    EXPECT_EQ(cleaned.leDelimiter->text(), QString());
    EXPECT_EQ(Settings.SubFolderDelimiter.get(), QString());
    // A stored delimiter without forbidden characters is shown unchanged.
    Settings.SubFolderDelimiter.set(QStringLiteral("abc"));
    TfCM2SubFolders stored(nullptr, 1, &destination, &lines, Request());
    EXPECT_EQ(stored.leDelimiter->text(), QStringLiteral("abc"));
    EXPECT_EQ(stored.lDestSubFolders->text(), QStringLiteral("<Group Id>"));
}

TEST_F(CM2SubFoldersDialogTest, UpAndDownMoveCheckedCriteriaPastUncheckedOnes)
{
    criteria.CritFileExt = 0;
    criteria.CritFilePath = 0;
    criteria.CritFileDay = 0;
    QStringList lines;
    QString destination;
    TfCM2SubFolders dialog(nullptr, 1, &destination, &lines, Request());
    // The four boxes are Group Id, File extension, File path and Day, so index 3 is Day. Group Id
    // starts checked and Day is checked here.
    QCheckBox* day = dialog.Criteria()[3];
    day->setChecked(true);
    const int dayTop = day->y();
    const int groupTop = dialog.Criteria()[0]->y();

    // PreparePopup fits the menu to the widget under it. Day, checked and in last place, can move
    // up but not down.
    dialog.PreparePopup(day);
    EXPECT_TRUE(dialog.miUp->isVisible() && dialog.miUp->isEnabled());
    EXPECT_FALSE(dialog.miDown->isEnabled());
    // Up moves Day past both unchecked boxes to the place of the previous checked one, Group Id,
    // and the two swap their screen positions. The unchecked boxes stay where they were, and the
    // preview follows the new order.
    dialog.miUp->trigger();
    EXPECT_EQ(Captions(dialog), QStringList({"Day+", "File extension", "File path", "Group Id+"}));
    EXPECT_EQ(day->y(), groupTop);
    EXPECT_EQ(dialog.Criteria()[3]->y(), dayTop);
    EXPECT_EQ(dialog.lDestSubFolders->text(), QStringLiteral("{<Day>}{<Group Id>}"));

    // An unchecked box shows the move items but enables neither of them.
    dialog.PreparePopup(dialog.Criteria()[1]);
    EXPECT_TRUE(dialog.miUp->isVisible());
    EXPECT_FALSE(dialog.miUp->isEnabled());
    EXPECT_FALSE(dialog.miDown->isEnabled());

    dialog.PreparePopup(day);
    EXPECT_FALSE(dialog.miUp->isEnabled());
    EXPECT_TRUE(dialog.miDown->isEnabled());
    dialog.miDown->trigger();
    EXPECT_EQ(Captions(dialog), QStringList({"Group Id+", "File extension", "File path", "Day+"}));

    // Over the list itself the move items and their separator are hidden, and triggering Up there
    // changes nothing.
    dialog.PreparePopup(dialog.sbCriteria);
    EXPECT_FALSE(dialog.miUp->isVisible());
    EXPECT_FALSE(dialog.miDown->isVisible());
    EXPECT_FALSE(dialog.miSeparator0->isVisible());
    EXPECT_TRUE(dialog.miSelectAll->isVisible());
    dialog.miUp->trigger();
    EXPECT_EQ(Captions(dialog), QStringList({"Group Id+", "File extension", "File path", "Day+"}));
}

TEST_F(CM2SubFoldersDialogTest, TheWheelScrollsTheListOneLineANotch)
{
    // Switching on this many criteria makes the list taller than its view, so the scroll bar has
    // room to move.
    criteria.CritFileName = criteria.CritFileExt = criteria.CritFilePath = criteria.CritFileDay = 0;
    criteria.CritFileDateTime.bActive = criteria.CritFileSize.bActive = true;
    criteria.CritVideoCodec = true;
    QStringList lines;
    QString destination;
    TfCM2SubFolders dialog(nullptr, 1, &destination, &lines, Request());
    dialog.show();
    QApplication::processEvents();
    QScrollBar* bar = dialog.sbCriteria->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QWidget* viewport = dialog.sbCriteria->viewport();
    const QPointF at(20, 20);
    // One notch is 120 wheel units. One notch down moves the bar 24 pixels, one line, and one
    // notch up brings it back to 0.
    QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    EXPECT_EQ(bar->value(), 24);
    QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &up);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(CM2SubFoldersDialogTest, PrefixAndDelimiterAreKeptEvenOnCancelTheParentOnlyOnOk)
{
    const QString stored = dir.path();
    const QString chosen = dir.path() + QStringLiteral("/out");
    makeFolder(chosen);
    // Cancel still stores the typed prefix. It leaves the stored parent as it was and gives no
    // lines.
    EXPECT_FALSE(Run([&](TfCM2SubFolders& dialog) {
        QTest::keyClicks(dialog.lePrefix->Edit(), QStringLiteral("P_"));
        dialog.leParentPath->setText(chosen);
        dialog.bCancel->click();
    }));
    EXPECT_FALSE(StillOpen);
    EXPECT_EQ(Settings.SubFolderPrefix.get(), QStringLiteral("P_"));
    EXPECT_EQ(Settings.LastDestPath.get(), stored);
    EXPECT_TRUE(Lines.isEmpty());

    // The second run offers the stored prefix. OK stores the chosen parent and returns one line
    // per group: the prefix, then the group number inside the delimiter.
    EXPECT_TRUE(Run([&](TfCM2SubFolders& dialog) {
        EXPECT_EQ(dialog.lePrefix->text(), QStringLiteral("P_"));
        dialog.leParentPath->setText(chosen);
        dialog.bOk->click();
    }));
    EXPECT_EQ(Settings.LastDestPath.get(), chosen);
    EXPECT_EQ(Folder, chosen);
    EXPECT_EQ(Lines, QStringList({"P_{000001}", "P_{000002}"}));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(CM2SubFoldersDialogTest, AParentThatIsNoFolderIsRefusedAndTheDialogStays)
{
    makeFile(dir.path() + QStringLiteral("/file"));
    const QString lossy = dir.path() + QStringLiteral("/caf") + QChar(0xFFFD);
    // A missing folder, a plain file, a relative path, an empty path and a name holding U+FFFD are
    // each refused with one message. The dialog stays open and the old parent stays stored.
    for (const QString& parent : {dir.path() + QStringLiteral("/missing"), dir.path() + QStringLiteral("/file"),
                                  QStringLiteral("relative"), QString(), lossy}) {
        Messages.clear();
        EXPECT_FALSE(Run([&](TfCM2SubFolders& dialog) {
            dialog.leParentPath->setText(parent);
            dialog.bOk->click();
        }));
        EXPECT_TRUE(StillOpen) << parent.toStdString();
        EXPECT_EQ(Messages, QStringList({"Incorrect path. Please enter a valid path."})) << parent.toStdString();
        EXPECT_TRUE(Lines.isEmpty());
        EXPECT_EQ(Settings.LastDestPath.get(), dir.path());
    }
    // None of the refused parents was created on disk.
    EXPECT_EQ(treeOf(dir.path()), QStringList({"file"}));
}

// Never asked before, the destination is the user's home folder, where the
// user may write, not the root of a file system.
TEST_F(CM2SubFoldersDialogTest, TheFirstDestinationIsTheHomeFolder)
{
    zt::test::TempHome home;
    // The default is computed while TempHome is active, so the offered parent must be that
    // temporary home.
    Settings.LastDestPath.set(DefaultLastDestPath());
    QString offered;
    EXPECT_FALSE(Run([&](TfCM2SubFolders& dialog) {
        offered = dialog.leParentPath->text();
        dialog.bCancel->click();
    }));
    EXPECT_EQ(offered, home.path());
}

TEST_F(CM2SubFoldersDialogTest, BrowsingStartsAtTheStoredDestination)
{
    const QString picked = dir.path() + QStringLiteral("/picked");
    makeFolder(picked);
    QString start;
    // The runner replaces the real picker. It records where browsing started, checks that folders
    // are asked for, and accepts the picked folder without a native dialog.
    SetFileDialogRunner([&](QFileDialog& picker) {
        start = picker.directory().absolutePath();
        EXPECT_EQ(picker.fileMode(), QFileDialog::Directory);
        picker.setOption(QFileDialog::DontUseNativeDialog);
        picker.selectFile(picked);
        return int(QDialog::Accepted);
    });
    // The edit's text does not steer the picker: browsing starts at the stored destination, and
    // the pick then replaces the edit's text.
    EXPECT_FALSE(Run([&](TfCM2SubFolders& dialog) {
        dialog.leParentPath->setText(QStringLiteral("/somewhere/else"));
        dialog.bPath->click();
        EXPECT_EQ(dialog.leParentPath->text(), picked);
        dialog.bCancel->click();
    }));
    EXPECT_EQ(start, dir.path());
}

TEST_F(CM2SubFoldersDialogTest, EnterCancelsAndEscapeDoesNothing)
{
    // Escape is ignored, so the hook still sees the dialog open.
    EXPECT_FALSE(Run([](TfCM2SubFolders& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }));
    EXPECT_TRUE(StillOpen);
    // Enter in the prefix edit closes the dialog without confirming, because Cancel is the default
    // button, and no lines come back.
    EXPECT_FALSE(Run([](TfCM2SubFolders& dialog) {
        dialog.lePrefix->Edit()->setFocus();
        QTest::keyClick(dialog.lePrefix->Edit(), Qt::Key_Return);
    }));
    EXPECT_FALSE(StillOpen);
    EXPECT_TRUE(Lines.isEmpty());
}

// The painted parts of a picture label that its picture fills, one
// rectangle per band of rows, in its parent's coordinates.
std::vector<QRect> paintedBands(const QLabel& picture)
{
    const QImage shot = picture.pixmap().toImage();
    // The picture must fill the label exactly, so that pixel coordinates are label coordinates.
    EXPECT_EQ(shot.size(), picture.size());
    std::vector<QRect> bands;
    bool inBand = false;
    // The loop scans the image row by row. A row with any non-transparent pixel gives a
    // one-pixel-high rectangle from its leftmost to its rightmost such pixel. Consecutive such
    // rows are merged into one band, and a blank row ends the band.
    for (int y = 0; y < shot.height(); ++y) {
        int left = shot.width(), right = -1;
        for (int x = 0; x < shot.width(); ++x)
            if (qAlpha(shot.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = x;
            }
        if (right < 0) {
            inBand = false;
            continue;
        }
        const QRect line(left, y, right - left + 1, 1);
        if (inBand)
            bands.back() |= line;
        else
            bands.push_back(line);
        inBand = true;
    }
    // Adding the label's position moves each band from the label's coordinates into its parent's.
    for (QRect& band : bands)
        band.translate(picture.pos());
    return bands;
}

// The round step numbers beside the criteria, the parent folder and the
// mode stand left of those controls: they cover no control, and their
// picture leaves every control free to be clicked. The dialog keeps its
// size over a main window at either screen size.
TEST_F(CM2SubFoldersDialogTest, TheStepNumbersStandBesideTheirStepsCoveringNothing)
{
    // Each screen size is tried with the dialog owned by a shown window of that size.
    for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(screen.width());
        QWidget owner;
        owner.resize(screen);
        owner.show();
        QStringList lines;
        QString destination = dir.path();
        TfCM2SubFolders dialog(&owner, 1, &destination, &lines, Request());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const auto inTop = [&](const QWidget* control) {
            return QRect(control->mapTo(dialog.pTop, QPoint(0, 0)), control->size());
        };
        const std::vector<QRect> badges = paintedBands(*dialog.im123);
        // Bands are collected top to bottom, so the three badges belong to the criteria, the
        // parent folder and the mode, in that order.
        ASSERT_EQ(badges.size(), 3u);
        const struct {
            const char* step;
            const QWidget* control;
        } steps[] = {{"criteria", dialog.sbCriteria},
                     {"parent folder", dialog.leParentPath->Edit()},
                     {"1 folder", dialog.rb1SubFolderMode}};
        for (size_t n = 0; n < 3; ++n) {
            SCOPED_TRACE(steps[n].step);
            const QRect control = inTop(steps[n].control);
            // Each badge must end left of its control and overlap it vertically. The picture's
            // whole rectangle, not only its painted part, must also miss the control.
            EXPECT_LT(badges[n].right(), control.left()) << "the badge ends at " << badges[n].right();
            EXPECT_TRUE(badges[n].top() <= control.bottom() && control.top() <= badges[n].bottom())
                << "the badge stands beside its step";
            EXPECT_FALSE(dialog.im123->geometry().intersects(control)) << "the picture lies over the control";
        }
        // No painted badge may touch any other visible direct child of pTop.
        for (const QWidget* control : dialog.pTop->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control == dialog.im123 || !control->isVisible())
                continue;
            for (const QRect& badge : badges)
                EXPECT_FALSE(badge.intersects(control->geometry())) << control->objectName().toStdString();
        }
    }
}

TEST_F(CM2SubFoldersDialogTest, TheHelpBoxShowsItsText)
{
    QString shown;
    // The tip hook copies the help text and closes the tip, so the run can go on to Cancel.
    SetTipExecHook([&](TfTip& tip) {
        shown = tip.findChild<QTextBrowser*>()->toPlainText();
        tip.close();
    });
    Run([](TfCM2SubFolders& dialog) {
        dialog.bHelp->click();
        dialog.bCancel->click();
    });
    EXPECT_TRUE(shown.contains(QStringLiteral("This tool allows you to distribute"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("3) 1 folder / N nested folders:"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Check 1 folder to place each group in a single folder")))
        << shown.toStdString();
}

} // namespace
