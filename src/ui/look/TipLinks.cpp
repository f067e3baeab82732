#include "ui/look/TipLinks.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace {

constexpr QStringView kSentenceEnd = u".,;:!?)]}'\"";

bool startsWithNoCase(QStringView text, QStringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

QList<TTipLink> FindTipLinks(QStringView text)
{
    // An address starts after a blank or a bracket, never inside a word or
    // another address ("xhttp://", "file:///x/http://" are not links).
    static const QRegularExpression pattern(
        QStringLiteral("(?<![\\w/.:@-])(?:https?://|www\\.|mailto:)[^\\s<>\"\\x{FFFD}\\[\\]]+"),
        QRegularExpression::CaseInsensitiveOption);
    QList<TTipLink> links;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch found = it.next();
        QStringView address = found.capturedView(0);
        while (!address.isEmpty() && kSentenceEnd.contains(address.back()))
            address.chop(1);
        const bool mail = startsWithNoCase(address, u"mailto:");
        const qsizetype prefix = mail ? 7 : startsWithNoCase(address, u"www.") ? 4 : address.indexOf(u"//") + 2;
        if (address.size() <= prefix)
            continue;
        QUrl target(startsWithNoCase(address, u"www.") ? QStringLiteral("http://") + address.toString()
                                                        : address.toString(),
                    QUrl::TolerantMode);
        if (!OpenableTipLink(target))
            continue;
        links.append({found.capturedStart(0), address.size(), target});
    }
    return links;
}

std::optional<QUrl> OpenableTipLink(const QUrl& link)
{
    if (!link.isValid())
        return std::nullopt;
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return link.host().isEmpty() ? std::nullopt : std::optional<QUrl>(link);
    if (scheme == QLatin1String("mailto"))
        return link.path().isEmpty() ? std::nullopt : std::optional<QUrl>(link);
    if (scheme.isEmpty() && startsWithNoCase(link.toString(), u"www.")) {
        const QUrl web(QStringLiteral("http://") + link.toString(), QUrl::TolerantMode);
        if (web.isValid() && !web.host().isEmpty())
            return web;
    }
    return std::nullopt;
}

bool OpenTipLink(const QUrl& link)
{
    const std::optional<QUrl> target = OpenableTipLink(link);
    if (!target)
        return false;
    if (const auto& open = TipLinkOpener())
        open(*target);
    return true;
}

std::function<void(const QUrl&)>& TipLinkOpener()
{
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}
