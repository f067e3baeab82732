/*
 * Finds installed copies of the program from the package database and formats them as a report.
 * Each present package whose name starts with the package name becomes a copy. Its folder is the
 * one holding the program's regular file among the package's files, and that folder's entries form
 * its content line.
 */
#include "sysinfo/SysinfoInstalledCopies.h"

#include "foundation/LibGenFolders.h"
#include "platform/FileFacts.h"
#include "platform/Packages.h"
#include "platform/SystemFiles.h"

namespace {

// The identity the program's own package carries: its name (and that of
// every variant, "zentrovo-beta"), and the name of the program's file in it.
const QString kPackageName = QStringLiteral("zentrovo");
// Compared against the last component of each packaged path.
const QString kProgramFileName = QStringLiteral("zentrovo");

// Each listed entry name is cut to at most this many characters.
constexpr qsizetype kMaxEntryName = 9999;

// The folder of the first listed path that is the program's file itself
// (not a link to it, such as one in a bin folder).
QString ProgramFolderOf(const QStringList& packageFiles)
{
    for (const QString& path : packageFiles) {
        if (path.section(QLatin1Char('/'), -1) != kProgramFileName)
            continue;
        platform::FileFacts facts;
        if (platform::readFileFacts(platform::systemFilePath(path), facts, false) == 0 && facts.isRegular)
            return path.section(QLatin1Char('/'), 0, -2);
    }
    return {};
}

QString FolderContentOf(const QString& location)
{
    if (location.isEmpty())
        return {};
    const QString folder = platform::systemFilePath(location);
    QStringList entries;
    // Files and folders go into the same list as full paths.
    ListFolder(folder, &entries, &entries, 0, QStringLiteral("*.*"));
    QString content;
    for (const QString& entry : entries)
        content += entry.mid(folder.size() + 1, kMaxEntryName) + QStringLiteral(", ");
    return content;
}

} // namespace

std::vector<InstalledCopy> FindInstalledCopies()
{
    std::vector<InstalledCopy> copies;
    for (const platform::DebianPackage& package : platform::readDpkgStatus()) {
        // The prefix match takes in variant packages; packages that are not present are skipped.
        if (!package.package.startsWith(kPackageName) || !package.isPresent())
            continue;
        InstalledCopy copy;
        copy.Kind = 1;
        // KeyName and Name both hold the package name.
        copy.KeyName = package.package;
        copy.Version = package.version;
        copy.Name = package.package;
        copy.Location = ProgramFolderOf(platform::readDpkgFileList(package));
        // A copy without a found folder gets an empty content line.
        copy.FolderContent = FolderContentOf(copy.Location);
        copies.push_back(std::move(copy));
    }
    return copies;
}

QString InstalledCopiesText(const std::vector<InstalledCopy>& copies)
{
    // The count line comes first, then one CRLF-separated block per copy.
    QString text = QString::number(copies.size()) + QStringLiteral(" ZTV installs détected:\r\n\r\n");
    for (const InstalledCopy& copy : copies) {
        text += copy.Kind == 1 ? QStringLiteral("Package: INNO") : QStringLiteral("Package: MSS");
        text += QStringLiteral("\r\nVersion: ") + copy.Version;
        text += QStringLiteral("\r\nName: ") + copy.Name;
        text += QStringLiteral("\r\nInstallLocation: ") + copy.Location;
        text += QStringLiteral("\r\nInstallDirContent: ") + copy.FolderContent;
        text += QStringLiteral("\r\n\r\n");
    }
    return text;
}

void GetInstalledPackagesText(QString& text)
{
    // Replaces text rather than appending to it.
    text = InstalledCopiesText(FindInstalledCopies());
}
