#include "platform/ArchiveTool.h"

#include "platform/ChildCommand.h"

namespace platform {

QString archiveToolPath()
{
    return findProgram(QStringLiteral("7zz"));
}

} // namespace platform
