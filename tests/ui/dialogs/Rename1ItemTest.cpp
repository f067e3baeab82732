#include "RenameTestSupport.h"

#include "support/LogCapture.h"
#include "ui/dialogs/Rename1Item.h"
#include "ui/look/MsgDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace renametest;

namespace {

class Rename1ItemTest : public RenameFixture {
protected:
    void SetUp() override
    {
        RenameFixture::SetUp();
        ASSERT_TRUE(place.isValid());
        SetMsgDlgExecHook([this](TfMsgDlg& dialog) {
            Messages << dialog.Message()->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            return 1;
        });
    }
    void TearDown() override
    {
        SetMsgDlgExecHook({});
        RenameFixture::TearDown();
    }

    TScanItem* Disk(const QString& name, const QByteArray& content)
    {
        WriteFile(place.path() + u'/' + name, content);
        return Selected(place.path(), name, uint64_t(content.size()));
    }

    // Types `name` over the whole edit and presses Enter; the dialog's result.
    int Rename(TScanItem* item, const QString& name)
    {
        TfRename1Item dialog(nullptr, *item);
        dialog.show();
        dialog.eFilename->selectAll();
        dialog.eFilename->del();
        QTest::keyClicks(dialog.eFilename, name);
        QTest::keyClick(dialog.eFilename, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    }

    QTemporaryDir place;
    QStringList Messages;
};

TEST_F(Rename1ItemTest, OpensWithTheBaseNameSelected)
{
    const struct {
        const char* Name;
        const char* Selected;
    } cases[] = {{"photo.jpg", "photo"}, {"archive.tar.gz", "archive.tar"}, {"README", "README"}, {".htaccess", ""}};
    for (const auto& c : cases) {
        TScanItem* item = Selected(QStringLiteral("/p"), QString::fromLatin1(c.Name));
        TfRename1Item dialog(nullptr, *item);
        EXPECT_EQ(dialog.eFilename->text(), QString::fromLatin1(c.Name));
        EXPECT_EQ(dialog.eFilename->selectedText(), QString::fromLatin1(c.Selected)) << c.Name;
    }
}

TEST_F(Rename1ItemTest, EnterRenamesAndTheItemCarriesTheNewName)
{
    TScanItem* item = Disk(QStringLiteral("photo.jpg"), "p");
    EXPECT_EQ(Rename(item, QStringLiteral("holiday.jpg")), 1);
    EXPECT_EQ(*item->Name, QStringLiteral("holiday.jpg"));
    EXPECT_TRUE(Exists(place.path() + QStringLiteral("/holiday.jpg")));
    EXPECT_TRUE(Messages.isEmpty());
}

// A refused name is said in words, and the dialog stays with what was
// typed until the user mends it or cancels.
TEST_F(Rename1ItemTest, RefusedNamesAreSaidInWordsAndTheDialogKeepsTheTypedName)
{
    TScanItem* item = Disk(QStringLiteral("a.jpg"), "a");
    WriteFile(place.path() + QStringLiteral("/b.jpg"), "b");
    const struct {
        const char* Name;
        int32_t Words;
    } cases[] = {
        {"b.jpg", 60656}, // a file of that name is there
        {"x/y.jpg", 60657},
        {"..", 60657},
        {"", 60657},
    };
    for (const auto& c : cases) {
        zt::test::LogCapture log;
        Messages.clear();
        TfRename1Item dialog(nullptr, *item);
        dialog.show();
        dialog.eFilename->selectAll();
        dialog.eFilename->del();
        QTest::keyClicks(dialog.eFilename, QString::fromLatin1(c.Name));
        QTest::keyClick(dialog.eFilename, Qt::Key_Return);
        ASSERT_EQ(Messages.size(), 1) << c.Name;
        EXPECT_EQ(Messages[0], GetLangText(13560) + QStringLiteral("\n\nError: ") + GetLangText(c.Words)) << c.Name;
        EXPECT_TRUE(dialog.isVisible()) << c.Name;
        EXPECT_EQ(dialog.eFilename->text(), QString::fromLatin1(c.Name));
        EXPECT_TRUE(log.text().contains(QStringLiteral("Rename failed!!!"))) << c.Name;
        dialog.bCancel->click();
        EXPECT_EQ(dialog.result(), 2);
    }
    EXPECT_EQ(*item->Name, QStringLiteral("a.jpg"));
    QFile a(place.path() + QStringLiteral("/a.jpg"));
    QFile b(place.path() + QStringLiteral("/b.jpg"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("a"));
    EXPECT_EQ(b.readAll(), QByteArray("b"));
    EXPECT_FALSE(Exists(place.path() + QStringLiteral("/x")));

    // Mended in the same dialog, the name is taken.
    TfRename1Item dialog(nullptr, *item);
    dialog.show();
    dialog.eFilename->selectAll();
    dialog.eFilename->del();
    QTest::keyClicks(dialog.eFilename, QStringLiteral("b.jpg"));
    QTest::keyClick(dialog.eFilename, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(dialog.eFilename, Qt::Key_Backspace);
    QTest::keyClick(dialog.eFilename, Qt::Key_Backspace);
    QTest::keyClick(dialog.eFilename, Qt::Key_Backspace);
    QTest::keyClicks(dialog.eFilename, QStringLiteral("png"));
    QTest::keyClick(dialog.eFilename, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(*item->Name, QStringLiteral("b.png"));
}

TEST_F(Rename1ItemTest, BlanksTypedAroundTheNameAreKept)
{
    TScanItem* item = Disk(QStringLiteral("a.jpg"), "a");
    EXPECT_EQ(Rename(item, QStringLiteral(" b.jpg ")), 1);
    EXPECT_TRUE(Exists(place.path() + QStringLiteral("/ b.jpg ")));
    EXPECT_EQ(*item->Name, QStringLiteral(" b.jpg "));
}

TEST_F(Rename1ItemTest, EscapeDoesNothingAndCancelAnswersTwo)
{
    TScanItem* item = Disk(QStringLiteral("a.jpg"), "a");
    TfRename1Item dialog(nullptr, *item);
    dialog.show();
    QTest::keyClick(dialog.eFilename, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.bCancel->click();
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_TRUE(Exists(place.path() + QStringLiteral("/a.jpg")));
}

} // namespace
