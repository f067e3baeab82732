#include "locations/CloudFolders.h"

#include "platform/FileFacts.h"
#include "platform/MountInfo.h"
#include "platform/Registry.h"
#include "platform/FileNames.h"
#include "sysinfo/SysinfoDisk.h"
#include "sysinfo/SysinfoUser.h"

#include <QDir>
#include <QLocale>

#include <exception>

namespace {

const QString kUserAccount = QStringLiteral("<UserAccount>");

QString underHome(const QString& rest)
{
    return GetUserProfilePath() + u'/' + rest;
}

// Under the home folders' parent with the account left as "<UserAccount>",
// as earlier versions wrote their defaults.
QString underAccounts(const QString& rest)
{
    QString parent = GetUserProfilePath();
    const qsizetype slash = parent.lastIndexOf(u'/');
    parent = slash <= 0 ? QString() : parent.left(slash);
    return parent + u'/' + kUserAccount + u'/' + rest;
}

// The default folders of earlier versions, in row order: a row that still
// holds one was never edited, and takes today's default.
std::array<QString, CloudRowCount> formerDefaultFolders()
{
    return {underAccounts(QStringLiteral("OneDrive")),
            QStringLiteral("G:"),
            underAccounts(QStringLiteral("Dropbox")),
            underAccounts(QStringLiteral("iCloudDrive")),
            underAccounts(QStringLiteral("Documents/MEGA")),
            QStringLiteral("P:"),
            underAccounts(QStringLiteral("Box")),
            underAccounts(QStringLiteral("kDrive")),
            underAccounts(QStringLiteral("Drime")),
            underAccounts(QStringLiteral("Jottacloud")),
            underAccounts(QStringLiteral("Filen")),
            underAccounts(QStringLiteral("Koofr")),
            QString()};
}

QString folded(const QString& text)
{
    QString lower = QLocale().toLower(text);
    lower.removeIf([](QChar c) { return c.isSpace(); });
    return lower;
}

// A folder on this machine, links followed; one that cannot be examined
// counts as missing.
bool isFolder(const QString& path)
{
    platform::FileFacts facts;
    return platform::readFileFacts(path, facts, true) == 0 && facts.isDirectory;
}

} // namespace

std::array<TCloudDefault, CloudRowCount> DefaultClouds()
{
    // The folder each service's Linux client makes by default. Services
    // without a Linux client, or whose client keeps no folder of its own,
    // have none and give no node until the user names one.
    return {{
        {19, QStringLiteral("OneDrive"), underHome(QStringLiteral("OneDrive"))},
        {21, QStringLiteral("Google Drive"), QString()},
        {20, QStringLiteral("DropBox"), underHome(QStringLiteral("Dropbox"))},
        {22, QStringLiteral("iCloud Drive"), QString()},
        {24, QStringLiteral("MEGA"), underHome(QStringLiteral("MEGA"))},
        {25, QStringLiteral("pCloud Drive"), underHome(QStringLiteral("pCloudDrive"))},
        {26, QStringLiteral("Box"), QString()},
        {27, QStringLiteral("kDrive"), underHome(QStringLiteral("kDrive"))},
        {28, QStringLiteral("Drime"), QString()},
        {29, QStringLiteral("JottaCloud"), QString()},
        {30, QStringLiteral("Filen"), QString()},
        {31, QStringLiteral("Koofr"), underHome(QStringLiteral("Koofr"))},
        {32, QString(), QString()},
    }};
}

QString ExpandUserAccount(const QString& folder)
{
    QString expanded = folder;
    return expanded.replace(kUserAccount, GetUserProfileName(), Qt::CaseSensitive);
}

QString GetCloudRegistryKey(const QString& programKey, int32_t row)
{
    return programKey + QStringLiteral("\\Cloud\\") + QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0'));
}

bool ReadCloudEntry(const QString& programKey, int32_t row, TCloudRowText& text)
{
    Registry registry(Registry::Access::Read);
    if (!registry.openKey(GetCloudRegistryKey(programKey, row), false))
        return false;
    try {
        text.Name = registry.readString(QStringLiteral("Name"));
        text.Folder = registry.readString(QStringLiteral("PathFilename"));
    } catch (const RegistryError&) {
        // A value of another type reads as none, like a missing one.
    }
    return true;
}

