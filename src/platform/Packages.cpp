#include "platform/Packages.h"

#include "platform/FileNames.h"
#include "platform/SystemFiles.h"

namespace platform {

namespace {

// A big system's status file runs to a few megabytes.
constexpr qsizetype kStatusFileLimit = 256 << 20;
constexpr qsizetype kFileListLimit = 64 << 20;

void StoreField(DebianPackage& package, const QByteArray& name, const QByteArray& value)
{
    const QString text = QString::fromUtf8(value.trimmed());
    if (name == "Package")
        package.package = text;
    else if (name == "Status")
        package.status = text;
    else if (name == "Version")
        package.version = text;
    else if (name == "Architecture")
        package.architecture = text;
}

} // namespace

bool DebianPackage::isPresent() const
{
    const QString state = status.section(QLatin1Char(' '), 2, 2, QString::SectionSkipEmpty);
    return state != QLatin1String("not-installed") && state != QLatin1String("config-files");
}

std::vector<DebianPackage> parseDpkgStatus(const QByteArray& status)
{
    std::vector<DebianPackage> packages;
    DebianPackage current;
    const auto finish = [&] {
        if (!current.package.isEmpty())
            packages.push_back(std::move(current));
        current = DebianPackage();
    };
    for (QByteArray line : status.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty()) {
            finish();
            continue;
        }
        if (line.startsWith(' ') || line.startsWith('\t'))
            continue; // a continuation of a long field (Description, Conffiles)
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            StoreField(current, line.left(colon), line.mid(colon + 1));
    }
    finish();
    return packages;
}

std::vector<DebianPackage> readDpkgStatus()
{
    QByteArray status;
    if (!readSystemFile(QStringLiteral("/var/lib/dpkg/status"), status, kStatusFileLimit))
        return {};
    return parseDpkgStatus(status);
}

QStringList readDpkgFileList(const DebianPackage& package)
{
    if (package.package.isEmpty() || package.package.contains(QLatin1Char('/'))
        || package.architecture.contains(QLatin1Char('/')))
        return {};
    // A package of a foreign architecture keeps its list under "name:arch".
    const QString folder = QStringLiteral("/var/lib/dpkg/info/");
    QByteArray content;
    if (package.architecture.isEmpty()
        || !readSystemFile(folder + package.package + QLatin1Char(':') + package.architecture + QStringLiteral(".list"),
                           content, kFileListLimit))
        readSystemFile(folder + package.package + QStringLiteral(".list"), content, kFileListLimit);

    QStringList paths;
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            paths.append(nameFromBytes(line));
    }
    return paths;
}

} // namespace platform
