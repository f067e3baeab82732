#include "HttpTestSupport.h"
#include "app/Proxy.h"
#include "platform/RegistryStore.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "ui/look/MsgDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

namespace {

struct Stored {
    int32_t on;
    QString host;
    int32_t port;
    QString user;
    QString password;
    bool operator==(const Stored&) const = default;
};

Stored stored()
{
    return {Settings.ProxyON.load(), Settings.ProxyHost.get(), Settings.ProxyPort.load(), Settings.ProxyUsername.get(),
            Settings.ProxyPassword.get()};
}

void store(const Stored& values)
{
    Settings.ProxyON.store(values.on);
    Settings.ProxyHost.set(values.host);
    Settings.ProxyPort.store(values.port);
    Settings.ProxyUsername.set(values.user);
    Settings.ProxyPassword.set(values.password);
}

class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultSettings(true);
        SetMsgDlgExecHook([this](TfMsgDlg& dialog) {
            messages << dialog.Message()->text();
            return 1;
        });
    }
    void TearDown() override
    {
        SetMsgDlgExecHook({});
        SetDefaultSettings(true);
    }
    webtest::EnglishTexts english;
    QStringList messages;
};

TEST_F(ProxyTest, ShowsTheStoredValuesEvenWhenOff)
{
    const Stored fresh = stored();
    {
        TfProxy form(nullptr);
        EXPECT_EQ(form.Port()->text(), QStringLiteral("8080"));
        EXPECT_EQ(form.windowTitle(), GetLangText(11851));
        EXPECT_EQ(form.UseProxy()->text(), GetLangText(11860));
    }
    EXPECT_EQ(fresh.port, 8080);

    store({0, QStringLiteral("proxy.lan"), 3128, QStringLiteral("me"), QStringLiteral("pa ss")});
    TfProxy form(nullptr);
    EXPECT_FALSE(form.UseProxy()->isChecked());
    for (QLineEdit* edit : {form.Host(), form.Port(), form.Username(), form.Password()})
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    EXPECT_EQ(form.Host()->text(), QStringLiteral("proxy.lan"));
    EXPECT_EQ(form.Port()->text(), QStringLiteral("3128"));
    EXPECT_EQ(form.Username()->text(), QStringLiteral("me"));
    EXPECT_EQ(form.Password()->text(), QStringLiteral("pa ss"));
    EXPECT_EQ(form.Password()->echoMode(), QLineEdit::Normal);

    form.UseProxy()->click();
    for (QLineEdit* edit : {form.Host(), form.Port(), form.Username(), form.Password()})
        EXPECT_TRUE(edit->isEnabled()) << edit->objectName().toStdString();
}

TEST_F(ProxyTest, OkStoresAllFiveAsTypedAndCancelNothing)
{
    const Stored before{1, QStringLiteral("proxy.lan"), 3128, QStringLiteral("me"), QStringLiteral("secret")};
    store(before);
    {
        TfProxy form(nullptr);
        form.UseProxy()->click();
        form.Host()->setText(QStringLiteral(" other.lan "));
        form.OkButton()->click();
        EXPECT_EQ(form.result(), 1);
    }
    EXPECT_EQ(stored(), (Stored{0, QStringLiteral(" other.lan "), 3128, QStringLiteral("me"), QStringLiteral("secret")}));

    store(before);
    {
        TfProxy form(nullptr);
        form.UseProxy()->click();
        form.Host()->setText(QStringLiteral("changed"));
        form.Port()->setText(QStringLiteral("81"));
        form.CancelButton()->click();
    }
    EXPECT_EQ(stored(), before);
    {
        TfProxy form(nullptr);
        form.Password()->setText(QStringLiteral("changed"));
        form.show();
        form.close();
    }
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ProxyTest, ABadPortIsNamedAndNothingStored)
{
    const Stored before{0, QStringLiteral("proxy.lan"), 3128, QStringLiteral("me"), QStringLiteral("secret")};
    for (const char* port : {"", "0", "65536", "99999"}) {
        store(before);
        messages.clear();
        TfProxy form(nullptr);
        form.show();
        form.UseProxy()->click();
        form.Port()->setText(QString::fromLatin1(port));
        form.OkButton()->click();
        EXPECT_EQ(stored(), before) << port;
        EXPECT_TRUE(form.isVisible()) << port;
        ASSERT_EQ(messages.size(), 1) << port;
        EXPECT_EQ(messages[0], GetLangText1(61601, GetLangText(11864))) << port;
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Port:"))) << port;
        form.Port()->setText(QStringLiteral("65535"));
        form.OkButton()->click();
        EXPECT_EQ(Settings.ProxyPort.load(), 65535) << port;
        EXPECT_EQ(Settings.ProxyON.load(), 1) << port;
    }
    EXPECT_EQ(ProxyPortOf(QStringLiteral("1")), 1);
    EXPECT_EQ(ProxyPortOf(QStringLiteral("-1")), std::nullopt);
    EXPECT_EQ(ProxyPortOf(QStringLiteral("８０")), std::nullopt);
}

// A stored port no proxy can have (a hand-edited settings file) shows as
// none, and never blocks OK while no proxy is used.
TEST_F(ProxyTest, AStoredPortOutOfRangeShowsAsNoneAndBlocksNothingWhenOff)
{
    for (const int32_t port : {0, 70000, -1}) {
        store({0, QStringLiteral("proxy.lan"), port, QStringLiteral("me"), QStringLiteral("secret")});
        messages.clear();
        {
            TfProxy form(nullptr);
            EXPECT_TRUE(form.Port()->text().isEmpty()) << port;
            form.Host()->setText(QStringLiteral("other.lan"));
            form.OkButton()->click();
            EXPECT_EQ(form.result(), 1) << port;
        }
        EXPECT_TRUE(messages.isEmpty()) << port;
        EXPECT_EQ(stored(), (Stored{0, QStringLiteral("other.lan"), port, QStringLiteral("me"), QStringLiteral("secret")}))
            << port;
    }
}

TEST_F(ProxyTest, TabOrderFollowsTheForm)
{
    TfProxy form(nullptr);
    form.UseProxy()->click();
    form.show();
    QStringList order;
    QWidget* widget = form.UseProxy();
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != form.UseProxy());
    EXPECT_EQ(order, (QStringList{QStringLiteral("cbUseProxy"), QStringLiteral("leHost"), QStringLiteral("lePort"),
                                  QStringLiteral("leUsername"), QStringLiteral("lePassword"), QStringLiteral("bOk"),
                                  QStringLiteral("bCancel")}));
}

TEST_F(ProxyTest, ThePasswordIsSavedInTheUsersOwnSettingsFile)
{
    store({1, QStringLiteral("proxy.lan"), 3128, QStringLiteral("me"), QStringLiteral("secret")});
    RegistrySaveStep1();
    struct stat facts {};
    const QString file = platform::RegistryStore::global().filePath();
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &facts), 0) << file.toStdString();
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
}

} // namespace
