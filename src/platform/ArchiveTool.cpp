#include "platform/ArchiveTool.h"

#include <QStandardPaths>

namespace platform {

QString archiveToolPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("7zz"));
}

} // namespace platform
