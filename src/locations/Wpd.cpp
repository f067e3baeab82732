#include "locations/Wpd.h"

#include "foundation/WpdPath.h"
#include "locations/WpdLog.h"
#include "locations/WpdObject.h"

#include <chrono>
#include <thread>

namespace {

class SteadyWpdClock final : public TWpdClock {
public:
    int64_t NowMs() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void SleepMs(int32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

const QString kWpdFailed = QStringLiteral("WPD failed!");

} // namespace

TWpdClock& SystemWpdClock()
{
    static SteadyWpdClock clock;
    return clock;
}

TWpdDevice::TWpdDevice(platform::PortableDeviceBackend& backend, const QString& deviceId, const QString& deviceName,
                       TWpdClock& clock)
    : DeviceName(deviceName)
    , DeviceID(deviceId)
    , Clock(clock)
    , m_backend(backend)
{
}

TWpdDevice::~TWpdDevice() = default;

int32_t TWpdDevice::Open()
{
    const std::lock_guard lock(m_openLock);
    if (m_connection)
        return platform::kHrOk;
    const int32_t result = m_backend.Open(DeviceID, m_connection);
    hrOpen = result;
    if (result < 0 || !m_connection) {
        m_connection.reset();
        WPD_LOG("Open", kWpdFailed, LOG_ERROR, Id4Logs(), result);
        return result < 0 ? result : platform::kHrFail;
    }
    m_content.store(m_connection.get(), std::memory_order_release);
    return result;
}

QString TWpdDevice::Id4Logs() const
{
    return QStringLiteral("DeviceName=\"") + DeviceName + u'"';
}

TWpd::TWpd()
    : m_clock(SystemWpdClock())
{
    QString problem;
    m_backends = platform::portableDeviceBackends(problem);
    if (!problem.isEmpty())
        WPD_LOG("TWpd", QStringLiteral("Declared portable devices not all read!"), LOG_WARNING, problem, -1);
    m_reported = EnumerateAllDevices();
}

TWpd::TWpd(std::vector<std::unique_ptr<platform::PortableDeviceBackend>> backends, TWpdClock& clock)
    : m_backends(std::move(backends))
    , m_clock(clock)
{
    m_reported = EnumerateAllDevices();
}

TWpd::~TWpd()
{
    // Devices before the backends they were opened through.
    DeviceList.clear();
}

uint32_t TWpd::EnumerateAllDevices()
{
    uint32_t reported = 0;
    for (const std::unique_ptr<platform::PortableDeviceBackend>& backend : m_backends) {
        for (const platform::PortableDeviceInfo& info : backend->Devices()) {
            ++reported;
            QString name = info.FriendlyName.isEmpty() ? info.Description : info.FriendlyName;
            // A "/" would cut the name short in every device path.
            name.replace(u'/', u'_');
            auto device = std::make_unique<TWpdDevice>(*backend, info.Id, name, m_clock);
            device->Open();
            bool usable = false;
            {
                TWpdObject probe(*device, QStringLiteral("DEVICE"), QString());
                usable = probe.Open(nullptr) >= 0 && !probe.bHidden;
            }
            if (!usable)
                continue;
            if (FindDevice(name) != nullptr) {
                WPD_LOG("EnumerateAllDevices",
                        QStringLiteral("There is already a device with the same name. This device will not be "
                                       "taken into account"),
                        LOG_WARNING, name, -1);
                continue;
            }
            DeviceList.push_back(std::move(device));
        }
    }
    return reported;
}

TWpdDevice* TWpd::FindDevice(const QString& text) const
{
    const QString name = StripWpdPrefix(text);
    for (const std::unique_ptr<TWpdDevice>& device : DeviceList)
        if (device->DeviceName == name)
            return device.get();
    return nullptr;
}

TWpdDevice* TWpd::GetDevice(int32_t index) const
{
    return index >= 0 && index < DeviceCount() ? DeviceList[size_t(index)].get() : nullptr;
}

QString StripWpdPrefix(const QString& text)
{
    return IsWpdPath(text) ? text.mid(1) : text;
}

QString GetWpdDeviceName(const QString& path)
{
    if (!IsWpdPath(path))
        return QString();
    const qsizetype separator = path.indexOf(u'/');
    return separator < 0 ? path.mid(1) : path.mid(1, separator - 1);
}

QString GetWpdShellPath(const TWpdDevice& device, const QString& path)
{
    const platform::PortableDeviceConnection* content = device.Content();
    const QString root = content != nullptr ? content->RootFolder() : QString();
    if (root.isEmpty())
        return QString();
    const qsizetype separator = path.indexOf(u'/');
    return root + u'/' + (separator < 0 ? QString() : path.mid(separator + 1));
}
