/*
 * Implements the program's side of TMainOutside: each method forwards to a window, a system
 * service, the network servers or the web service. Each does nothing when that target is absent:
 * no form, no location view, no network servers object, or no web-service hook set. The network
 * servers are asked for afresh on every call and held only for that call, so a discovery object
 * that comes or goes later is followed.
 */
#include "ui/main/scans/MainMessagesOutside.h"

#include "foundation/LibclassPlayer.h"
#include "locations/NetworkServers.h"
#include "platform/Locations.h"
#include "settings/ProgramKey.h"
#include "settings/SettingsTips.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/SleepMode.h"
#include "ui/look/TaskbarProgress.h"
#include "ui/look/Tip.h"
#include "ui/main/Main.h"
#include "ui/main/folders/MainLocationView.h"
#include "ui/main/look/MainTips.h"
#include "ui/main/lifecycle/MainWebService.h"

#include <QAbstractButton>

void TMainOutsideProgram::SetTaskbarProgress(int32_t percent)
{
    // Without a form, or with a form that has no taskbar progress, the percent is simply dropped.
    if (TTaskbarProgress* taskbar = m_form ? m_form->TaskbarProgress() : nullptr)
        taskbar->SetTaskbarProgress(percent);
}

void TMainOutsideProgram::ShowSleepCountdown(const QString& text)
{
    // It frees itself when it ends, and with the window at the latest.
    if (m_form)
        (new TfSleepMode(m_form, text))->show();
}

void TMainOutsideProgram::PlayEndSound()
{
    // The sound comes with the Misc1 package, unpacked below the working folder.
    PlayMediaFile(platform::workingDir() + QStringLiteral("/Exe/") + ProgramVersionText() +
                      QStringLiteral("/Misc1/ScanEnd.mp3"),
                  QString());
}

void TMainOutsideProgram::KeepAwake()
{
    // Held and released through the one member object, so KeepAwake and ReleaseKeepAwake act on
    // the same request.
    m_keepAwake.hold(QStringLiteral("A search is running"));
}

void TMainOutsideProgram::ReleaseKeepAwake()
{
    m_keepAwake.release();
}

std::optional<int64_t> TMainOutsideProgram::MsSinceDiscoveryEnded() const
{
    const std::shared_ptr<TNetworkServers> servers = NetworkServers();
    // A status below 2 answers nullopt; only from status 2 on is the elapsed time read.
    if (!servers || servers->GetStatus() < 2)
        return std::nullopt;
    return servers->GetDiscoveryElapsedMs();
}

bool TMainOutsideProgram::IsDiscoveryRunning() const
{
    const std::shared_ptr<TNetworkServers> servers = NetworkServers();
    return servers && servers->IsDiscoveryRunning();
}

void TMainOutsideProgram::StartDiscovery()
{
    // Without a location view no discovery starts, and the call is silently ignored.
    if (TDiskView* view = LocationView())
        view->NetworkDiscovery(false);
}

void TMainOutsideProgram::AbortDiscovery()
{
    if (const std::shared_ptr<TNetworkServers> servers = NetworkServers())
        servers->AbortDiscovery();
}

void TMainOutsideProgram::RefreshNetworkNode()
{
    if (TDiskView* view = LocationView())
        view->RefreshNetworkNode();
}

void TMainOutsideProgram::CheckNewVersion(bool forced)
{
    // The web service's hooks may be unset; an unset hook makes the call a no-op.
    if (MainWebService().CheckNewVersion)
        MainWebService().CheckNewVersion(forced);
}

void TMainOutsideProgram::StatNewZtvInstall(bool forced)
{
    if (MainWebService().StatNewZtvInstall)
        MainWebService().StatNewZtvInstall(forced);
}

void TMainOutsideProgram::ShowTipOfKind(int32_t kind)
{
    // The box is looked up by object name on fMain at each call, not on m_form; without fMain or
    // the box, no tip is counted or shown.
    auto* showHints = fMain ? fMain->findChild<QAbstractButton*>(QStringLiteral("cbShowHint")) : nullptr;
    if (showHints == nullptr || !showHints->isChecked())
        return;
    // Nobody is there to read an unattended run's tips: they are not counted
    // either, so the user's next run shows them when they are due.
    if (MsgDlgUnattended())
        return;
    const std::optional<TMainTip> tip = MainTipOfKind(kind);
    // The occasion is counted first, and the tip shows only when the count answers true.
    if (!tip || !CountTipOccasion(kind, true))
        return;
    ShowTip(tip->Text, TipCounterOfKind(kind), showHints, tip->Picture);
}
