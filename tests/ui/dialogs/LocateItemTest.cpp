// The locate dialog as the user meets it: the text handed back trimmed with
// its case, Cancel and Escape, browsing from the text's folder, and a path
// that is not UTF-8 coming back as it was given.

#include "ui/dialogs/LocateItem.h"

#include "foundation/StringtoolsTrim.h"
#include "foundation/widgets/LabeledEdit.h"
#include "settings/Lang.h"
#include "support/FileTree.h"
#include "ui/look/FileDialogRunner.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zt::test;

class LocateItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TheFormAsDesigned compares captions with the texts this language object supplies, so
        // every test installs it first.
        auto lang = std::make_shared<TLang>(langDir.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    void TearDown() override
    {
        // Run's hook and the file-dialog runners capture locals by reference; clearing them stops
        // a later test from calling into a finished test's frame.
        SetLocateItemExecHook({});
        SetFileDialogRunner({});
        SetLang(nullptr);
    }

    // Runs the dialog through the grid's maker with `user` acting on it once
    // it shows; answers whether the user located.
    bool Run(QString& path, const std::function<void(TfLocateItem&)>& user)
    {
        // The hook stands in for the dialog's modal run: the user callback acts between event
        // passes, and a dialog still visible afterwards returns 2 instead of its result, as
        // StillOpen records.
        SetLocateItemExecHook([&](TfLocateItem& dialog) {
            dialog.show();
            QApplication::processEvents();
            user(dialog);
            QApplication::processEvents();
            StillOpen = dialog.isVisible();
            return StillOpen ? 2 : dialog.result();
        });
        // path is the starting text and, on locating, receives the trimmed result.
        return AskLocateWithDialog(nullptr, path);
    }

    static void Retype(TfLocateItem& dialog, const QString& text)
    {
        // Clearing first and typing key by key makes the edit hold exactly text, entered as a user
        // would.
        dialog.lePathFilename->Edit()->clear();
        QTest::keyClicks(dialog.lePathFilename->Edit(), text);
    }

    QTemporaryDir langDir;
    bool StillOpen = false;
};

