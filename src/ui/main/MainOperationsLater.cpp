#include "ui/main/Main.h"

// Stand-ins for the operations that come with the maintenance page: each
// records its call, so that the shortcuts can be followed before those
// parts join.

void TfMain::SetConfigTabCaptions()
{
}

void TfMain::ClearCacheForceSimilarity()
{
    StandInCalls << QStringLiteral("ClearCacheForceSimilarity");
}

void TfMain::ExcludedFilesClearAll()
{
    StandInCalls << QStringLiteral("ExcludedFilesClearAll");
}
