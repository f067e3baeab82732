#include "platform/FileUrl.h"

#include "platform/FileNames.h"

namespace platform {

QByteArray fileUrl(const QString& path)
{
    return QByteArrayLiteral("file://") + nameToBytes(path).toPercentEncoding("/");
}

} // namespace platform
