#include "platform/GvfsMtpDevices.h"

#include "platform/FileNames.h"
#include "platform/Locations.h"
#include "platform/PortableDeviceFolders.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <algorithm>

#include <dirent.h>

namespace platform {
namespace {

const QString kMtpPrefix = QStringLiteral("mtp:host=");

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
        std::sort(names.begin(), names.end());
        for (const QByteArray& bytes : names) {
            const QString name = nameFromBytes(bytes);
            if (!name.startsWith(kMtpPrefix))
                continue;
            const QString deviceName = gvfsMtpDeviceName(name);
            devices.push_back({name, deviceName, deviceName});
        }
        return devices;
    }

    int32_t Open(const QString& deviceId, std::unique_ptr<PortableDeviceConnection>& connection) override
    {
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

std::unique_ptr<PortableDeviceBackend> makeGvfsMtpBackend()
{
    return std::make_unique<GvfsMtpBackend>();
}

} // namespace platform
