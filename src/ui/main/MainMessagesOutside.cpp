#include "ui/main/MainMessagesOutside.h"

#include "foundation/LibclassPlayer.h"
#include "platform/Locations.h"
#include "settings/ProgramKey.h"
#include "settings/SettingsTips.h"
#include "ui/look/Tip.h"
#include "ui/main/Main.h"
#include "ui/main/MainTips.h"

#include <QAbstractButton>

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

void TMainOutsideProgram::ShowTipOfKind(int32_t kind)
{
    auto* showHints = fMain ? fMain->findChild<QAbstractButton*>(QStringLiteral("cbShowHint")) : nullptr;
    if (showHints == nullptr || !showHints->isChecked())
        return;
    const std::optional<TMainTip> tip = MainTipOfKind(kind);
    if (!tip || !CountTipOccasion(kind, true))
        return;
    ShowTip(tip->Text, TipCounterOfKind(kind), showHints, tip->Picture);
}
