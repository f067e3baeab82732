/*
 * Converts between paths and file URLs through the byte form of names, so a name holding escaped
 * bytes survives the round trip.
 */
#include "platform/FileUrl.h"

#include "platform/FileNames.h"

namespace platform {

QByteArray fileUrl(const QString& path)
{
    return QByteArrayLiteral("file://") + nameToBytes(path).toPercentEncoding("/");
}

QString pathFromFileUrl(QByteArrayView url)
{
    constexpr QByteArrayView kScheme("file://");
    if (url.size() < kScheme.size() || url.first(kScheme.size()).compare(kScheme, Qt::CaseInsensitive) != 0)
        return {};
    QByteArrayView rest = url.sliced(kScheme.size());
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0)
        return {};
    const QByteArrayView host = rest.first(slash);
    if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
        return {};
    QByteArrayView path = rest.sliced(slash);
    // A name's own "?" and "#" are percent-encoded: bare, they end the path.
    if (const qsizetype end = path.indexOf('?'); end >= 0)
        path = path.first(end);
    if (const qsizetype end = path.indexOf('#'); end >= 0)
        path = path.first(end);
    // Decoded bytes that are not valid UTF-8 come back as escaped bytes through nameFromBytes.
    return nameFromBytes(QByteArray::fromPercentEncoding(path.toByteArray()));
}

} // namespace platform
