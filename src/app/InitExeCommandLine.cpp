#include "app/InitExeCommandLine.h"

#include <QRegularExpression>

#include <functional>
#include <optional>

namespace {

// The option's match at the start of the argument, or none.
std::optional<QRegularExpressionMatch> matchStart(const QString& pattern, const QString& argument)
{
    const QRegularExpression expression(QStringLiteral("\\A") + pattern);
    QRegularExpressionMatch match = expression.match(argument);
    if (!match.hasMatch())
        return std::nullopt;
    return match;
}

// Every argument in turn until one gives the option.
template <typename Take>
void firstMatch(const QStringList& arguments, const QString& pattern, Take take)
{
    for (const QString& argument : arguments)
        if (const auto match = matchStart(pattern, argument)) {
            take(*match);
            return;
        }
}

void flag(const QStringList& arguments, const char* name, bool& field)
{
    firstMatch(arguments, QString::fromLatin1(name) + QStringLiteral("=yes[^a-zA-Z0-9]?"),
               [&field](const QRegularExpressionMatch&) { field = true; });
}

// The shell has usually taken the quotes away already; when they are still
// there the value ends at the closing one. A value whose opening quote never
// closes is not guessed at: `unreadable` says so, and the option stays unset.
// Read by hand, not by a regular expression: a path holding a name's escaped
// byte (no valid UTF-16) matches no expression at all.
void text(const QStringList& arguments, const char* name, QString& field, QString& unreadable)
{
    const QString option = QString::fromLatin1(name);
    const QString start = option + u'=';
    for (const QString& argument : arguments) {
        if (!argument.startsWith(start) || argument.size() == start.size())
            continue;
        const QString value = argument.mid(start.size());
        if (value.front() != u'"') {
            // Its first line, as a regular expression's "." takes it.
            field = value.left(value.indexOf(u'\n'));
            return;
        }
        const qsizetype close = value.indexOf(u'"', 1);
        if (close < 0) {
            if (unreadable.isEmpty())
                unreadable = QStringLiteral("%1=%2: the opening quote is never closed; nothing is searched.")
                                 .arg(option, value);
            return;
        }
        // An empty pair of quotes gives nothing: the next argument may.
        if (close > 1) {
            field = value.mid(1, close - 1);
            return;
        }
    }
}

void word(const QStringList& arguments, const char* name, const char* wordClass,
          const std::function<void(const QString&)>& take)
{
    firstMatch(arguments, QString::fromLatin1(name) + QStringLiteral("=([") + QString::fromLatin1(wordClass)
                              + QStringLiteral("]+)"),
               [&take](const QRegularExpressionMatch& m) { take(m.captured(1)); });
}

} // namespace

TCmdLineParams& CmdLineParams()
{
    static TCmdLineParams params;
    return params;
}

void ParseCommandLine(const QStringList& arguments, TCmdLineParams& params, TScanCommandLine& automation)
{
    if (arguments.isEmpty())
        return;
    flag(arguments, "Uninstall", params.Uninstall);
    text(arguments, "Profile", params.Profile, params.Unreadable);
    automation.Profile = params.Profile;
    flag(arguments, "SearchDuplFolders", automation.SearchDuplFolders);
    flag(arguments, "HideFilesAll", automation.HideFilesAll);
    text(arguments, "Export0", automation.Export0, automation.Unreadable);
    text(arguments, "Export1", automation.Export1, automation.Unreadable);
    text(arguments, "Export2", automation.Export2, automation.Unreadable);
    word(arguments, "Sort", "a-zA-Z0-9", [&automation](const QString& w) { automation.Sort = w; });
    flag(arguments, "SortDesc", automation.SortDesc);
    text(arguments, "SelectDir", automation.SelectDir, automation.Unreadable);
    word(arguments, "SelectCol", "a-zA-Z0-9\\-", [&automation](const QString& w) {
        automation.SelectCol = w == QStringLiteral("all")     ? kSelectColAll
                               : w == QStringLiteral("all-1") ? kSelectColAllButFirst
                                                              : 0;
    });
    word(arguments, "WindowState", "a-zA-Z0-9\\-", [&params](const QString& w) {
        params.WindowState = w == QStringLiteral("minimized") ? -1 : w == QStringLiteral("maximized") ? 1 : 0;
    });
    flag(arguments, "SelectInv", automation.SelectInv);
    flag(arguments, "RecycleBin", automation.RecycleBin);
    flag(arguments, "AutoStart", params.AutoStart);
    flag(arguments, "AutoClose", automation.AutoClose);
}

void ParseCommandLine(const QStringList& arguments)
{
    ParseCommandLine(arguments, CmdLineParams(), ScanCommandLine());
}
