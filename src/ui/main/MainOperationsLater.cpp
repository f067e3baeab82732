#include "ui/main/Main.h"

#include <QAction>
#include <QMenu>

// Stand-ins for the operations that come with the scan start, the
// profiles and the maintenance page: each records its call, so that the
// shortcuts can be followed before those parts join.

void TfMain::SetConfigTabCaptions()
{
}

void TfMain::StartClickGuard(int32_t threadOverride)
{
    StandInCalls << QStringLiteral("StartClickGuard(%1)").arg(threadOverride);
}

QAction* TfMain::GetProfileItem(int32_t n) const
{
    const auto* load = findChild<QMenu*>(QStringLiteral("miProfilesLoadMenu"));
    if (!load || n < 0)
        return nullptr;
    const QList<QAction*> items = load->actions();
    return n < items.size() ? items[n] : nullptr;
}

void TfMain::ApplyProfile(const QString& name)
{
    StandInCalls << QStringLiteral("ApplyProfile(%1)").arg(name);
}

void TfMain::ShowProfilesDialog()
{
    StandInCalls << QStringLiteral("ShowProfilesDialog");
}

void TfMain::SaveProfile(const QString& name)
{
    StandInCalls << QStringLiteral("SaveProfile(%1)").arg(name);
}

QString TfMain::GetCheckedProfileName() const
{
    return {};
}

bool TfMain::VerifyDbLiteReady(bool silent)
{
    StandInCalls << QStringLiteral("VerifyDbLiteReady(%1)").arg(silent ? 1 : 0);
    return true;
}

void TfMain::ClearCacheDbLite()
{
    StandInCalls << QStringLiteral("ClearCacheDbLite");
}

void TfMain::ClearCacheForceSimilarity()
{
    StandInCalls << QStringLiteral("ClearCacheForceSimilarity");
}

void TfMain::ExcludedFilesClearAll()
{
    StandInCalls << QStringLiteral("ExcludedFilesClearAll");
}
