#include "ui/main/Main.h"

// Stand-ins for the operations that come with the scan start and the
// maintenance page: each records its call, so that the
// shortcuts can be followed before those parts join.

void TfMain::SetConfigTabCaptions()
{
}

void TfMain::StartScan(int32_t threadOverride, bool cmdLineStart)
{
    StandInCalls << QStringLiteral("StartScan(%1,%2)").arg(threadOverride).arg(cmdLineStart ? 1 : 0);
}

bool TfMain::VerifyDbLiteReady(bool silent)
{
    StandInCalls << QStringLiteral("VerifyDbLiteReady(%1)").arg(silent ? 1 : 0);
    return true;
}

void TfMain::ClearCacheForceSimilarity()
{
    StandInCalls << QStringLiteral("ClearCacheForceSimilarity");
}

void TfMain::ExcludedFilesClearAll()
{
    StandInCalls << QStringLiteral("ExcludedFilesClearAll");
}
