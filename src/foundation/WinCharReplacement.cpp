/*
 * Keeps one process-wide set of replacement characters for the characters that Windows file names
 * may not hold, and converts their texts to and from the registry's byte form. The table pairs
 * each setting's registry name, forbidden character and built-in default with a member pointer
 * into the record. WinCharReplacementDefaults fills a record by walking that table. The current
 * record is a function-local static built from those defaults. The getter and setter lock one
 * shared mutex and copy the whole record out or in, so a reader never sees a half-written record.
 */
#include "foundation/WinCharReplacement.h"

#include "foundation/Cp1252.h"

#include <mutex>

const std::array<TWinCharReplacementValue, 9> kWinCharReplacementValues = {{
    {"Slash", u'/', u'\u2013', &TWinCharReplacement::Slash},
    {"BackSlash", u'\\', u'\u2022', &TWinCharReplacement::BackSlash},
    {"Colon", u':', u'\u00A1', &TWinCharReplacement::Colon},
    {"Pipe", u'|', u'\u00A6', &TWinCharReplacement::Pipe},
    {"Star", u'*', u'\u00A4', &TWinCharReplacement::Star},
    {"QuestionMark", u'?', u'\u00BF', &TWinCharReplacement::QuestionMark},
    {"DoubleQuote", u'"', u'\u201C', &TWinCharReplacement::DoubleQuote},
    {"Sup", u'>', u'\u203A', &TWinCharReplacement::Sup},
    {"Inf", u'<', u'\u2039', &TWinCharReplacement::Inf},
}};

namespace {

std::mutex& valuesLock()
{
    static std::mutex lock;
    return lock;
}

TWinCharReplacement& values()
{
    // Built from the defaults the first time either the getter or the setter reaches it. C++ runs
    // this initialisation only once, even when the first calls come from several threads at once.
    static TWinCharReplacement current = WinCharReplacementDefaults();
    return current;
}

} // namespace

TWinCharReplacement WinCharReplacementDefaults()
{
    TWinCharReplacement defaults;
    for (const TWinCharReplacementValue& value : kWinCharReplacementValues)
        defaults.*value.Field = QString(QChar(value.Default));
    return defaults;
}

TWinCharReplacement GetWinCharReplacement()
{
    std::lock_guard guard(valuesLock());
    return values();
}

void SetWinCharReplacement(const TWinCharReplacement& replacement)
{
    std::lock_guard guard(valuesLock());
    values() = replacement;
}

QByteArray WinCharReplacementToRegistry(const QString& text)
{
    return cp1252::fromUnicode(text);
}

QString WinCharReplacementFromRegistry(const QByteArray& bytes)
{
    return cp1252::toUnicode(bytes);
}
