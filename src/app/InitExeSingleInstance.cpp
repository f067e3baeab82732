#include "app/InitExeSequence.h"

#include "app/InitExe.h"
#include "app/StartMessages.h"
#include "platform/FileOps.h"
#include "platform/Locations.h"
#include "settings/LangDefault.h"

#include <QLockFile>

#include <cstdio>

namespace {

// Shared by every build of this version, so that two copies of it never
// work on one cache at the same time.
const QString kInstanceName = QStringLiteral("Pdihmd\\DMPJL0230375832") + QStringLiteral("RELEASE");

QString fileNameOf(const QString& name)
{
    QString sanitised = name;
    for (QChar& c : sanitised)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    return sanitised + QStringLiteral(".lock");
}

} // namespace

QString SingleInstanceLockPath()
{
    return platform::runtimeDir() + u'/' + fileNameOf(kInstanceName);
}

bool CheckSingleInstance(TAppContext& app)
{
    // Without a runtime folder the lock lies in a working folder that may
    // not be made yet.
    platform::createFolders(platform::runtimeDir(), 0700);
    auto lock = std::make_unique<QLockFile>(SingleInstanceLockPath());
    // Only a holder that is gone frees the lock: a long run never makes it
    // stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        app.MutexHandle = std::move(lock);
        return false;
    }
    // A lock that cannot be read for its rights is another user's instance.
    if (lock->error() != QLockFile::LockFailedError && lock->error() != QLockFile::PermissionError) {
        std::fprintf(stderr, "Zentrovo cannot take its single-instance lock %s: it starts without it.\n",
                     qUtf8Printable(SingleInstanceLockPath()));
        return false;
    }
    std::fprintf(stderr, "Zentrovo is already running: this start ends.\n");
    StartMessages().ShowMsgDlg(GetAlreadyRunningText(), MsgWarning);
    return true;
}
