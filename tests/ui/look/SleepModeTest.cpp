#include "settings/Lang.h"
#include "support/LogCapture.h"
#include "support/PrivateBus.h"
#include "ui/look/SleepMode.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using zt::test::Login1StandIn;
using zt::test::SpinFor;

// The countdown with its timer stepped by the test, over a login1 of the
// test's own that accepts.
class SleepModeTest : public zt::test::PrivateBusTest {
protected:
    void SetUp() override
    {
        zt::test::PrivateBusTest::SetUp();
        // A skipped or failed bus setup leaves nothing to build on, so the rest of the setup is
        // not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        InitThemeValues();
        auto lang = std::make_shared<TLang>(langFolder.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
        login1.emplace(Connect(QStringLiteral("login1")), BusAddress());
        ASSERT_TRUE(login1->Registered());
        owner.setGeometry(200, 150, 900, 600);
        owner.show();
    }
    void TearDown() override
    {
        SetLang(nullptr);
        login1.reset();
        zt::test::PrivateBusTest::TearDown();
    }

    TfSleepMode* Open() { return Open(GetLangText(10966)); }
    TfSleepMode* Open(const QString& text)
    {
        auto* countdown = new TfSleepMode(&owner, text);
        // With the real timer stopped, only the test's own tTimerTimer calls move the countdown.
        countdown->Timer()->stop();
        countdown->show();
        return countdown;
    }
    static QString Message(const TfSleepMode* countdown)
    {
        return countdown->findChild<QLabel*>(QStringLiteral("lMessage"))->text();
    }
    static void Gone(QPointer<TfSleepMode>& countdown)
    {
        // Windows that delete themselves wait for DeferredDelete events; sending those now makes
        // the QPointer null if the window is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(countdown.isNull());
    }

    QTemporaryDir langFolder;
    QWidget owner;
    std::optional<Login1StandIn> login1;
};

// Tick 59 reaches "1 seconds". The 60th tick calls Suspend and leaves the text unchanged, so 0 is
// never shown. The window then deletes itself and the sleep is logged.
TEST_F(SleepModeTest, CountsDownFrom60AndSleepsAtTheEndWithoutShowing0)
{
    zt::test::LogCapture log;
    QPointer<TfSleepMode> countdown = Open();
    EXPECT_EQ(Message(countdown), QStringLiteral("The system will go into sleep mode in 60 seconds."));
    countdown->tTimerTimer();
    EXPECT_EQ(Message(countdown), QStringLiteral("The system will go into sleep mode in 59 seconds."));
    for (int tick = 2; tick <= 59; ++tick)
        countdown->tTimerTimer();
    EXPECT_EQ(Message(countdown), QStringLiteral("The system will go into sleep mode in 1 seconds."));
    // No call may leave before the last tick.
    SpinFor(100);
    EXPECT_TRUE(login1->Calls.isEmpty());

    countdown->tTimerTimer();
    EXPECT_EQ(Message(countdown), QStringLiteral("The system will go into sleep mode in 1 seconds."));
    ASSERT_TRUE(zt::test::SpinUntil([&] { return login1->Answered == 1; }));
    EXPECT_EQ(login1->Calls, QStringList{QStringLiteral("Suspend(false)")});
    Gone(countdown);
    EXPECT_TRUE(zt::test::SpinUntil([&] { return log.count(QStringLiteral("ZTV is hibernating")) == 1; }));
}

TEST_F(SleepModeTest, CancelOrTheCloseBoxAtAnyTickStopsItWithoutACall)
{
    // Tick 59 is the last before the call; it gets a longer wait so that a call still pending
    // would show up.
    for (int ticks : {0, 1, 30, 59})
        for (bool closeBox : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 ticks, %2").arg(ticks).arg(closeBox ? "close box" : "Cancel").toStdString());
            zt::test::LogCapture log;
            QPointer<TfSleepMode> countdown = Open();
            for (int tick = 0; tick < ticks; ++tick)
                countdown->tTimerTimer();
            if (closeBox)
                countdown->close();
            else
                QTest::mouseClick(countdown->findChild<QPushButton*>(QStringLiteral("bCancel")), Qt::LeftButton);
            // The log length is recorded before deletion, so any line written after the stop fails
            // the check.
            const qsizetype lines = log.text().size();
            Gone(countdown);
            SpinFor(ticks == 59 ? 1200 : 50);
            EXPECT_TRUE(login1->Calls.isEmpty());
            EXPECT_EQ(log.text().size(), lines) << log.text().mid(lines).toStdString();
        }
}

TEST_F(SleepModeTest, ATemplateWithoutTheNumberShowsUnchanged)
{
    // Neither %0 nor %1% is filled in, so the text stays the same on every tick.
    QPointer<TfSleepMode> countdown = Open(QStringLiteral("Going to sleep (%0 is no number, nor is %1%)"));
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(Message(countdown), QStringLiteral("Going to sleep (%0 is no number, nor is %1%)"));
        countdown->tTimerTimer();
    }
    countdown->close();
    Gone(countdown);
}

TEST_F(SleepModeTest, OpensOnTopCentredOnTheOwnerInTheThemeColours)
{
    zt::test::LogCapture log;
    TThemeValues& theme = ThemeValues();
    theme.ColorMsgBoxTopBack = 0x00C08040;
    theme.ColorMsgBoxBottomBack = 0x00E0E0E0;
    QPointer<TfSleepMode> countdown = Open();
    EXPECT_EQ(countdown->windowTitle(), GetLangText(15004));
    EXPECT_EQ(countdown->findChild<QPushButton*>(QStringLiteral("bCancel"))->text(), GetLangText(124));
    EXPECT_EQ(log.count(QStringLiteral("ZTV will hibernate in 60 seconds")), 1);
    EXPECT_TRUE(countdown->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(countdown->isModal());
    EXPECT_EQ(countdown->size(), QSize(TfSleepMode::kClientWidth, TfSleepMode::kClientHeight));
    const QPoint offset = countdown->geometry().center() - owner.frameGeometry().center();
    // The window is centred on the owner's frame, within 40 pixels to allow for window
    // decorations.
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
    const QImage shot = countdown->grab().toImage();
    // Row 80 lies in the top band and row 140 in the bottom band of the countdown's picture.
    EXPECT_EQ(QColor(shot.pixel(5, 80)), ToQColor(theme.ColorMsgBoxTopBack));
    EXPECT_EQ(QColor(shot.pixel(5, 140)), ToQColor(theme.ColorMsgBoxBottomBack));
    countdown->close();
    Gone(countdown);
    // The edited theme colours are reset so nothing after this test sees them.
    InitThemeValues();
}

} // namespace
