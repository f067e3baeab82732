#include "platform/UserDirs.h"

#include "platform/Locations.h"

#include <QFile>

namespace platform {

QByteArray readUserDirsTable()
{
    QFile file(xdgConfigHome() + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

} // namespace platform
