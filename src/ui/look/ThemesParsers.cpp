#include "ui/look/ThemesParsers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

float gScreenScale = 1.0f;

bool parseDigits(QStringView digits, int base, uint64_t& value)
{
    if (digits.isEmpty())
        return false;
    uint64_t result = 0;
    for (QChar c : digits) {
        int digit = -1;
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        if (digit < 0)
            return false;
        if (result > (std::numeric_limits<uint64_t>::max() - uint64_t(digit)) / uint64_t(base))
            return false;
        result = result * uint64_t(base) + uint64_t(digit);
    }
    value = result;
    return true;
}

// A number the way the regular expressions captured it, within 32 bits.
bool parseInt32(QStringView text, int base, int32_t& value)
{
    uint64_t v = 0;
    if (!parseDigits(text, base, v) || v > uint64_t(std::numeric_limits<int32_t>::max()))
        return false;
    value = int32_t(v);
    return true;
}

TColor colourFromNumber(uint64_t n)
{
    const uint32_t b0 = n & 0xFF, b1 = (n >> 8) & 0xFF, b2 = (n >> 16) & 0xFF;
    return TColor(b0 << 16 | b1 << 8 | b2);
}

} // namespace

bool ParseThemeNumber(const QString& text, int64_t& value)
{
    QStringView t(text);
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    uint64_t magnitude = 0;
    if (!parseDigits(t, base, magnitude))
        return false;
    if (base == 10 && magnitude > (negative ? uint64_t(1) << 63 : uint64_t(std::numeric_limits<int64_t>::max())))
        return false;
    // Hexadecimal takes the whole 64 bits, as "0xFFFFFFFFFFFFFFFF" is -1.
    value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

TColor ThemeColourFromText(const QString& text)
{
    int64_t n = 0;
    if (!ParseThemeNumber(text, n))
        n = 0xFF0000;
    return colourFromNumber(uint64_t(n));
}

uint32_t ThemeColourToWeb(TColor colour)
{
    return uint32_t(colourFromNumber(uint32_t(colour)));
}

TThemeFont FallbackThemeFont()
{
    TThemeFont font;
    font.Name = QStringLiteral("Arial");
    font.Size = 10;
    font.Colour = kThemeFallbackColour;
    return font;
}

TThemeFont ParseFontSpec(const QString& text, bool* malformed)
{
    static const QRegularExpression form(
        QStringLiteral("\\(([ 0-9A-Za-z!]*), *([+-]?)([0-9]*), *(0x[0-9A-Za-z]*), *(0x[0-9A-Za-z]*)\\)"));
    if (malformed)
        *malformed = false;
    const QRegularExpressionMatch m = form.match(text);
    // No space may stand before a comma, the name's included.
    if (!m.hasMatch() || m.capturedView(1).endsWith(u' '))
        return FallbackThemeFont();
    TThemeFont font;
    font.Name = m.captured(1);
    const QString sign = m.captured(2);
    font.Sign = sign.isEmpty() ? 0 : char(sign.front().unicode());
    uint64_t style = 0;
    if (!parseInt32(m.capturedView(3), 10, font.Size) || !parseDigits(m.capturedView(4).mid(2), 16, style)) {
        if (malformed)
            *malformed = true;
        return FallbackThemeFont();
    }
    font.Style = uint8_t(style & 0xFF);
    int64_t colour = 0;
    if (ParseThemeNumber(m.captured(5), colour) && (uint64_t(colour) & 0xFFFFFFFFu) == 0xFFFFFFFFu)
        font.Colour = kKeepFontColour;
    else
        font.Colour = ThemeColourFromText(m.captured(5));
    return font;
}

TThemeBox ParseThemeBox(const QString& text, bool* malformed)
{
    static const QRegularExpression form(
        QStringLiteral("\\(([0-9]*), *([0-9]*), *([0-9]*), *([0-9]*), *(0x[0-9A-Za-z]*)\\)"));
    if (malformed)
        *malformed = false;
    TThemeBox box;
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return box;
    int32_t* numbers[] = {&box.Left, &box.Top, &box.Width, &box.Height};
    for (int i = 0; i < 4; ++i) {
        uint64_t n = 0;
        const QStringView digits = m.capturedView(i + 1);
        // Digits only: a number too long for 64 bits is simply too large.
        if (digits.isEmpty()) {
            if (malformed)
                *malformed = true;
            return TThemeBox{};
        }
        if (!parseDigits(digits, 10, n))
            n = uint64_t(kMaxThemeBoxNumber);
        *numbers[i] = int32_t(std::min<uint64_t>(n, uint64_t(kMaxThemeBoxNumber)));
    }
    box.Colour = ThemeColourFromText(m.captured(5));
    return box;
}

TThemePair ParseThemePair(const QString& text, bool* malformed)
{
    static const QRegularExpression form(QStringLiteral("\\(([0-9]*), *([0-9]*)\\)"));
    if (malformed)
        *malformed = false;
    TThemePair pair;
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return pair;
    if (!parseInt32(m.capturedView(1), 10, pair.First) || !parseInt32(m.capturedView(2), 10, pair.Second)) {
        if (malformed)
            *malformed = true;
        return TThemePair{};
    }
    return pair;
}

float ThemeFontScaleFactor(float screenScale)
{
    if (screenScale <= 1.25f)
        return 1.0f;
    if (screenScale <= 1.5f)
        return 0.95f;
    if (screenScale <= 1.75f)
        return 0.9f;
    if (screenScale <= 2.0f)
        return 0.85f;
    return 0.8f;
}

void ThemeFontState(TThemeFontState& font, const TThemeFont& spec, int32_t parts, float scale, float screenScale)
{
    if ((parts & tfName) && !spec.Name.isEmpty())
        font.Name = spec.Name;
    if (parts & tfSize) {
        int64_t size = spec.Size;
        if (spec.Sign == '-')
            size = int64_t(font.Size) - spec.Size;
        else if (spec.Sign == '+')
            size = int64_t(font.Size) + spec.Size;
        size = std::clamp<int64_t>(size, kMinThemeFontSize, kMaxThemeFontSize);
        if (scale != 1.0f && screenScale != 1.0f)
            size = std::lround(scale * float(size) * ThemeFontScaleFactor(screenScale));
        font.Size = int32_t(std::clamp<int64_t>(size, kMinThemeFontSize, kMaxThemeFontSize));
    }
    if ((parts & tfColour) && spec.Colour != kKeepFontColour)
        font.Colour = spec.Colour;
    if (parts & tfStyle)
        font.Style = spec.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
}

int32_t ScaleThemeNumber(int32_t number, float screenScale)
{
    return int32_t(std::lround(screenScale * float(number)));
}

int32_t ThemeTabHeight(int32_t value)
{
    return value & 0xFF;
}

float ScreenScale()
{
    return gScreenScale;
}

void SetScreenScale(float scale)
{
    gScreenScale = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
}
