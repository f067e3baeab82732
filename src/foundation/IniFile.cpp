/*
 * Parses an INI text once, in the constructor, into a list of sections, each with a list of
 * name-value entries, all names folded to ASCII lower case. The lookups fold the requested names
 * the same way and scan these lists linearly, with find as their shared step. ParseStrictInteger
 * backs Integer and also stands on its own.
 */
#include "foundation/IniFile.h"

#include <QStringView>

#include <limits>

namespace {

// Only A to Z are lowered; every other character, including letters outside ASCII, is kept.
QString foldAscii(QStringView text)
{
    QString folded = text.toString();
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return folded;
}

QString unquote(QStringView value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        // Both ends must carry the same quote mark, so 'a' becomes a, while a value that opens
        // with one mark and closes with the other is kept whole.
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2).toString();
    }
    return value.toString();
}

} // namespace

TIniFile::TIniFile(const QString& text)
{
    Section* current = nullptr;
    bool currentIsRepeat = false;
    qsizetype start = 0;
    // The <= also reads a last line that has no line break; after a final break it yields one
    // empty line, which is skipped.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start).trimmed();
        // A CR directly followed by LF counts as one line break.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        start = end + 1;

        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            if (close < 0)
                continue;
            const QString name = foldAscii(line.mid(1, close - 1).trimmed());
            // A section written twice keeps what its first occurrence said.
            current = const_cast<Section*>(find(name));
            currentIsRepeat = current != nullptr;
            if (!current) {
                m_sections.push_back(Section{name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        if (!current || currentIsRepeat)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // A line with no "=", or with nothing before it (an empty name), is skipped.
        if (equals <= 0)
            continue;
        const QString name = foldAscii(line.left(equals).trimmed());
        bool known = false;
        for (const Entry& entry : current->Entries)
            known = known || entry.Name == name;
        if (known)
            continue;
        QString value = unquote(line.mid(equals + 1).trimmed());
        // The cut comes after unquoting, so the removed quotes never count toward the limit.
        value.truncate(kMaxIniValueLength);
        current->Entries.push_back(Entry{name, value});
    }
}

const TIniFile::Section* TIniFile::find(const QString& section) const
{
    const QString folded = foldAscii(section);
    for (const Section& s : m_sections)
        if (s.Name == folded)
            return &s;
    return nullptr;
}

bool TIniFile::HasSection(const QString& section) const
{
    return find(section) != nullptr;
}

int32_t TIniFile::KeyCount(const QString& section) const
{
    const Section* s = find(section);
    return s ? int32_t(s->Entries.size()) : 0;
}

std::optional<QString> TIniFile::Value(const QString& section, const QString& name) const
{
    const Section* s = find(section);
    if (!s)
        return std::nullopt;
    const QString folded = foldAscii(name);
    for (const Entry& entry : s->Entries)
        if (entry.Name == folded)
            return entry.Value;
    return std::nullopt;
}

std::optional<int64_t> TIniFile::Integer(const QString& section, const QString& name) const
{
    const std::optional<QString> value = Value(section, name);
    return value ? ParseStrictInteger(*value) : std::nullopt;
}

std::optional<int64_t> ParseStrictInteger(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so that the lowest value fits.
    int64_t value = 0;
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // With division truncating toward zero, this holds exactly when value * 10 - digit would
        // fall below the lowest int64: from -922337203685477580, digit 8 passes and reaches the
        // lowest value, while digit 9 is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // Without a minus, the magnitude 9223372036854775808 has no positive int64 and is refused.
        if (value == lowest)
            return std::nullopt;
        return -value;
    }
    return value;
}
