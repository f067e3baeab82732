#pragma once

#include <QString>

#include <functional>

// What the main window shows of the program's places that the program entry
// knows: the web site's and its help pages' addresses and the package folder
// of the window's own files. Empty until the entry sets them; the window then
// shows nothing of them.
struct TMainProgramPlaces {
    // With the language's page path and the tag, or the bare address.
    std::function<QString(bool withPage, bool withTag)> WebSiteUrl;
    // The Misc1 package folder.
    std::function<QString()> Misc1Dir;
    // The online user's guide and the best-practices page, with the
    // language's page path and, with `withTag`, the program's tag.
    std::function<QString(bool withTag)> HelpPageUrl;
    std::function<QString(bool withTag)> HowToPageUrl;
    // A video tutorial's address from its text in the language.
    std::function<QString(const QString& address)> VideoPageUrl;
};

TMainProgramPlaces& MainProgramPlaces();
