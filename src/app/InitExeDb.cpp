#include "app/InitExeSequence.h"

#include "app/InitExe.h"
#include "app/LibSpec.h"
#include "app/StartMessages.h"
#include "db/DBLiteDesc.h"
#include "db/DBLiteLifecycle.h"
#include "foundation/ExceptionEx.h"
#include "foundation/LibGenFolders.h"
#include "foundation/Logs.h"
#include "platform/MappedFile.h"
#include "platform/WinErrors.h"
#include "settings/Lang.h"
#include "settings/StepLog.h"

#include <cstdio>

namespace {

// The number the cache tables carry for this program.
constexpr int32_t kCacheCreator = 7;

// The tables open on their own threads, where a file that another process
// holds would only show later as a failed cache: the start tells it now.
bool tableHeldElsewhere(const DBLiteTableSet& set)
{
    for (int32_t i = 0; i < kCacheTableCount; ++i) {
        platform::MappedFile file;
        if (file.open(set.Table(CacheTable(i)).TableFilePath()) == platform::kErrorSharingViolation)
            return true;
    }
    return false;
}

// Said on standard error too: a run that nobody watches logs its dialogs.
void tellCannotOpen(const QString& folder, uint32_t error)
{
    StartFailureToldOnStderr() = true;
    std::fprintf(stderr, "Zentrovo cannot open its cache database in %s (error %u).\n", qUtf8Printable(folder),
                 unsigned(error));
}

void makeFolder(TLogStep& step, const QString& folder)
{
    const uint32_t error = ForceFolder(folder);
    if (error == 0)
        return;
    tellCannotOpen(folder, error);
    step.Abandon();
    throw ExceptionEx(QStringLiteral("InitExe"), __LINE__, QStringLiteral("PrepareDBStep1"),
                      QStringLiteral("DbLite Failed! Cannot create Directory"), LOG_ERROR, folder, -1);
}

} // namespace

void PrepareDBStep1(TAppContext& app, bool noThreads)
{
    TLogStep step(QStringLiteral("InitExe"), __LINE__, QStringLiteral("PrepareDBStep1"));
    const QString folder = GetWorkingDir() + QStringLiteral("/DB");
    makeFolder(step, folder);
    makeFolder(step, GetWorkingDir() + QStringLiteral("/DB_BCK"));
    auto* set = new DBLiteTableSet(folder, kCacheCreator);
    gDBLiteTableSet.store(set, std::memory_order_release);
    const int32_t result = tableHeldElsewhere(*set) ? kTableFileInUse : set->StartOpenDb(app.PurgeCacheDays, noThreads);
    if (result == 0)
        return;
    tellCannotOpen(folder, uint32_t(result));
    StartMessages().ShowMsgDlg(GetMessageText(10137, {kProductName}), MsgError);
    step.Abandon();
    throw ExceptionEx(QStringLiteral("InitExe"), __LINE__, QStringLiteral("PrepareDBStep1"),
                      GetLangText1(10133, kProductName), LOG_ERROR, QString(), -1);
}

bool& StartFailureToldOnStderr()
{
    static bool told = false;
    return told;
}
