// The handlers of a scan's page that change only what it shows, and the
// showing of the page itself.

#include "engine/Scan.h"
#include "engine/ScanParams.h"
#include "settings/Lang.h"
#include "settings/Settings.h"

namespace {

// The hint window of the page's hint source: across the main window, 15
// pixels in from each side, shown after a second and for twenty.
constexpr int32_t kHintInset = 15;
constexpr int32_t kHintOffset = -35;
constexpr int32_t kHintShowAfterMs = 1000;
constexpr int32_t kHintHideAfterMs = 20000;

// Mode 0 shows what is duplicated, mode 1 everything.
int32_t OtherMode(int32_t mode)
{
    return mode == 0 ? 1 : 0;
}

} // namespace

void TScan::OnHintSourceEnter()
{
    if (Page == nullptr)
        return;
    const QRect window = m_services.MainWindow->Bounds();
    const QRect area(QPoint(window.left() + kHintInset, window.top()),
                     QPoint(window.left() + window.width() - kHintInset, window.top() + window.height()));
    m_services.Look->ShowHintWindow(Page->HintSourceText(), area, kHintOffset, kHintShowAfterMs, kHintHideAfterMs,
                                    true);
}

void TScan::OnHintSourceLeave()
{
    m_services.Look->CancelHintWindow();
}

void TScan::OnTimeValueClick()
{
    // Once everything is done only the search's duration is left to show.
    if (Page == nullptr || IsEnded(true))
        return;
    const int32_t mode = OtherMode(Page->TimeValueMode());
    Page->SetTimeValueMode(mode);
    Page->SetTimeCaption(GetLangText(mode == 0 ? 11156 : 11170));
    if (!IsEnded(false))
        RefreshTimes(LastPercent);
    Settings.ModeDFV = mode;
}

void TScan::OnFilesValueClick()
{
    if (Page == nullptr || !m_criteria.bCompareContent)
        return;
    const int32_t mode = OtherMode(Page->FilesValueMode());
    Page->SetFilesValueMode(mode);
    Settings.ModeNFDV = mode;
    Page->SetFilesCaption(GetLangText(mode == 0 ? 11169 : 11164));
    Page->RefreshCounters();
}

void TScan::OnVolumeValueClick()
{
    if (Page == nullptr || !m_criteria.bCompareContent)
        return;
    const int32_t mode = OtherMode(Page->VolumeValueMode());
    Page->SetVolumeValueMode(mode);
    Settings.ModeVFDV = mode;
    Page->SetVolumeCaption(GetLangText(mode == 0 ? 11160 : 11176));
    // The duplicated volume is one of the counters.
    Page->RefreshCounters();
}

void TScan::ShowPage()
{
    if (Page != nullptr) {
        Page->Show();
        if (ScanTab != nullptr)
            ScanTab->SetActive();
    }
    if (Grid != nullptr) {
        Grid->ShowSelectItemsForm();
        platform::postMessage(Grid->Handle(), WM_GridSetFocus, 0, 0);
    }
}

QString TScan::GetReportText(bool bShort) const
{
    QString criteria;
    m_criteria.GetText(criteria, bShort);
    return QStringLiteral("sCriteria:\r\n=========\r\n") + criteria +
           QStringLiteral("\r\nsScanParams:\r\n===========\r\n") + ScanParams2Text(Params, bShort);
}
