#include "locations/CloudFolders.h"

#include "platform/MountInfo.h"
#include "platform/Registry.h"
#include "platform/FileNames.h"
#include "sysinfo/SysinfoDisk.h"
#include "sysinfo/SysinfoUser.h"

#include <QFileInfo>
#include <QLocale>

#include <exception>

namespace {

const QString kUserAccount = QStringLiteral("<UserAccount>");

// The home folder's parent, then the account, then `rest`: the same
// layout whatever HOME is, "/" included.
QString underAccounts(const QString& rest)
{
    QString parent = GetUserProfilePath();
    const qsizetype slash = parent.lastIndexOf(u'/');
    parent = slash <= 0 ? QString() : parent.left(slash);
    return parent + u'/' + kUserAccount + u'/' + rest;
}

QString folded(const QString& text)
{
    QString lower = QLocale().toLower(text);
    lower.removeIf([](QChar c) { return c.isSpace(); });
    return lower;
}

} // namespace

std::array<TCloudDefault, CloudRowCount> DefaultClouds()
{
    // The Linux clients' spelling where it differs in case only.
    return {{
        {19, QStringLiteral("OneDrive"), underAccounts(QStringLiteral("OneDrive"))},
        {21, QStringLiteral("Google Drive"), QStringLiteral("G:")},
        {20, QStringLiteral("DropBox"), underAccounts(QStringLiteral("Dropbox"))},
        {22, QStringLiteral("iCloud Drive"), underAccounts(QStringLiteral("iCloudDrive"))},
        {24, QStringLiteral("MEGA"), underAccounts(QStringLiteral("Documents/MEGA"))},
        {25, QStringLiteral("pCloud Drive"), QStringLiteral("P:")},
        {26, QStringLiteral("Box"), underAccounts(QStringLiteral("Box"))},
        {27, QStringLiteral("kDrive"), underAccounts(QStringLiteral("kDrive"))},
        {28, QStringLiteral("Drime"), underAccounts(QStringLiteral("Drime"))},
        {29, QStringLiteral("JottaCloud"), underAccounts(QStringLiteral("Jottacloud"))},
        {30, QStringLiteral("Filen"), underAccounts(QStringLiteral("Filen"))},
        {31, QStringLiteral("Koofr"), underAccounts(QStringLiteral("Koofr"))},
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
    registry.closeKey();
}

std::vector<TCloudRowText> ReadCloudRows(const QString& programKey)
{
    const std::array<TCloudDefault, CloudRowCount> defaults = DefaultClouds();
    std::vector<TCloudRowText> rows;
    for (int32_t row = 0; row < CloudRowCount; ++row) {
        TCloudRowText text;
        if (!ReadCloudEntry(programKey, row, text))
            text = {defaults[size_t(row)].Name, defaults[size_t(row)].Folder};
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
        const QByteArray path = platform::nameToBytes(QFileInfo(folder).absoluteFilePath());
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
        // QFileInfo follows links: a dangling one is no folder.
        if (!QFileInfo(folder).isDir())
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
