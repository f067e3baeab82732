#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// The glob lists of the shared MIME database (the globs2 file of each MIME
// folder under the data folders), which name in one file the patterns that
// the types' own descriptions hold one file per type.
namespace platform {

// The suffixes ("ext" of a "*.ext" pattern without further wildcards) of a
// globs2 file's lines, in line order, repeats kept; comments and lines that
// are not "weight:type:pattern[:flags]" are left out.
QStringList suffixesOfMimeGlobs(const QByteArray& globs2);

// The suffixes of every globs2 file the data folders hold; nothing when none
// can be read.
std::optional<QStringList> mimeGlobSuffixes();

} // namespace platform
