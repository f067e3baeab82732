#include "ui/main/MainMessagesOutside.h"

#include "foundation/LibclassPlayer.h"
#include "platform/Locations.h"
#include "settings/ProgramKey.h"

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
