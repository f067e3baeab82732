// The server-name dialog as the user meets it: Add follows the text, Enter
// and Escape, the text given back exactly as typed and only on Add.

#include "ui/dialogs/AddServerName.h"

#include "foundation/widgets/LabeledEdit.h"
#include "settings/Lang.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the dialog with `user` acting on it once it shows; answers the modal
// result and leaves the caller's text in `name`.
int32_t runDialog(QString& name, const std::function<void(TfAddServerName&)>& user)
{
    SetAddServerNameExecHook([&user](TfAddServerName& dialog) {
        dialog.show();
        QApplication::processEvents();
        user(dialog);
        QApplication::processEvents();
        // Still open: the user's keys did not end it.
        return dialog.isVisible() ? -1 : dialog.result();
    });
    const int32_t result = ExecuteAddServerName(name);
    SetAddServerNameExecHook({});
    return result;
}

void type(TfAddServerName& dialog, const QString& text)
{
    QTest::keyClicks(dialog.leServerName->Edit(), text);
}

// The English texts, as the program's own table gives them.
class AddServerName : public ::testing::Test {
protected:
    QTemporaryDir langDir;
    void SetUp() override
    {
        auto lang = std::make_shared<TLang>(langDir.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    void TearDown() override { SetLang(nullptr); }
};

TEST_F(AddServerName, TheFormAsDesigned)
{
    QString name;
    TfAddServerName dialog(nullptr, &name);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("fAddServerName"));
    EXPECT_EQ(dialog.size(), QSize(368, 137));
    EXPECT_EQ(dialog.windowTitle(), GetLangText(13700));
    EXPECT_EQ(dialog.leServerName->objectName(), QStringLiteral("leServerName"));
    EXPECT_EQ(dialog.leServerName->EditLabel()->text(), QStringLiteral("Server name"));
    EXPECT_EQ(dialog.bAdd->text(), QStringLiteral("Add"));
    EXPECT_EQ(dialog.bCancel->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(dialog.bAdd->isDefault());
    EXPECT_EQ(dialog.pTop->objectName(), QStringLiteral("pTop"));
}

TEST_F(AddServerName, AddFollowsTheText)
{
    QString name = QStringLiteral("before");
    runDialog(name, [](TfAddServerName& dialog) {
        EXPECT_FALSE(dialog.bAdd->isEnabled());
        type(dialog, QStringLiteral("n"));
        EXPECT_TRUE(dialog.bAdd->isEnabled());
        QTest::keyClick(dialog.leServerName->Edit(), Qt::Key_Backspace);
        EXPECT_FALSE(dialog.bAdd->isEnabled());
        // Enter with nothing typed does nothing.
        QTest::keyClick(dialog.leServerName->Edit(), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    EXPECT_EQ(name, QStringLiteral("before"));
}

// What was typed comes back exactly, blanks included, by Add or by Enter.
TEST_F(AddServerName, TheTextComesBackAsTyped)
{
    struct Case {
        QString typed;
        bool byEnter;
    };
    for (const Case& c : {Case{QStringLiteral("   "), false}, Case{QStringLiteral(" nas "), true},
                          Case{QStringLiteral("\\\\NAS"), true}}) {
        QString name = QStringLiteral("before");
        const int32_t result = runDialog(name, [&c](TfAddServerName& dialog) {
            type(dialog, c.typed);
            if (c.byEnter)
                QTest::keyClick(dialog.leServerName->Edit(), Qt::Key_Return);
            else
                QTest::mouseClick(dialog.bAdd, Qt::LeftButton);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(name, c.typed);
    }
}

// Cancel and the close box cancel; Escape does nothing at all.
TEST_F(AddServerName, CancelCloseAndEscapeLeaveTheTextAlone)
{
    const std::function<void(TfAddServerName&)> ways[] = {
        [](TfAddServerName& dialog) { QTest::mouseClick(dialog.bCancel, Qt::LeftButton); },
        [](TfAddServerName& dialog) { dialog.close(); },
    };
    for (const auto& way : ways) {
        QString name = QStringLiteral("before");
        const int32_t result = runDialog(name, [&way](TfAddServerName& dialog) {
            type(dialog, QStringLiteral("nas"));
            way(dialog);
        });
        EXPECT_NE(result, 1);
        EXPECT_NE(result, -1) << "the dialog closed";
        EXPECT_EQ(name, QStringLiteral("before"));
    }
    QString name = QStringLiteral("before");
    const int32_t result = runDialog(name, [](TfAddServerName& dialog) {
        type(dialog, QStringLiteral("nas"));
        QTest::keyClick(dialog.leServerName->Edit(), Qt::Key_Escape);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(result, -1) << "Escape leaves the dialog open";
    EXPECT_EQ(name, QStringLiteral("before"));
}

} // namespace
