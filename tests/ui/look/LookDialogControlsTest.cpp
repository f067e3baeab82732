// Every control of the program's message, tip and sleep windows takes the
// click a user gives it: no picture or panel lies over a button or a box,
// whichever buttons, boxes and picture the window shows.

#include "settings/Lang.h"
#include "support/ControlsAtTheirCentre.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/SleepMode.h"
#include "ui/look/Tip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>

namespace {

class LookDialogControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto lang = std::make_shared<TLang>(langFolder.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    void TearDown() override { SetLang(nullptr); }

    static void Check(QWidget& window, const std::string& what)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(zt::test::CoveredControls(window).join(u'\n').toStdString(), "") << what;
    }

    QTemporaryDir langFolder;
};

TEST_F(LookDialogControls, EveryControlOfEachWindowTakesItsClick)
{
    // Each set of buttons, and a question with its remembered answer's list.
    QWidget settings;
    auto* always = new QComboBox(&settings);
    always->setProperty("Tag", 2);
    always->addItems({QStringLiteral("Ask"), QStringLiteral("No"), QStringLiteral("Yes")});
    for (int32_t set = 0; set <= 5; ++set) {
        TfMsgDlg dialog(nullptr, set == 4 ? always : nullptr, -1, set, mkConfirmation,
                        QStringLiteral("Replace the file?"));
        Check(dialog, "message, buttons " + std::to_string(set));
    }
    QCheckBox hints;
    std::atomic<int32_t> counter{0};
    for (const int32_t picture : {-1, 0}) {
        TfTip tip(nullptr, picture, &hints, &counter, QStringLiteral("A tip worth reading."));
        Check(tip, "tip, picture " + std::to_string(picture));
    }
    TfSleepMode sleep(nullptr, GetLangText(10966));
    sleep.Timer()->stop();
    Check(sleep, "sleep countdown");
}

} // namespace
