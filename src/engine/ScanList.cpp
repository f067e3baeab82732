/*
 * Keeps the open scans, each owned by a unique_ptr in Scans, next to Forms, the identification
 * windows still feeding one of them. Add creates a scan together with its window entry, and
 * Destroy is the one path that takes a scan out, dropping any window entry that points at it.
 * CloseAll and WaitUntilEnded run the event loop while scans stop, so every scan pointer is looked
 * up again with IndexOf after a wait. ArrangeTabs reflows the tab buttons after each change to the
 * list.
 */
#include "engine/ScanList.h"

#include "engine/ScanClock.h"
#include "engine/ScanLog.h"
#include "engine/ScanViews.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The pause between polls while waiting for a scan to end: the default CloseWaitLimitMs of 120000
// allows about 1200 polls.
constexpr int kClosePollMs = 100;
// Pixels left between buttons in a row, and between rows.
constexpr int32_t kTabGap = 3;
constexpr int32_t kRowGap = 2;

// Both GetActive and Activate use this test.
bool IsShownPage(const TScan& scan)
{
    return scan.bPageBuilt && scan.Page != nullptr && scan.Page->IsVisible();
}

} // namespace

ScanList::ScanList(TScanPageHost* pageHost, TScanTabStrip* tabStrip, TScanServices services)
    : PageHost(pageHost)
    , TabStrip(tabStrip)
    , m_services(std::move(services))
{
}

ScanList::~ScanList()
{
    EndAll();
    // A scan that did not end in time may still have workers using it: it
    // is left behind rather than destroyed under them.
    for (auto& scan : Scans) {
        SCAN_LOG(QStringLiteral("Scan left open at exit"), LOG_ERROR,
                 QStringLiteral("ScanId=") + ScanIdText(*scan) + QStringLiteral(" eScanSStatus=")
                     + SStatusToText(scan->ScanStatus));
        (void)scan.release();
    }
}

void ScanList::EndAll()
{
    m_ending = true;
    // RemoveFormAndScan erases the front entry before anything else, so each pass shortens Forms
    // and the loop ends.
    while (!Forms.empty())
        RemoveFormAndScan(Forms.front().Window);
    // No activation at exit; the scans left are stopped and waited for.
    CloseAll(false, true);
}

// Returns -1 once the scan has been destroyed; callers use this to tell whether a wait or a
// message already closed it.
int32_t ScanList::IndexOf(const TScan* scan) const
{
    for (size_t i = 0; i < Scans.size(); ++i)
        if (Scans[i].get() == scan)
            return int32_t(i);
    return -1;
}

TScan* ScanList::Add(TIdentificationWindow* window, ScanParams params, TScanCriteria criteria,
                     const QStringList& paths, bool bAutoStarted)
{
    Scans.push_back(std::make_unique<TScan>(TabStrip, PageHost, std::move(params), std::move(criteria), paths,
                                            bAutoStarted, m_services));
    TScan* const scan = Scans.back().get();
    // The window entry keeps the scan out of Count(false) until RemoveForm.
    Forms.push_back({window, scan});
    ++AddedCount;
    ArrangeTabs();
    return scan;
}

void ScanList::Destroy(TScan* scan)
{
    const int32_t index = IndexOf(scan);
    if (index < 0)
        return;
    // The scan leaves Scans and Forms before it is destroyed, so its destructor never finds itself
    // in the list.
    std::unique_ptr<TScan> owned = std::move(Scans[size_t(index)]);
    Scans.erase(Scans.begin() + index);
    // A window whose scan is gone has nothing left to feed.
    std::erase_if(Forms, [scan](const FormEntry& entry) { return entry.Scan == scan; });
    owned.reset();
}