void WriteCloudEntry(const QString& programKey, int32_t row, const TCloudRowText& text)
{
    Registry registry(Registry::Access::All);
    if (!registry.openKey(GetCloudRegistryKey(programKey, row), true))
        throw RegistryError(QStringLiteral("Cannot open ") + GetCloudRegistryKey(programKey, row));
    registry.writeString(QStringLiteral("Name"), text.Name);
    registry.writeString(QStringLiteral("PathFilename"), text.Folder);
    // Saved as the accessor goes: a settings file that cannot be saved keeps
    // the row in memory for a later save, and its store has told why once.
}

std::vector<TCloudRowText> ReadCloudRows(const QString& programKey)
{
    const std::array<TCloudDefault, CloudRowCount> defaults = DefaultClouds();
    const std::array<QString, CloudRowCount> former = formerDefaultFolders();
    std::vector<TCloudRowText> rows;
    for (int32_t row = 0; row < CloudRowCount; ++row) {
        const TCloudDefault& fallback = defaults[size_t(row)];
        TCloudRowText text;
        if (!ReadCloudEntry(programKey, row, text))
            text = {fallback.Name, fallback.Folder};
        else if (!text.Folder.isEmpty() && text.Folder == former[size_t(row)])
            text.Folder = fallback.Folder;
        rows.push_back(text);
    }
    return rows;
}

void SaveCloudRowsWith(const std::vector<TCloudRowText>& rows,
                       const std::function<void(int32_t row, const TCloudRowText&)>& write)
{
    std::exception_ptr first;
    for (size_t row = 0; row < rows.size(); ++row) {
        try {
            write(int32_t(row), rows[row]);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void SaveCloudRows(const QString& programKey, const std::vector<TCloudRowText>& rows)
{
    SaveCloudRowsWith(rows, [&programKey](int32_t row, const TCloudRowText& text) {
        WriteCloudEntry(programKey, row, text);
    });
}

bool CloudVolumeNameMatches(const QString& name, const QString& label)
{
    QString key = folded(name);
    key.remove(QStringLiteral("drive"));
    return !key.isEmpty() && folded(label).contains(key);
}

TCloudVolumes SystemCloudVolumes()
{
    TCloudVolumes volumes;
    volumes.IsMountPoint = [](const QString& folder) {
        std::vector<platform::MountEntry> mounts;
        if (!platform::readMountTable(mounts))
            return false;
        const QByteArray path = platform::nameToBytes(QDir::cleanPath(folder));
        for (const platform::MountEntry& mount : mounts)
            if (mount.mountPoint == path)
                return true;
        return false;
    };
    volumes.Label = [](const QString& mountPoint) { return SysInfo(mountPoint).VolumeName; };
    return volumes;
}

std::vector<TCloudFolderEntry> CloudNodeEntries(const std::vector<TCloudRowText>& rows, bool checkVolumeName,
                                                const TCloudVolumes& volumes)
{
    const std::array<TCloudDefault, CloudRowCount> defaults = DefaultClouds();
    std::vector<TCloudFolderEntry> entries;
    for (size_t row = 0; row < rows.size() && row < defaults.size(); ++row) {
        const QString folder = ExpandUserAccount(rows[row].Folder);
        const QString& name = rows[row].Name;
        if (name.isEmpty() || folder.isEmpty())
            continue;
        // A drive letter or a relative folder would be looked for in the
        // program's current folder.
        if (!folder.startsWith(u'/') || !isFolder(folder))
            continue;
        if (checkVolumeName && volumes.IsMountPoint && volumes.IsMountPoint(folder)) {
            const QString label = volumes.Label ? volumes.Label(folder) : QString();
            if (!CloudVolumeNameMatches(name, label))
                continue;
        }
        entries.push_back({defaults[row].Kind, name, folder});
    }
    return entries;
}

namespace {

class TCloudRowsSource : public TCloudFolderSource {
public:
    TCloudRowsSource(std::function<std::vector<TCloudRowText>()> rows, TCloudVolumes volumes)
        : m_rows(std::move(rows))
        , m_volumes(std::move(volumes))
    {
    }

    std::vector<TCloudFolderEntry> CloudFolders(bool checkVolumeName) override
    {
        return CloudNodeEntries(m_rows ? m_rows() : std::vector<TCloudRowText>{}, checkVolumeName, m_volumes);
    }

private:
    std::function<std::vector<TCloudRowText>()> m_rows;
    TCloudVolumes m_volumes;
};

} // namespace

std::unique_ptr<TCloudFolderSource> MakeCloudRowsSource(std::function<std::vector<TCloudRowText>()> rows,
                                                        TCloudVolumes volumes)
{
    return std::make_unique<TCloudRowsSource>(std::move(rows), std::move(volumes));
}
