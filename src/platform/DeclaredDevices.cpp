#include "platform/DeclaredDevices.h"

#include "platform/Locations.h"
#include "platform/PortableDeviceFolders.h"
#include "platform/RegularFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace platform {
namespace {

constexpr int32_t kHrAccessDenied = int32_t(0x80070005);
// A declaration of a few devices is a few kilobytes; a machine has a few
// devices plugged in, not thousands.
constexpr qsizetype kMaxDeclarationBytes = 1 << 20;
constexpr qsizetype kMaxDeclaredDevices = 64;

struct DeclaredDevice {
    PortableDeviceInfo Info;
    FolderDeviceSetup Setup;
    bool Unopenable = false;
};

FolderObjectOverride objectOverride(const QJsonObject& json)
{
    FolderObjectOverride declared;
    declared.Busy = json.value(QStringLiteral("busy")).toInt(0);
    const QJsonArray missing = json.value(QStringLiteral("missingNames")).toArray();
    declared.NoName = missing.contains(QStringLiteral("name"));
    declared.NoOriginalName = missing.contains(QStringLiteral("originalName"));
    if (json.contains(QStringLiteral("contentType")))
        declared.ContentType = json.value(QStringLiteral("contentType")).toString();
    declared.System = json.value(QStringLiteral("system")).toBool(false);
    if (json.contains(QStringLiteral("hidden")))
        declared.Hidden = json.value(QStringLiteral("hidden")).toBool(false);
    return declared;
}

class DeclaredBackend final : public PortableDeviceBackend {
public:
    explicit DeclaredBackend(std::vector<DeclaredDevice> devices)
        : m_devices(std::move(devices))
    {
    }

    std::vector<PortableDeviceInfo> Devices() override
    {
        std::vector<PortableDeviceInfo> devices;
        for (const DeclaredDevice& device : m_devices)
            devices.push_back(device.Info);
        return devices;
    }

    int32_t Open(const QString& deviceId, std::unique_ptr<PortableDeviceConnection>& connection) override
    {
        for (const DeclaredDevice& device : m_devices) {
            if (device.Info.Id != deviceId)
                continue;
            if (device.Unopenable)
                return kHrAccessDenied;
            return openFolderDevice(device.Setup, connection);
        }
        return kHrFail;
    }

private:
    const std::vector<DeclaredDevice> m_devices;
};

} // namespace

QString declaredDevicesFile()
{
    return configDir() + QStringLiteral("/portable-devices.json");
}

std::unique_ptr<PortableDeviceBackend> loadDeclaredDevices(QString& problem)
{
    problem.clear();
    const QString path = declaredDevicesFile();
    QByteArray bytes;
    QString failure;
    const RegularFileRead read = readRegularFile(path, kMaxDeclarationBytes, bytes, failure);
    if (read == RegularFileRead::Missing)
        return nullptr;
    std::vector<DeclaredDevice> devices;
    if (read == RegularFileRead::Refused) {
        problem = path + QStringLiteral(": ") + failure;
        return std::make_unique<DeclaredBackend>(std::move(devices));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (document.isNull()) {
        problem = path + QStringLiteral(": ") + parseError.errorString();
        return std::make_unique<DeclaredBackend>(std::move(devices));
    }
    const QJsonArray list = document.object().value(QStringLiteral("devices")).toArray();
    if (list.size() > kMaxDeclaredDevices)
        problem += QStringLiteral("only the first %1 of %2 devices are kept; ").arg(kMaxDeclaredDevices).arg(list.size());
    for (qsizetype i = 0; i < std::min(list.size(), kMaxDeclaredDevices); ++i) {
        const QJsonObject json = list.at(i).toObject();
        DeclaredDevice device;
        device.Info.Id = json.value(QStringLiteral("id")).toString();
        device.Info.FriendlyName = json.value(QStringLiteral("name")).toString();
        device.Info.Description = json.value(QStringLiteral("description")).toString();
        device.Setup.Root = json.value(QStringLiteral("folder")).toString();
        if (device.Info.Id.isEmpty() || !device.Setup.Root.startsWith(u'/')) {
            problem += QStringLiteral("device %1 has no id or no absolute folder; ").arg(i);
            continue;
        }
        device.Setup.HiddenRoot = json.value(QStringLiteral("hiddenRoot")).toBool(false);
        const double transferSize = json.value(QStringLiteral("transferSize")).toDouble(0);
        if (transferSize < 0 || transferSize > kMaxTransferSize) {
            problem += QStringLiteral("device %1 has a transfer size outside 0..%2, none is used; ").arg(i).arg(kMaxTransferSize);
            device.Setup.TransferSize = 0;
        } else {
            device.Setup.TransferSize = uint32_t(transferSize);
        }
        device.Unopenable = json.value(QStringLiteral("unopenable")).toBool(false);
        const QJsonObject objects = json.value(QStringLiteral("objects")).toObject();
        for (auto it = objects.begin(); it != objects.end(); ++it)
            device.Setup.Objects[it.key()] = objectOverride(it.value().toObject());
        devices.push_back(std::move(device));
    }
    return std::make_unique<DeclaredBackend>(std::move(devices));
}

} // namespace platform
