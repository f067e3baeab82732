#include "platform/FileNames.h"

#include <cstdint>

namespace platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the bytes
// there do not form one (overlong forms, surrogates and values above
// U+10FFFF are invalid, as the standard says).
int validSequenceLength(const unsigned char* s, qsizetype n, qsizetype i, char32_t& cp)
{
    const unsigned char b0 = s[i];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    int len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > n)
        return 0;
    for (int k = 1; k < len; ++k) {
        const unsigned char b = s[i + k];
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool isAscii(const unsigned char* s, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (s[i] >= 0x80)
            return false;
    return true;
}

bool isEscape(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

} // namespace

QString nameFromBytes(QByteArrayView bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    // Most names are ASCII: one code unit per byte, no sequence to check.
    if (isAscii(s, n))
        return QString::fromLatin1(bytes.data(), n);
    // No byte gives more than one code unit, and a four-byte sequence two:
    // n units always suffice, and the text is written in place.
    QString out(n, Qt::Uninitialized);
    char16_t* w = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n;) {
        char32_t cp = 0;
        const int len = validSequenceLength(s, n, i, cp);
        if (len == 0) {
            *w++ = char16_t(kEscapeBase + s[i]);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            *w++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *w++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *w++ = char16_t(cp);
        }
        i += len;
    }
    out.truncate(w - reinterpret_cast<const char16_t*>(out.constData()));
    return out;
}

QByteArray nameToBytes(const QString& name)
{
    const qsizetype n = name.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(name.constData());
    qsizetype ascii = 0;
    while (ascii < n && s[ascii] < 0x80)
        ++ascii;
    if (ascii == n)
        return name.toLatin1();
    // At most three bytes per code unit (a surrogate pair, two units, makes four).
    QByteArray out(n * 3, Qt::Uninitialized);
    char* w = out.data();
    for (qsizetype i = 0; i < ascii; ++i)
        *w++ = char(s[i]);
    for (qsizetype i = ascii; i < n; ++i) {
        const char16_t c = s[i];
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            cp = QChar::surrogateToUcs4(c, s[i + 1]);
            ++i;
        } else if (isEscape(c)) {
            *w++ = char(c - kEscapeBase);
            continue;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate that is not an escaped byte cannot come from a
            // disk name; writing it as U+FFFD keeps the bytes valid UTF-8.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            *w++ = char(cp);
        } else if (cp < 0x800) {
            *w++ = char(0xC0 | (cp >> 6));
            *w++ = char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *w++ = char(0xE0 | (cp >> 12));
            *w++ = char(0x80 | ((cp >> 6) & 0x3F));
            *w++ = char(0x80 | (cp & 0x3F));
        } else {
            *w++ = char(0xF0 | (cp >> 18));
            *w++ = char(0x80 | ((cp >> 12) & 0x3F));
            *w++ = char(0x80 | ((cp >> 6) & 0x3F));
            *w++ = char(0x80 | (cp & 0x3F));
        }
    }
    out.truncate(w - out.constData());
    return out;
}

QString displayName(const QString& name)
{
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && QChar::isLowSurrogate(out.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            out[i] = QChar(0xFFFD);
    }
    return out;
}

QByteArray folderOfPath(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

bool hasEscapedBytes(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (isEscape(c))
            return true;
    }
    return false;
}

} // namespace platform
