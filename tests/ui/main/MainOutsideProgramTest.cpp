#include "MainWindowFixture.h"
#include "settings/Lang.h"
#include "support/PrivateBus.h"
#include "ui/look/SleepMode.h"
#include "ui/main/scans/MainMessagesOutside.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// The window's real outside on a private bus: the launcher follows the
// window's life and its scans, and the countdown opens over the window.
class MainOutsideProgramTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        if (!zt::test::PrivateBusAvailable())
            GTEST_SKIP() << "dbus-daemon is not installed";
        MainWindowTest::SetUp();
        bus.emplace();
        ASSERT_TRUE(bus->Ready());
        QGuiApplication::setDesktopFileName(QStringLiteral("zentrovo"));
        auto lang = std::make_shared<TLang>(langFolder.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SetLang(nullptr);
        bus.reset();
    }
    QTemporaryDir langFolder;
    std::optional<zt::test::PrivateBusEnvironment> bus;
};

TEST_F(MainOutsideProgramTest, ShowsProgressOnTheLauncherAndOpensTheCountdownOverTheWindow)
{
    zt::test::LauncherListener listener(bus->Connect(QStringLiteral("listener")));
    ASSERT_TRUE(listener.Listening());
    form = std::make_unique<TfMain>(TMainStartOptions{});
    TMainOutsideProgram outside(&*form);
    outside.SetTaskbarProgress(40);
    outside.ShowSleepCountdown(GetLangText(10966));
    auto* countdown = form->findChild<TfSleepMode*>();
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_EQ(countdown->findChild<QLabel*>(QStringLiteral("lMessage"))->text(),
              QStringLiteral("The system will go into sleep mode in 60 seconds."));
    form.reset();

    const QString uri = QStringLiteral("application://zentrovo.desktop");
    const QStringList expected{uri + QStringLiteral(" visible=false"), uri + QStringLiteral(" progress=0.4 visible=true"),
                               uri + QStringLiteral(" visible=false")};
    ASSERT_TRUE(zt::test::SpinUntil([&] { return listener.Updates.size() >= expected.size(); }));
    EXPECT_EQ(listener.Updates, expected);
}

} // namespace
