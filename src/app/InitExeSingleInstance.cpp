#include "app/InitExeSequence.h"

#include "app/InitExe.h"
#include "app/InitExeCommandLine.h"
#include "app/StartMessages.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "platform/InstanceLock.h"
#include "platform/Locations.h"
#include "platform/WinErrors.h"
#include "settings/LangDefault.h"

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

// What two copies share is the working folder, whatever their environment:
// a run from cron, without a runtime folder, meets a desktop copy's lock.
QString SingleInstanceLockPath()
{
    return platform::workingDir() + u'/' + fileNameOf(kInstanceName);
}

bool CheckSingleInstance(TAppContext& app)
{
    // The first start finds no working folder yet. One that cannot be made
    // ends the start a few steps on, in its own words: a lock there would
    // only add a second line.
    if (platform::createFolders(platform::workingDir(), 0700) != 0)
        return false;
    auto lock = std::make_unique<platform::InstanceLock>();
    const platform::InstanceLock::Outcome outcome = lock->take(SingleInstanceLockPath());
    if (outcome == platform::InstanceLock::Outcome::Held) {
        app.MutexHandle = std::move(lock);
        return false;
    }
    if (outcome == platform::InstanceLock::Outcome::Failed) {
        std::fprintf(stderr, "Zentrovo cannot take its single-instance lock %s (%s): it starts without it.\n",
                     qUtf8Printable(platform::displayName(SingleInstanceLockPath())),
                     qUtf8Printable(platform::errnoText(lock->error())));
        return false;
    }
    // Nobody reads a box in a run nobody watches: its words are the run's one
    // line, and the refusal is no success for the script that started it.
    if (CmdLineParams().Unattended()) {
        std::fprintf(stderr, "Zentrovo is already running; nothing is searched: %s\n",
                     qUtf8Printable(GetAlreadyRunningText().simplified()));
        return true;
    }
    std::fprintf(stderr, "Zentrovo is already running: this start ends.\n");
    StartMessages().ShowMsgDlg(GetAlreadyRunningText(), MsgWarning);
    return true;
}
