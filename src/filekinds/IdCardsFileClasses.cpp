#include "filekinds/IdCardsFileClasses.h"

#include "platform/MimeGlobs.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <set>

namespace {

// PDF and the office formats, by their MIME names or name prefixes.
constexpr const char* kDocumentPrefixes[] = {
    "application/pdf",
    "application/rtf",
    "application/msword",
    "application/vnd.ms-word",
    "application/vnd.ms-excel",
    "application/vnd.ms-powerpoint",
    "application/vnd.openxmlformats-officedocument.",
    "application/vnd.oasis.opendocument.text",
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.oasis.opendocument.presentation",
};

} // namespace

QString PerceivedTypeOfMimeName(const QString& mimeName)
{
    for (const char* kind : {"image", "video", "audio", "text"})
        if (mimeName.startsWith(QLatin1String(kind) + u'/'))
            return QLatin1String(kind);
    for (const char* prefix : kDocumentPrefixes)
        if (mimeName.startsWith(QLatin1String(prefix)))
            return QStringLiteral("document");
    return {};
}

QStringList MimeTypeSuffixes()
{
    QStringList suffixes;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes())
        suffixes.append(type.suffixes());
    return suffixes;
}

std::vector<TFileClass> FileClassesOfSuffixes(const QStringList& list)
{
    const QMimeDatabase database;
    const std::set<QString, IdCardKeyLess> suffixes(list.begin(), list.end());
    std::vector<TFileClass> classes;
    classes.reserve(suffixes.size());
    for (const QString& suffix : suffixes) {
        // A suffix claimed by several types belongs to the one the database
        // picks for a file of that name, as a file class names one type.
        const QMimeType type = database.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
        classes.push_back({QLatin1Char('.') + suffix, PerceivedTypeOfMimeName(type.name())});
    }
    return classes;
}

std::vector<TFileClass> TMimeFileClasses::FileClasses() const
{
    // The types' suffix lists read each type's description, some nine
    // hundred files and a good part of a second at start-up; the glob lists
    // hold the same patterns in one file.
    if (const std::optional<QStringList> suffixes = platform::mimeGlobSuffixes())
        return FileClassesOfSuffixes(*suffixes);
    return FileClassesOfSuffixes(MimeTypeSuffixes());
}
