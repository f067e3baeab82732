#include "foundation/Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of an alphabet character, -1 for any other.
int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

QByteArray Base64EncodeBuffer(const void* bytes, int32_t count)
{
    QByteArray text;
    if (bytes == nullptr || count <= 0)
        return text;
    const auto* in = static_cast<const uint8_t*>(bytes);
    text.reserve((qsizetype(count) + 2) / 3 * 4);
    int32_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const uint8_t b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        text.append(kAlphabet[b0 >> 2]);
        text.append(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        text.append(kAlphabet[((b1 & 15) << 2) | (b2 >> 6)]);
        text.append(kAlphabet[b2 & 63]);
    }
    const int32_t left = count - i;
    if (left > 0) {
        const uint8_t b0 = in[i];
        const uint8_t b1 = left == 2 ? in[i + 1] : 0;
        text.append(kAlphabet[b0 >> 2]);
        text.append(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        text.append(left == 2 ? kAlphabet[(b1 & 15) << 2] : '=');
        text.append('=');
    }
    return text;
}

QByteArray Base64DecodeBuffer(const char* characters, int32_t count)
{
    QByteArray bytes;
    if (characters == nullptr || count <= 0)
        return bytes;
    bytes.reserve(qsizetype(count) / 4 * 3 + 2);
    int values[4] = {0, 0, 0, 0};
    int held = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int value = valueOf(characters[i]);
        if (value < 0)
            break;
        values[held++] = value;
        if (held == 4) {
            bytes.append(char((values[0] << 2) | (values[1] >> 4)));
            bytes.append(char(((values[1] & 15) << 4) | (values[2] >> 2)));
            bytes.append(char(((values[2] & 3) << 6) | values[3]));
            held = 0;
        }
    }
    if (held >= 2)
        bytes.append(char((values[0] << 2) | (values[1] >> 4)));
    if (held == 3)
        bytes.append(char(((values[1] & 15) << 4) | (values[2] >> 2)));
    return bytes;
}

QByteArray Base64DecodeString(const QByteArray& text)
{
    return Base64DecodeBuffer(text.constData(), int32_t(text.size()));
}

QByteArray Base64EncodeAnsi(const QByteArray& text)
{
    return Base64EncodeBuffer(text.constData(), int32_t(text.size()));
}

QByteArray Base64DecodeAnsi(const QByteArray& text)
{
    return Base64DecodeString(text);
}

QByteArray Base64ToUrlSafe(const QByteArray& text)
{
    QByteArray safe = text;
    safe.replace('+', '-').replace('/', '_');
    safe.removeIf([](char c) { return c == '='; });
    return safe;
}
