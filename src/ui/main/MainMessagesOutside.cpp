#include "ui/main/MainMessagesOutside.h"

#include "foundation/LibclassPlayer.h"
#include "platform/Locations.h"
#include "settings/ProgramKey.h"
#include "ui/main/MainWebService.h"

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

void TMainOutsideProgram::CheckNewVersion(bool forced)
{
    if (MainWebService().CheckNewVersion)
        MainWebService().CheckNewVersion(forced);
}

void TMainOutsideProgram::StatNewZtvInstall(bool forced)
{
    if (MainWebService().StatNewZtvInstall)
        MainWebService().StatNewZtvInstall(forced);
}
