#include "foundation/LibGenExecute.h"

#include "platform/ChildProcess.h"
#include "platform/FileFacts.h"

int ExecuteHidden(const QString& program, const QStringList& arguments, bool wait)
{
    // A program named with a folder must be there; a bare name is looked up
    // along the PATH when it starts.
    platform::FileFacts facts;
    if (program.isEmpty() || (program.contains(u'/') && platform::readFileFacts(program, facts, true) != 0))
        return -1;
    if (wait)
        return platform::runChildAndWait(program, arguments);
    return platform::startChildDetached(program, arguments) ? 0 : -1;
}
