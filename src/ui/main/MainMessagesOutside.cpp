#include "ui/main/MainMessagesOutside.h"

#include "foundation/LibclassPlayer.h"
#include "platform/Locations.h"
#include "settings/ProgramKey.h"

void TMainOutsideStandIn::SetTaskbarProgress(int32_t percent)
{
    Calls << QStringLiteral("SetTaskbarProgress(%1)").arg(percent);
}

void TMainOutsideStandIn::ShowSleepCountdown(const QString& text)
{
    Calls << QStringLiteral("ShowSleepCountdown(%1)").arg(text);
}

void TMainOutsideStandIn::PlayEndSound()
{
    Calls << QStringLiteral("PlayEndSound");
}

void TMainOutsideStandIn::ShowTipOfKind(int32_t kind)
{
    Calls << QStringLiteral("ShowTipOfKind(%1)").arg(kind);
}

void TMainOutsideStandIn::StartDiscovery()
{
    Calls << QStringLiteral("StartDiscovery");
}

void TMainOutsideStandIn::AbortDiscovery()
{
    Calls << QStringLiteral("AbortDiscovery");
}

void TMainOutsideStandIn::CheckNewVersion(bool forced)
{
    Calls << QStringLiteral("CheckNewVersion(%1)").arg(forced ? 1 : 0);
}

void TMainOutsideStandIn::StatNewZtvInstall(int32_t first, int32_t second)
{
    Calls << QStringLiteral("StatNewZtvInstall(%1,%2)").arg(first).arg(second);
}

void TMainOutsideStandIn::RefreshNetworkNode()
{
    Calls << QStringLiteral("RefreshNetworkNode");
}

void TMainOutsideStandIn::KeepAwake()
{
    Calls << QStringLiteral("KeepAwake");
}

void TMainOutsideStandIn::ReleaseKeepAwake()
{
    Calls << QStringLiteral("ReleaseKeepAwake");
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
    m_keepAwake.hold(QStringLiteral("A search is running"));
}

void TMainOutsideProgram::ReleaseKeepAwake()
{
    m_keepAwake.release();
}