void ScanList::Remove(TScan* scan, bool bActivateOther)
{
    const int32_t index = IndexOf(scan);
    if (index < 0) {
        SCAN_LOG(QStringLiteral("Unexpected case"), LOG_WARNING, QStringLiteral("Scan not in the list"));
        return;
    }
    Destroy(scan);
    if (bActivateOther) {
        // Equal sizes mean every scan left still has a window entry (Count(false) is 0), or none
        // is left at all. Otherwise the scan just before the removed one is shown: removing index
        // 2 shows index 1, and removing index 0 shows the new index 0.
        if (Scans.size() == Forms.size())
            m_services.MainWindow->ShowStartPage();
        else
            Activate(Scans[size_t(std::max(index - 1, 0))].get());
    }
    ArrangeTabs();
}

void ScanList::RemoveForm(TIdentificationWindow* window)
{
    std::erase_if(Forms, [window](const FormEntry& entry) { return entry.Window == window; });
}

void ScanList::RemoveFormAndScan(TIdentificationWindow* window)
{
    const auto found =
        std::find_if(Forms.begin(), Forms.end(), [window](const FormEntry& entry) { return entry.Window == window; });
    // The scan is read before the window is deleted, because the entry is erased first.
    TScan* const scan = found != Forms.end() ? found->Scan : nullptr;
    if (found != Forms.end())
        Forms.erase(found);
    // The window's destructor may already remove its scan.
    delete window;
    // If the window's destructor already destroyed the scan, IndexOf gives -1 and Destroy does
    // nothing.
    if (scan != nullptr)
        Destroy(scan);
    ArrangeTabs();
}

void ScanList::Activate(TScan* scan)
{
    const auto shown = std::find_if(Scans.begin(), Scans.end(),
                                    [](const std::unique_ptr<TScan>& open) { return IsShownPage(*open); });
    // Activating the scan already shown skips the hiding, so its page is not hidden and then shown
    // again.
    if (shown != Scans.end() && shown->get() != scan) {
        TScan& previous = **shown;
        previous.Page->Hide();
        if (previous.ScanTab != nullptr)
            previous.ScanTab->SetInactive();
        if (previous.Grid != nullptr)
            previous.Grid->HideSelectItemsForm();
    }
    scan->ShowPage();
    ArrangeTabs();
    m_services.MainWindow->ShowResultsPage();
}

TScan* ScanList::GetActive() const
{
    for (const auto& scan : Scans)
        if (IsShownPage(*scan))
            return scan.get();
    return nullptr;
}

void ScanList::ArrangeTabs()
{
    if (TabStrip == nullptr)
        return;
    // Buttons flow left to right and wrap. With a strip 300 wide and buttons 100 wide: x goes 0,
    // then 103; at 206, 206+100 > 300, so the third button opens a new row at x 0. Each new row
    // adds the button's height plus 2 to the strip's height.
    const int32_t stripWidth = TabStrip->Width();
    int32_t height = TabStrip->MinHeight();
    int32_t x = 0;
    int32_t y = 0;
    for (const auto& scan : Scans) {
        TScanTabView* const tab = scan->ScanTab.get();
        if (tab == nullptr)
            continue;
        // Tested for a row's first button too, so a button wider than the
        // strip opens a row of its own.
        if (x + tab->Width() > stripWidth) {
            y += tab->Height() + kRowGap;
            height += tab->Height() + kRowGap;
            x = 0;
        }
        tab->SetPosition(x, y + 1);
        x += tab->Width() + kTabGap;
    }
    TabStrip->SetHeight(height);
}

void ScanList::CloseAll(bool bActivate, bool bWait)
{
    // From the last scan to the first; messages handled during a wait may
    // close scans too, so each one is looked up again before it is touched.
    std::vector<TScan*> order;
    // A snapshot of pointers, because Destroy erases from Scans while the loop runs.
    for (auto it = Scans.rbegin(); it != Scans.rend(); ++it)
        order.push_back(it->get());
    for (TScan* scan : order) {
        if (IndexOf(scan) < 0)
            continue;
        if (scan->IsEnded(true)) {
            Destroy(scan);
            ArrangeTabs();
            continue;
        }
        if (!bWait)
            continue;
        scan->bCloseAfterStop = false;
        // On a timeout the scan stays in the list and the loop goes on to the next one.
        if (!WaitUntilEnded(scan))
            continue;
        // A message handled during the wait may already have closed it.
        if (IndexOf(scan) >= 0) {
            Destroy(scan);
            ArrangeTabs();
        }
    }
    if (!bActivate)
        return;
    if (Scans.empty())
        m_services.MainWindow->ShowStartPage();
    else if (GetActive() == nullptr)
        Activate(Scans.front().get());
}

