#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <functional>
#include <optional>

// Web addresses in the texts of tips and help boxes. Only http, https, www.
// and mailto addresses become links, and only they are ever opened: a text
// comes from a language file that anyone may drop into the language folder,
// so file:, smb:, javascript: and the like stay plain text.

struct TTipLink {
    qsizetype Start = 0;
    qsizetype Length = 0;
    QUrl Target; // what a click opens; a www. address as http
    bool operator==(const TTipLink&) const = default;
};

// The addresses of `text`, left to right, without the punctuation that
// closes a sentence around them.
QList<TTipLink> FindTipLinks(QStringView text);

// The address a click may open: http, https and mailto as they are, a bare
// www. address as http; none for anything else.
std::optional<QUrl> OpenableTipLink(const QUrl& link);

// Opens the link when it may be opened; false, and nothing opened, otherwise.
bool OpenTipLink(const QUrl& link);

// What opens an allowed link: the desktop's services; tests record instead.
std::function<void(const QUrl&)>& TipLinkOpener();
