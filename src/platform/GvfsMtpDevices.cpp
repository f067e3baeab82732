/*
 * Finds MTP devices as folders whose names start with "mtp:host=" inside the runtime gvfs folder.
 * Each is named by the gvfs tracker's display name where that name is unique, else by its decoded
 * host value. A device is opened as a folder device rooted at its mount folder. The backend keeps
 * no state, so `Devices` and `Open` each start from scratch.
 */
#include "platform/GvfsMtpDevices.h"

#include "platform/FileNames.h"
#include "platform/Locations.h"
#include "platform/PortableDeviceFolders.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <algorithm>

#include <dirent.h>

namespace platform {
namespace {

const QString kMtpPrefix = QStringLiteral("mtp:host=");

// The names the file manager shows for the mounts, "" for those it does
// not name.
QStringList shownNames(const QStringList& mountNames)
{
    // One tracker call serves all the mounts.
    const std::vector<GvfsTrackedMount> tracked = gvfsTrackedMounts();
    QStringList shown;
    for (const QString& name : mountNames)
        shown.append(gvfsTrackedName(tracked, name));
    return shown;
}

class GvfsMtpBackend final : public PortableDeviceBackend {
public:
    std::vector<PortableDeviceInfo> Devices() override
    {
        std::vector<PortableDeviceInfo> devices;
        DIR* dir = ::opendir(nameToBytes(gvfsMountsFolder()).constData());
        if (dir == nullptr)
            return devices;
        QList<QByteArray> names;
        while (const dirent* entry = ::readdir(dir))
            names.append(QByteArray(entry->d_name));
        ::closedir(dir);
        // Sorted by bytes so the devices come back in a stable order; the prefix test drops "."
        // and "..".
        std::sort(names.begin(), names.end());
        QStringList mountNames;
        for (const QByteArray& bytes : names)
            if (const QString name = nameFromBytes(bytes); name.startsWith(kMtpPrefix))
                mountNames.append(name);
        if (mountNames.isEmpty())
            return devices;
        const QStringList shown = shownNames(mountNames);
        for (qsizetype i = 0; i < mountNames.size(); ++i) {
            // Two phones of one model share the name the file manager
            // shows: each keeps its own host= then, or one would be lost.
            const QString name = shown.count(shown[i]) == 1 ? shown[i] : QString();
            const QString deviceName = name.isEmpty() ? gvfsMtpDeviceName(mountNames[i]) : name;
            // The mount folder's name is the id, and the chosen name fills both name fields.
            devices.push_back({mountNames[i], deviceName, deviceName});
        }
        return devices;
    }

    int32_t Open(const QString& deviceId, std::unique_ptr<PortableDeviceConnection>& connection) override
    {
        // Refusing '/' keeps the root a direct entry of the gvfs folder.
        if (!deviceId.startsWith(kMtpPrefix) || deviceId.contains(u'/'))
            return kHrFail;
        FolderDeviceSetup setup;
        setup.Root = gvfsMountsFolder() + u'/' + deviceId;
        // Each read is a round trip to gvfsd-mtp: large reads keep a copy
        // from crawling.
        setup.TransferSize = 256 * 1024;
        return openFolderDevice(setup, connection);
    }
};

} // namespace

QString gvfsMountsFolder()
{
    return runtimeDir() + QStringLiteral("/gvfs");
}

QString gvfsMtpDeviceName(const QString& mountName)
{
    QString host = mountName.startsWith(kMtpPrefix) ? mountName.mid(kMtpPrefix.size()) : mountName;
    // Further mount-spec keys follow a comma.
    host = host.left(host.indexOf(u','));
    return QUrl::fromPercentEncoding(host.toUtf8());
}

QString gvfsTrackedName(const std::vector<GvfsTrackedMount>& mounts, const QString& mountName)
{
    const GvfsTrackedMount* byHost = nullptr;
    const QString host = gvfsMtpDeviceName(mountName);
    for (const GvfsTrackedMount& mount : mounts) {
        if (mount.Type != QLatin1String("mtp") || mount.DisplayName.isEmpty())
            continue;
        // A folder match wins at once; a host match is only the fallback, and the first one found
        // is kept.
        if (mount.FolderName == mountName)
            return mount.DisplayName;
        if (byHost == nullptr && mount.Host == host)
            byHost = &mount;
    }
    return byHost != nullptr ? byHost->DisplayName : QString();
}

std::unique_ptr<PortableDeviceBackend> makeGvfsMtpBackend()
{
    return std::make_unique<GvfsMtpBackend>();
}

} // namespace platform
