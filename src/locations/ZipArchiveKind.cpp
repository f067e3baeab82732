/*
 * Sorts a path into alterable archive, unalterable archive or not an archive, going only by its
 * extension.
 */
#include "locations/ZipArchiveKind.h"

#include <QStringList>

namespace {

// Compared whole, so that ".ar" never matches ".tar".
const QStringList kAlterableExtensions = {".7z", ".tar", ".xz", ".wim", ".zip", ".cb7", ".cbt", ".cbz"};
const QStringList kUnalterableExtensions = {".ar",  ".arj", ".gz",  ".bz2",  ".cab", ".dmg",
                                            ".iso", ".lzh", ".lzma", ".msi", ".rar", ".cbr"};

} // namespace

int32_t GetArchiveKind(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot inside a folder name is not an extension: for "d.v2/file", the dot at 1 comes before
    // the slash at 4.
    if (dot < 0 || dot < path.lastIndexOf(u'/'))
        return kNotAnArchive;
    // For "a.tar.GZ" this takes ".gz", so the file counts as unalterable rather than tar.
    const QString extension = path.mid(dot).toLower();
    if (kAlterableExtensions.contains(extension))
        return kAlterableArchive;
    if (kUnalterableExtensions.contains(extension))
        return kUnalterableArchive;
    return kNotAnArchive;
}
