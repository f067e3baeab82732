#include "ui/look/ThemeValues.h"

#include "foundation/IniFile.h"
#include "foundation/Logs.h"

#include <limits>
#include <memory>

namespace {

std::unique_ptr<TThemeValues> gValues;

template <TThemeKeyKind Kind, typename M>
TThemeKey makeKey(const char* section, const char* name, const char* def, M TThemeValues::*m)
{
    TThemeKey k{section, name, Kind, def};
    if constexpr (Kind == TThemeKeyKind::Colour)
        k.Colour = m;
    else if constexpr (Kind == TThemeKeyKind::Font)
        k.Font = m;
    else if constexpr (Kind == TThemeKeyKind::Box)
        k.Box = m;
    else if constexpr (Kind == TThemeKeyKind::Pair)
        k.Pair = m;
    else if constexpr (Kind == TThemeKeyKind::Integer)
        k.Integer = m;
    else
        k.Flag = m;
    return k;
}

std::optional<int32_t> strictInt32(const QString& text)
{
    const std::optional<int64_t> n = ParseStrictInteger(text);
    if (!n || *n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(*n);
}

void warnDamaged(const TThemeKey& key, const QString& text)
{
    ZT_LOG(QStringLiteral("Theme value unreadable, default used"), LOG_WARNING,
           QStringLiteral("%1/%2=%3").arg(QLatin1String(key.Section), QLatin1String(key.Name), text), -1);
}

QString hex(uint32_t n, int width)
{
    return QStringLiteral("0x%1").arg(n, width, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"),
                                                                                     QLatin1String("0x"));
}

QString colourText(TColor c)
{
    return c == kKeepFontColour ? QStringLiteral("keep") : hex(ThemeColourToWeb(c), 6);
}

} // namespace

TThemeValues& ThemeValues()
{
    if (!gValues)
        gValues = std::make_unique<TThemeValues>();
    return *gValues;
}

void InitThemeValues()
{
    // In place: windows may hold the record's address.
    if (gValues)
        *gValues = TThemeValues();
    else
        gValues = std::make_unique<TThemeValues>();
}

void DoneThemeValues()
{
    gValues.reset();
}

const QList<TThemeKey>& ThemeKeys()
{
    static const QList<TThemeKey> keys = {
#define ZT_THEME_KEY(section, kind, name, def)                                                              \
    makeKey<TThemeKeyKind::kind>(#section, #name, def, &TThemeValues::name),
        ZT_THEME_KEYS(ZT_THEME_KEY)
#undef ZT_THEME_KEY
    };
    return keys;
}

QString ReadThemeSettings(const TIniFile& ini, TThemeValues& values)
{
    const QString common = QStringLiteral("Common");
    const QString vclStyle = ini.Value(common, QStringLiteral("VclStyle")).value_or(QString());
    for (const TThemeKey& key : ThemeKeys()) {
        const std::optional<QString> present =
            ini.Value(QLatin1String(key.Section), QLatin1String(key.Name));
        const QString def = QLatin1String(key.DefaultText);
        const QString text = present.value_or(def);
        bool malformed = false;
        switch (key.Kind) {
        case TThemeKeyKind::Colour:
            values.*key.Colour = ThemeColourFromText(text);
            break;
        case TThemeKeyKind::Font:
            values.*key.Font = ParseFontSpec(text, &malformed);
            break;
        case TThemeKeyKind::Box:
            values.*key.Box = ParseThemeBox(text, &malformed);
            break;
        case TThemeKeyKind::Pair: {
            // Every pair counts blanks around a caption: a theme is not
            // trusted to keep them to what a caption can use.
            TThemePair pair = ParseThemePair(text, &malformed);
            if (pair.First > kMaxThemeTrim || pair.Second > kMaxThemeTrim) {
                malformed = true;
                pair = ParseThemePair(def);
            }
            values.*key.Pair = pair;
            break;
        }
        case TThemeKeyKind::Integer:
        case TThemeKeyKind::Flag: {
            std::optional<int32_t> n = strictInt32(text);
            // Integers are heights and intervals: beyond any screen or wait.
            if (n && key.Kind == TThemeKeyKind::Integer && (*n < 0 || *n > kMaxThemeBoxNumber))
                n.reset();
            if (!n) {
                malformed = true;
                n = strictInt32(def).value_or(0);
            }
            if (key.Kind == TThemeKeyKind::Integer)
                values.*key.Integer = *n;
            else
                values.*key.Flag = *n != 0;
            break;
        }
        }
        if (malformed)
            warnDamaged(key, text);
    }
    return vclStyle;
}

QStringList DumpThemeValues(const TThemeValues& values, const QString& vclStyle)
{
    QStringList lines{QStringLiteral("Common/VclStyle=") + vclStyle};
    for (const TThemeKey& key : ThemeKeys()) {
        QString text;
        switch (key.Kind) {
        case TThemeKeyKind::Colour:
            text = colourText(values.*key.Colour);
            break;
        case TThemeKeyKind::Font: {
            const TThemeFont& f = values.*key.Font;
            text = QStringLiteral("(%1, %2%3, %4, %5)")
                       .arg(f.Name, f.Sign ? QString(QChar(f.Sign)) : QString())
                       .arg(f.Size)
                       .arg(hex(f.Style, 2), colourText(f.Colour));
            break;
        }
        case TThemeKeyKind::Box: {
            const TThemeBox& b = values.*key.Box;
            text = QStringLiteral("(%1, %2, %3, %4, %5)")
                       .arg(b.Left)
                       .arg(b.Top)
                       .arg(b.Width)
                       .arg(b.Height)
                       .arg(colourText(b.Colour));
            break;
        }
        case TThemeKeyKind::Pair:
            text = QStringLiteral("(%1, %2)").arg((values.*key.Pair).First).arg((values.*key.Pair).Second);
            break;
        case TThemeKeyKind::Integer:
            text = QString::number(values.*key.Integer);
            break;
        case TThemeKeyKind::Flag:
            text = values.*key.Flag ? QStringLiteral("1") : QStringLiteral("0");
            break;
        }
        lines.append(QLatin1String(key.Section) + QLatin1Char('/') + QLatin1String(key.Name) + QLatin1Char('=') +
                     text);
    }
    return lines;
}
