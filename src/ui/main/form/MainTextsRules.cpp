#include "ui/main/form/MainTextsRules.h"

#include "settings/Lang.h"

namespace {

// Expands from `at` up to the closing brace that ends this level (or the
// end); `at` is left past what was read.
QString expand(const QString& pattern, qsizetype& at, bool nested)
{
    QString text;
    while (at < pattern.size()) {
        const QChar c = pattern[at];
        if (nested && c == u'}')
            return text;
        if (c != u'{') {
            text += c;
            ++at;
            continue;
        }
        qsizetype end = at + 1;
        while (end < pattern.size() && pattern[end].isDigit())
            ++end;
        const bool hasId = end > at + 1;
        if (!hasId || end >= pattern.size() || (pattern[end] != u'}' && pattern[end] != u':')) {
            text += c;
            ++at;
            continue;
        }
        const int32_t id = pattern.mid(at + 1, end - at - 1).toInt();
        QString argument;
        bool withArgument = false;
        if (pattern[end] == u':') {
            qsizetype inner = end + 1;
            argument = expand(pattern, inner, true);
            if (inner >= pattern.size()) { // never closed: the rest as written
                text += pattern.mid(at);
                at = pattern.size();
                break;
            }
            end = inner;
            withArgument = true;
        }
        QString word = withArgument ? GetLangText1(id, argument) : GetLangText(id);
        // A number the language and the program's own table both lack is
        // shown as such, and logged, rather than leaving its control blank.
        if (word.isEmpty() && GetLang() && !LangHasText(id))
            word = GetMessageText(id);
        text += word;
        at = end + 1;
    }
    return text;
}

} // namespace

QString ExpandTextPattern(const char* pattern)
{
    const QString text = QString::fromUtf8(pattern);
    qsizetype at = 0;
    return expand(text, at, false);
}

QString ShownText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QString PaddedCaption(const QString& text, int32_t before, int32_t after)
{
    return QString(qMax(before, 0), u' ') + text + QString(qMax(after, 0), u' ');
}

QString ArchiveExtensionsLabel(const QString& list)
{
    QString label = list;
    label.replace(QLatin1Char('|'), QLatin1Char(' '), Qt::CaseInsensitive);
    return label.toUpper();
}

QString LanguageVersionText()
{
    return QStringLiteral("v") + GetLangText(5) + QStringLiteral(" Rev.") + GetLangText(6) + QStringLiteral("  ") +
           GetLangText(7) + QStringLiteral("  (") + GetLangText(4) + QStringLiteral(")");
}
