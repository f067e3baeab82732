#include "ui/main/MainMessagesOutside.h"

#include "foundation/LibclassPlayer.h"
#include "platform/Locations.h"
#include "settings/ProgramKey.h"
#include "ui/look/SleepMode.h"
#include "ui/look/TaskbarProgress.h"
#include "ui/main/Main.h"

void TMainOutsideProgram::SetTaskbarProgress(int32_t percent)
{
    if (TTaskbarProgress* taskbar = m_form.TaskbarProgress())
        taskbar->SetTaskbarProgress(percent);
}

void TMainOutsideProgram::ShowSleepCountdown(const QString& text)
{
    // It frees itself when it ends, and with the window at the latest.
    (new TfSleepMode(&m_form, text))->show();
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
