#pragma once

// The portable-device client: the devices present when it is made, each
// known by a unique name, and the device paths that name their objects
// ("#" + device name, then "/" and the display names inside the device).
// Every scan has a client of its own, and the location tree one that it
// makes anew at each rebuild. Devices come from the platform's backends
// (gvfs MTP mounts, declared folders); failures are HRESULTs and log lines,
// never exceptions. A client may be freed on any thread.

#include "platform/PortableDevices.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TDevicePathsTh;

// The clock of the busy retries; tests put their own in.
class TWpdClock {
public:
    virtual ~TWpdClock() = default;
    virtual int64_t NowMs() = 0;
    virtual void SleepMs(int32_t ms) = 0;
};

// The steady clock and a real sleep.
TWpdClock& SystemWpdClock();

class TWpdDevice {
public:
    TWpdDevice(platform::PortableDeviceBackend& backend, const QString& deviceId, const QString& deviceName,
               TWpdClock& clock);
    ~TWpdDevice();
    TWpdDevice(const TWpdDevice&) = delete;
    TWpdDevice& operator=(const TWpdDevice&) = delete;

    // Opens the device once; kHrOk when it is (or already was) open. Any
    // thread.
    int32_t Open();
    // The device's content; null until opened.
    platform::PortableDeviceConnection* Content() const { return m_content.load(std::memory_order_acquire); }
    // DeviceName="<name>", the detail of the device's log lines.
    QString Id4Logs() const;

    // Held by every open object of the device, from its open until it lets
    // go; the same thread may hold it several times.
    std::recursive_mutex Lock;
    std::atomic<int32_t> hrOpen{0};
    const QString DeviceName;
    const QString DeviceID;
    TWpdClock& Clock;
    // The identification thread of the walk running on the device.
    TDevicePathsTh* pCollector = nullptr;
    // The names the walks handed over, kept only while Verbose records are
    // written.
    QString usVisibleFilenames;
    // How long the device's busy answers were waited out in all, over the
    // client's life (one search, one build of the location tree): past
    // PortableDeviceSearchRetryAllowed a busy answer is final at once.
    std::atomic<int64_t> BusyWaitedMs{0};
    std::atomic<bool> BusyBoundLogged{false};

private:
    platform::PortableDeviceBackend& m_backend;
    std::mutex m_openLock;
    std::unique_ptr<platform::PortableDeviceConnection> m_connection;
    std::atomic<platform::PortableDeviceConnection*> m_content{nullptr};
};

class TWpd {
public:
    // The platform's devices.
    TWpd();
    // The devices of these backends, in their order.
    explicit TWpd(std::vector<std::unique_ptr<platform::PortableDeviceBackend>> backends,
                  TWpdClock& clock = SystemWpdClock());
    ~TWpd();
    TWpd(const TWpd&) = delete;
    TWpd& operator=(const TWpd&) = delete;

    // A device by its name, with or without the "#"; a path inside a
    // device finds nothing. Names compare exactly.
    TWpdDevice* FindDevice(const QString& text) const;
    // The device at `index` (from 0); null past the end.
    TWpdDevice* GetDevice(int32_t index) const;
    int32_t DeviceCount() const { return int32_t(DeviceList.size()); }
    // How many devices the backends reported, kept or not.
    uint32_t ReportedCount() const { return m_reported; }

    std::vector<std::unique_ptr<TWpdDevice>> DeviceList;

private:
    uint32_t EnumerateAllDevices();

    std::vector<std::unique_ptr<platform::PortableDeviceBackend>> m_backends;
    TWpdClock& m_clock;
    uint32_t m_reported = 0;
};

// Device-path texts; names are never case-folded.
QString StripWpdPrefix(const QString& text);
// "Phone" for "#Phone/DCIM/a.jpg" and "#Phone"; "" for a path that is no
// device path.
QString GetWpdDeviceName(const QString& path);
// The folder in which the file manager shows the object at `path` (its
// backend's folder, for gvfs the FUSE path); "" when no folder shows the
// device. "#Phone" gives the root folder with a trailing "/".
QString GetWpdShellPath(const TWpdDevice& device, const QString& path);