TEST_F(LocateItemTest, TheFormAsDesigned)
{
    QString path = QStringLiteral("/a/b.jpg");
    TfLocateItem dialog(nullptr, true, &path);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Locate a duplicate"));
    EXPECT_EQ(dialog.lePathFilename->EditLabel()->text(), QStringLiteral("File name to locate"));
    EXPECT_EQ(dialog.lePathFilename->text(), path);
    EXPECT_EQ(dialog.bSearch->text(), QStringLiteral("Locate"));
    EXPECT_EQ(dialog.bCancel->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(dialog.bSearch->isDefault());
    EXPECT_EQ(dialog.property("ShowHint").toBool(), true);
}

TEST_F(LocateItemTest, LocateHandsBackTheTrimmedTextWithItsCase)
{
    struct Case {
        const char* typed;
        const char* located;
    } cases[] = {
        {"  /Photos/IMG_01.JPG  ", "/Photos/IMG_01.JPG"},
        {"\t/a b/c d.png\t ", "/a b/c d.png"},
        {"   ", ""},
    };
    // A text of spaces alone still locates, handing back an empty path.
    for (const Case& c : cases) {
        QString path = QStringLiteral("/start.jpg");
        EXPECT_TRUE(Run(path, [&](TfLocateItem& dialog) {
            Retype(dialog, QString::fromUtf8(c.typed));
            dialog.bSearch->click();
        }));
        EXPECT_EQ(path, QString::fromUtf8(c.located)) << c.typed;
    }
    // NUL and character 31 count as controls and are trimmed like spaces.
    EXPECT_EQ(TrimSpacesAndControls(QString(QChar(0)) + QStringLiteral("x") + QChar(31)), QStringLiteral("x"));
}

TEST_F(LocateItemTest, CancelEscapeAndTheCloseBoxLeaveTheCallersText)
{
    const QString given = QStringLiteral("/Photos/IMG_01.JPG");
    QString path = given;
    EXPECT_FALSE(Run(path, [](TfLocateItem& dialog) {
        Retype(dialog, QStringLiteral("/other"));
        dialog.bCancel->click();
    }));
    EXPECT_EQ(path, given);

    EXPECT_FALSE(Run(path, [](TfLocateItem& dialog) {
        Retype(dialog, QStringLiteral("/other"));
        // Escape in the edit leaves the dialog showing, so Run answers false through the
        // still-open branch and the caller's text stays.
        QTest::keyClick(dialog.lePathFilename->Edit(), Qt::Key_Escape);
    }));
    EXPECT_TRUE(StillOpen);
    EXPECT_EQ(path, given);

    // The close box hides the dialog, so its own result, not 2, decides the answer.
    EXPECT_FALSE(Run(path, [](TfLocateItem& dialog) { dialog.close(); }));
    EXPECT_FALSE(StillOpen);
    EXPECT_EQ(path, given);

    // Enter locates, whatever has the focus.
    EXPECT_TRUE(Run(path, [](TfLocateItem& dialog) {
        Retype(dialog, QStringLiteral(" /other "));
        dialog.bSelectDir->setFocus();
        // The surrounding spaces of " /other " are trimmed here as well.
        QTest::keyClick(dialog.bSelectDir, Qt::Key_Return);
    }));
    EXPECT_EQ(path, QStringLiteral("/other"));
}

TEST_F(LocateItemTest, BrowsingStartsInTheTextsFolderWithItsName)
{
    QTemporaryDir dir;
    const QString photos = dir.path() + QStringLiteral("/photos");
    makeFolder(photos);
    makeFolder(dir.path() + QStringLiteral("/Other"));
    const QString chosen = dir.path() + QStringLiteral("/Other/b.png");
    makeFile(chosen);
    QString start;
    QString name;
    int answer = QDialog::Accepted;
    // Forcing the non-native dialog lets the test read the start folder and preselected file and
    // select chosen before answer decides the outcome.
    SetFileDialogRunner([&](QFileDialog& picker) {
        picker.setOption(QFileDialog::DontUseNativeDialog);
        start = picker.directory().absolutePath();
        name = picker.selectedFiles().value(0);
        EXPECT_EQ(picker.fileMode(), QFileDialog::ExistingFile);
        picker.selectFile(chosen);
        return answer;
    });
    QString path = photos + QStringLiteral("/a.jpg");
    EXPECT_FALSE(Run(path, [&](TfLocateItem& dialog) {
        dialog.bSelectDir->click();
        // Browsing opens in the folder of the edit's path with its file name preselected, and an
        // accepted pick replaces the text.
        EXPECT_EQ(start, photos);
        EXPECT_TRUE(name.endsWith(QStringLiteral("/a.jpg"))) << name.toStdString();
        EXPECT_EQ(dialog.lePathFilename->text(), chosen);
        // A cancelled pick keeps the text.
        answer = QDialog::Rejected;
        Retype(dialog, photos + QStringLiteral("/c.jpg"));
        dialog.bSelectDir->click();
        EXPECT_EQ(dialog.lePathFilename->text(), photos + QStringLiteral("/c.jpg"));
        dialog.bCancel->click();
    }));
}

TEST_F(LocateItemTest, OddTextsRaiseNothing)
{
    // Every pick is cancelled here, so each odd text must survive the picker unchanged and then
    // come back trimmed; the empty and all-space texts locate as empty.
    SetFileDialogRunner([](QFileDialog&) { return int(QDialog::Rejected); });
    for (const QString& text : {QStringLiteral("/a") + QChar(0) + QStringLiteral("b.jpg"), QStringLiteral("   "),
                                QStringLiteral("no folder"), QStringLiteral("/"), QString()}) {
        QString path = text;
        EXPECT_TRUE(Run(path, [&](TfLocateItem& dialog) {
            dialog.bSelectDir->click();
            EXPECT_EQ(dialog.lePathFilename->text(), text);
            dialog.bSearch->click();
        }));
        EXPECT_EQ(path, TrimSpacesAndControls(text));
    }
}

TEST_F(LocateItemTest, AStartTextThatIsNotUtf8ComesBackUnchanged)
{
    const QString exact = QStringLiteral("/data/caf") + QChar(0xDC00 + 0xE9) + QStringLiteral(".jpg");
    QString path = exact;
    EXPECT_TRUE(Run(path, [](TfLocateItem& dialog) {
        // The edit shows the lone surrogate as U+FFFD, yet an untouched text hands back the
        // caller's exact string.
        EXPECT_EQ(dialog.lePathFilename->text(), QStringLiteral("/data/caf\uFFFD.jpg"));
        dialog.bSearch->click();
    }));
    EXPECT_EQ(path, exact);

    // Once edited, the text is what the user typed.
    EXPECT_TRUE(Run(path, [](TfLocateItem& dialog) {
        // Deleting the last character makes the edit's text, replacement character included, the
        // result.
        QTest::keyClick(dialog.lePathFilename->Edit(), Qt::Key_End);
        QTest::keyClick(dialog.lePathFilename->Edit(), Qt::Key_Backspace);
        dialog.bSearch->click();
    }));
    EXPECT_EQ(path, QStringLiteral("/data/caf\uFFFD.jp"));
}

} // namespace