bool ScanList::WaitUntilEnded(TScan* scan)
{
    // The elapsed time is compared with CloseWaitLimitMs at each poll.
    const uint64_t start = GetScanTick();
    for (;;) {
        if (IndexOf(scan) < 0)
            return true;
        // Never started and no identification left to start it: it cannot
        // end by itself, and there is nothing to stop.
        const bool identifying = std::any_of(Forms.begin(), Forms.end(),
                                             [scan](const FormEntry& entry) { return entry.Scan == scan; });
        if (scan->ScanStatus == ssWaitingRun && !identifying)
            return true;
        // Checked at every poll: a pausing scan reaches Pause later on, and
        // a paused one is resumed first so that its pools can end.
        if (scan->ScanStatus == ssPause)
            scan->OnPauseButtonClick();
        // Checked after the pause test, so a resume that sets Run at once is followed by the stop
        // in the same pass.
        if (scan->ScanStatus == ssRun)
            scan->OnStopButtonClick();
        if (scan->IsEnded(true))
            return true;
        if (GetScanTick() - start >= uint64_t(CloseWaitLimitMs)) {
            SCAN_LOG(QStringLiteral("Scan did not end in time"), LOG_ERROR,
                     QStringLiteral("ScanId=") + ScanIdText(*scan) + QStringLiteral(" eScanSStatus=")
                         + SStatusToText(scan->ScanStatus));
            return false;
        }
        // A local event loop that quits after kClosePollMs; meanwhile the main thread's messages,
        // among them the scans' ends, are handled.
        QEventLoop loop;
        QTimer::singleShot(kClosePollMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

int32_t ScanList::Count(bool bAll) const
{
    // Subtracting the window entries relies on each one naming a scan that is still in Scans,
    // which Add and Destroy keep true.
    return bAll ? int32_t(Scans.size()) : int32_t(Scans.size() - Forms.size());
}

int32_t ScanList::CountBusy() const
{
    return int32_t(std::count_if(Scans.begin(), Scans.end(),
                                 [](const std::unique_ptr<TScan>& scan) { return !scan->IsEnded(true); }));
}

int32_t ScanList::CountIdle() const
{
    return int32_t(Scans.size()) - CountBusy();
}

int32_t ScanList::CountBusyGrids() const
{
    return int32_t(std::count_if(Scans.begin(), Scans.end(), [](const std::unique_ptr<TScan>& scan) {
        return scan->Grid != nullptr && scan->Grid->IsJobRunning();
    }));
}

void ScanList::StopGridTasks()
{
    for (const auto& scan : Scans)
        if (scan->Grid != nullptr)
            scan->Grid->StopTasks();
}

TScan* ScanList::GetScan(int32_t index) const
{
    // Out of range, negative included, gives null.
    return index >= 0 && size_t(index) < Scans.size() ? Scans[size_t(index)].get() : nullptr;
}

void ScanList::RefreshStatisticsPanels()
{
    for (const auto& scan : Scans)
        if (scan->Page != nullptr)
            scan->Page->RefreshStatisticsPanel();
}

void ScanList::RefreshTabs()
{
    for (size_t i = 0; i < Scans.size(); ++i)
        if (Scans[i]->Page != nullptr)
            Scans[i]->Page->RefreshTab(int32_t(i));
    ArrangeTabs();
}

void ScanList::FilterAllGrids(bool hide)
{
    for (const auto& scan : Scans)
        if (scan->Grid != nullptr)
            scan->Grid->HideEmptiedGroups(hide);
}
