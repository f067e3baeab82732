#include "app/HttpCoding.h"

#include "foundation/Base64.h"
#include "foundation/LibGenTaggedValues.h"
#include "foundation/LibGenZlib.h"

namespace {

// ZCompressString's level for zlib's best compression.
constexpr int32_t kBestCompression = 3;

} // namespace

QByteArray EncodeParameter(const QByteArray& text, const QByteArray& key, bool zlib)
{
    QByteArray bytes = zlib ? ZCompressString(text, kBestCompression) : text;
    XorWithKey(bytes, key, 0);
    return Base64ToUrlSafe(Base64EncodeAnsi(bytes));
}

QString BuildQuery(const QStringList& parameters, const QByteArray& key, bool zlib)
{
    const QString prefix = zlib ? QStringLiteral("&PZ") : QStringLiteral("&P");
    QString query;
    for (qsizetype i = 0; i < parameters.size(); ++i)
        query += prefix + QString::number(i) + u'=' +
                 QString::fromLatin1(EncodeParameter(parameters[i].toUtf8(), key, zlib));
    return query;
}

QByteArray DecodePayload(const QByteArray& text, const QByteArray& key, bool zlib)
{
    QByteArray bytes = Base64DecodeAnsi(text);
    XorWithKey(bytes, key, 0);
    return zlib ? ZDecompressString(bytes, kHttpPayloadCap) : bytes;
}
