// The sleep countdown after a long search, through the real main window:
// the threshold typed on the settings page, a search that ends normally
// after more minutes than that, and the countdown window that comes up.
// The scans' clock is moved on while the search runs, so the search need
// not last minutes; the countdown is cancelled at once, so nothing asks
// this machine to sleep.

#include "ComparisonHold.h"
#include "MainWindowSession.h"

#include "ProgramServicesInProcess.h"

#include "engine/Scan.h"
#include "engine/ScanClock.h"
#include "engine/ScanList.h"
#include "foundation/widgets/LabeledEdit.h"
#include "model/ScanGroupCriteria.h"
#include "ui/look/SleepMode.h"
#include "ui/results/ScanGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <atomic>

namespace endtoend {
namespace {

TfSleepMode* ShownCountdown()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* countdown = qobject_cast<TfSleepMode*>(top); countdown != nullptr && countdown->isVisible())
            return countdown;
    return nullptr;
}

// The scans' clock: the system's, plus minutes the test adds.
class MovableScanClock {
public:
    MovableScanClock()
    {
        m_real.start();
        SetScanTickSource([this] { return uint64_t(m_real.elapsed()) + 1 + m_added.load(); });
    }
    ~MovableScanClock() { SetScanTickSource({}); }
    void AddMinutes(int minutes) { m_added += uint64_t(minutes) * 60000; }

private:
    QElapsedTimer m_real;
    std::atomic<uint64_t> m_added{0};
};

class SleepCountdown : public ::testing::TestWithParam<int32_t> {};

TEST_P(SleepCountdown, ALongSearchThatEndsNormallyOpensTheCountdownAndAShortOneDoesNot)
{
    MovableScanClock clock;
    MainWindowSession session;
    const QString tree = session.Home() + QStringLiteral("/pictures");
    MakePictureTree(tree, 20, 7);
    session.Open(tree, QSize(1366, 768), GetParam());
    auto* threshold = session.Form().findChild<TLabeledEdit*>(QStringLiteral("leSleepModeThresholdDuration"));
    ASSERT_NE(threshold, nullptr);
    threshold->setText(QStringLiteral("1"));

    // Short: the search ends well inside its minute.
    ASSERT_TRUE(session.ScanToTheEnd());
    Settle(200);
    EXPECT_EQ(ShownCountdown(), nullptr) << "a search shorter than the threshold";

    // Long: two minutes pass while it runs, held so until they have.
    ComparisonHold hold;
    hold.Hold();
    ASSERT_TRUE(session.StartScan(true, [&hold](TScan& made) { hold.Install(made); }));
    ASSERT_TRUE(hold.WaitHeld());
    clock.AddMinutes(2);
    hold.Release();
    TScan* scan = session.LastScan();
    ASSERT_TRUE(RunUntil([&] { return session.IsEnded(*scan); }, 120000));
    ASSERT_TRUE(RunUntil([] { return ShownCountdown() != nullptr; }, 5000))
        << "no countdown after a search of two minutes with a threshold of one";
    TfSleepMode* countdown = ShownCountdown();
    EXPECT_EQ(countdown->SecondsLeft(), TfSleepMode::kSeconds);
    countdown->bCancelClick();
    EXPECT_TRUE(RunUntil([] { return ShownCountdown() == nullptr; }, 5000));

    threshold->setText(QStringLiteral("0"));
    EXPECT_TRUE(session.CloseWindow());
}

INSTANTIATE_TEST_SUITE_P(Modes, SleepCountdown, ::testing::Values(smIdentical, smMediaSimilarContent),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param == smIdentical ? std::string("IdenticalFiles")
                                                              : std::string("SimilarMedia");
                         });

} // namespace
} // namespace endtoend
