// The scan's progress percentage, elapsed and remaining time, volume and
// the hand-over of results to its page.

#include "engine/Scan.h"

#include "engine/ScanClock.h"
#include "engine/ScanMakers.h"
#include "engine/ScanRemainingRing.h"
#include "engine/ScanViews.h"
#include "model/ScanGroupItemsUpdate.h"
#include "settings/Lang.h"
#include "settings/SettingsSwitches.h"

#include <algorithm>
#include <cmath>

namespace {

// Shown until the remaining time can be estimated.
const QString kWaitingText = QStringLiteral("       \u23F3");

// While the scan is still running, the shown percentage never exceeds this value, so 100% appears
// only at the end.
constexpr float kRunningPercentCap = 99.9f;
constexpr int32_t kChartRows = 50;
// Far beyond any real scan; keeps the ring's weighted sums inside 64 bits.
constexpr double kLongestEstimateMs = 1e15;

} // namespace

// Counts the identification phase plus the compare phase, less the paused time. Example:
// identification 4000 ms, compare started at tick 10000, now at tick 16000, 1000 ms paused gives
// 4000 + 6000 - 1000 = 9000. Once EndTick is set, the value stops growing.
int64_t TScan::ElapsedMs(uint64_t now) const
{
    const int64_t identification = int64_t(IdentificationDuration);
    const int64_t paused = int64_t(PausedTime);
    if (EndTick != 0)
        return identification + int64_t(EndTick) - int64_t(CompareStartTick) - paused;
    if (CompareStartTick != 0)
        return identification + int64_t(now) - int64_t(CompareStartTick) - paused;
    return identification - paused;
}

void TScan::RefreshProgress(bool finished)
{
    TScanPageView* const page = Page.get();
    if (page != nullptr && DeveloperDisplaysOn()) {
        TGroupPool* const pool = CurrentPool;
        page->ShowDebugLabel(ScanDebugLabel(pool != nullptr ? pool->Kind : -1,
                                            pool != nullptr ? pool->GetThreadCount() : 0));
    }
    // While paused, the bar, percentage and times keep their last values; only the debug label
    // above is refreshed.
    const int32_t status = ScanStatus;
    if (status == ssPause)
        return;

    int32_t done = 0;
    int32_t total = 0;
    // Similarity modes add up the image, video and audio pools; identical mode reports either the
    // duplicate-folder search or the files pool.
    if (m_criteria.Mode != smIdentical) {
        for (int32_t kind = skImage; kind <= skAudio; ++kind)
            Pools[size_t(kind)]->AddProgress(done, total);
    } else if (Search4DuplicateFolders && FoldersFinder != nullptr) {
        int64_t position = 0;
        int64_t maximum = 0;
        FoldersFinder->GetProgress(position, maximum);
        // The bar's range is 32 bits; the ratio is what shows.
        while (maximum > INT32_MAX) {
            position /= 2;
            maximum /= 2;
        }
        done = int32_t(position);
        total = int32_t(maximum);
    } else {
        Pools[skFiles]->AddProgress(done, total);
    }
    // Zero total means nothing to count yet and shows 0%; the uint32_t casts read the counters as
    // unsigned before dividing.
    float percent = total == 0 ? 0.0f : float(double(uint32_t(done)) * 100.0 / double(uint32_t(total)));

    QString text;
    if (finished) {
        percent = 100.0f;
        text = QStringLiteral("100%");
    } else {
        // 100% only once the scan has ended; a stopped one shows where it stopped.
        if (status != ssAboarted && status != ssEnded)
            percent = std::min(percent, kRunningPercentCap);
        text = QString::number(double(percent), 'f', 1) + u'%';
    }
    if (page != nullptr) {
        page->SetPercentText(text);
        // The fill is the percentage of the bar's inner width, e.g. 50% of 300 pixels gives 150.
        const int32_t fill = int32_t(percent * float(page->ProgressInnerWidth()) / 100.0f);
        page->SetProgressFill(fill, m_services.Look->GetDpiScale() != 1.0f);
    }
    if (ScanTab != nullptr)
        ScanTab->SetProgress(int32_t(percent));
    if (page != nullptr) {
        RefreshTimes(percent);
        if (page->IsDuplicateTypesChartShown())
            page->RecomputeDuplicateTypesChart(kChartRows);
    }
    // Kept so that switching the time display can refresh the times without recomputing the
    // progress.
    LastPercent = percent;
}

// Page must not be null; both callers check it first. Mode 0 shows the elapsed time, mode 1 an
// estimate of the remaining time.
void TScan::RefreshTimes(float percent)
{
    TScanPageView& page = *Page;
    const uint64_t now = GetScanTick();
    const int64_t elapsed = ElapsedMs(now);
    // At 100% there is nothing left to estimate, so the display is switched back to elapsed time
    // along with its caption.
    if (percent == 100.0f) {
        page.SetTimeValueMode(0);
        page.SetTimeCaption(GetLangText(11156));
    }
    const int32_t mode = page.TimeValueMode();
    if (mode == 0) {
        page.SetTimeValue(page.DurationText(elapsed));
        return;
    }
    if (mode != 1)
        return;
    // With no progress yet, the remaining time cannot be derived; this also avoids dividing by
    // zero below.
    if (percent == 0.0f) {
        page.SetTimeValue(kWaitingText);
        return;
    }
    // Extrapolates the total from the elapsed share. Example: 30000 ms at 25% gives 120000 ms
    // total and 90000 ms remaining. The ring smooths this before it is shown.
    const double totalMs = std::min(std::trunc(double(elapsed) * 100.0 / double(percent)), kLongestEstimateMs);
    const int64_t remaining = int64_t(totalMs) - elapsed;
    SpeedRing->Add(remaining, now);
    const std::optional<int64_t> estimate = SpeedRing->Estimate();
    page.SetTimeValue(estimate ? QStringLiteral("-") + page.DurationText(*estimate) : kWaitingText);
}

void TScan::AddVolume(uint64_t bytes)
{
    Volume += bytes;
    if (Page != nullptr)
        Page->RefreshVolume();
}

void TScan::AddResultGroups(std::unique_ptr<TGroupsUpdate> batch)
{
    if (batch != nullptr) {
        if (Grid != nullptr)
            Grid->TakeBatch(*batch);
        // The batch is freed after the grid has taken it; the counters are refreshed even when no
        // batch came.
        batch->Free();
    }
    if (Page != nullptr)
        Page->RefreshCounters();
}

// Closes the identification phase: its duration is the time since creation less the pauses,
// floored at 0. PausedTime then restarts so it counts only the compare phase's pauses.
void TScan::OnPageBuilding()
{
    const uint64_t now = GetScanTick();
    const uint64_t sinceCreation = now - CreateTick;
    IdentificationDuration = sinceCreation > PausedTime ? sinceCreation - PausedTime : 0;
    CompareStartTick = now;
    PausedTime = 0;
}

void TScan::OnPageBuilt()
{
    // Re-applying the current status brings the page's buttons in line with it now that the page
    // exists.
    SetScanStatus(ScanStatus);
    int64_t items = 0;
    for (const auto& pool : Pools)
        items += pool->GetItemCount();
    ItemsToCompare = items;
    bPageBuilt = true;
}
