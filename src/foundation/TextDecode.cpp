/*
 * Picks a decoder for file bytes. A leading byte-order mark selects UTF-16 LE, UTF-16 BE or UTF-8
 * through decodeWith, which keeps or drops the mark. Otherwise the bytes are first tried as UTF-8,
 * and the whole buffer is decoded again as Windows-1252 if any sequence was invalid.
 */
#include "foundation/TextDecode.h"

#include "foundation/Cp1252.h"

#include <QStringDecoder>

namespace {

QString decodeWith(QStringDecoder::Encoding encoding, QByteArrayView bytes, bool keepBom)
{
    QStringDecoder decoder(encoding, keepBom ? QStringDecoder::Flag::ConvertInitialBom : QStringDecoder::Flag::Default);
    return decoder.decode(bytes);
}

} // namespace

QString DecodeFileText(QByteArrayView bytes, bool keepBom)
{
    // Under any byte-order mark, invalid bytes become replacement characters; the Windows-1252
    // fallback is never tried.
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE)
        return decodeWith(QStringDecoder::Utf16LE, bytes, keepBom);
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF)
        return decodeWith(QStringDecoder::Utf16BE, bytes, keepBom);
    if (bytes.size() >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB && uint8_t(bytes[2]) == 0xBF)
        return decodeWith(QStringDecoder::Utf8, bytes, keepBom);

    // A stateful decoder keeps an unfinished sequence at the end to itself
    // instead of calling it an error.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // One invalid sequence anywhere discards the whole UTF-8 result.
    return utf8.hasError() ? cp1252::toUnicode(bytes) : text;
}
