#include "foundation/LibGenLinks.h"

#include "foundation/LibGenPaths.h"
#include "foundation/Logs.h"
#include "platform/DefaultPrograms.h"
#include "platform/FileOps.h"
#include "platform/Links.h"

#include <QRandomGenerator>

#include <optional>

namespace {

void logLibGen(const char* function, const QString& message, int32_t level, const QString& dump, int32_t errorCode)
{
    ZT_LOG_AT(QStringLiteral("LibGen"), QString::fromLatin1(function), message, level, dump, errorCode);
}

QString inFolder(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString extensionOf(const QString& path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

// The default program's entry, when its program is there to start.
std::optional<platform::DesktopEntry> associatedEntry(const QString& extension)
{
    if (extension.isEmpty())
        return std::nullopt;
    auto entry = platform::defaultProgramFor(platform::mimeTypeOfName(QStringLiteral("file") + extension));
    if (!entry || platform::programOfEntry(*entry).isEmpty())
        return std::nullopt;
    return entry;
}

} // namespace

uint32_t TestSymbolicLinkCreation(const QString& folder, uint32_t /*flags*/)
{
    const int32_t number = int32_t(QRandomGenerator::global()->generate());
    const QString link = inFolder(folder, QStringLiteral("Zavev_ZTV_SymbolicLink_") + QString::number(number));
    const uint32_t error = platform::createSymbolicLink(GetExeFileName(), link);
    if (error == 0)
        platform::deleteEntry(link);
    return error;
}

int CreateShortCut(const QString& linkPath, const QString& target, uint32_t flags)
{
    QString linkFile = linkPath;
    if (flags & 1) {
        const QString extension = extensionOf(linkPath);
        linkFile.chop(extension.size());
    }
    linkFile += QStringLiteral(".desktop");
    const uint32_t error = platform::createDesktopLink(linkFile, target, fileNameOf(target));
    if (error == 0)
        return 0;
    logLibGen("CreateShortCut", QStringLiteral("CreateShortCut failed!"), LOG_ERROR,
        QStringLiteral("Save failed! ") + linkFile, int32_t(error));
    return 1;
}

QString AssociatedExecutable(const QString& extension)
{
    const auto entry = associatedEntry(extension);
    return entry ? platform::programOfEntry(*entry) : QString();
}

bool ExeDefaultProgramForFile(const QString& file, bool useAssociation)
{
    if (useAssociation) {
        if (const auto entry = associatedEntry(extensionOf(file)))
            return !platform::startEntryWithFile(*entry, file);
        logLibGen("ExeDefaultProgramForFile", QStringLiteral("Default program not found!"), LOG_WARNING, file, -1);
    }
    return !platform::openWithDesktop(file);
}

QString ThisPcShellName(bool parsingForm)
{
    return parsingForm ? QStringLiteral("::{20D04FE0-3AEA-1069-A2D8-08002B30309D}") : QString();
}
