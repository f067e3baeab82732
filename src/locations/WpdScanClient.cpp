/*
 * Answers a scan's portable-device requests by finding the named device in the owned TWpd, opening
 * it, then handing the work to the walks in WpdWalks or to a TWpdObject opened for that one call.
 * Such an object lives only for its call, so it holds the device lock from its Open until the
 * method returns.
 */
#include "locations/WpdScanClient.h"

#include "locations/Wpd.h"
#include "locations/WpdObject.h"
#include "locations/WpdWalks.h"

TWpdScanClient::TWpdScanClient(std::unique_ptr<TWpd> wpd)
    : m_wpd(std::move(wpd))
{
}

TWpdScanClient::~TWpdScanClient() = default;

QString TWpdScanClient::ShellPath(const QString& deviceName, const QString& itemPath) const
{
    const TWpdDevice* device = m_wpd->FindDevice(deviceName);
    return device != nullptr ? GetWpdShellPath(*device, itemPath) : QString();
}

void TWpdScanClient::EnumerateAllContent(const QString& deviceName, const QString& startObjectId,
                                         const TPathToScan& record, TDevicePathsTh& thread)
{
    TWpdDevice* device = m_wpd->FindDevice(deviceName);
    // A missing device or a failed device Open ends the walk with nothing reported to the thread.
    if (device == nullptr || device->Open() < 0)
        return;
    ::EnumerateAllContent(*device, thread, startObjectId, record);
}

bool TWpdScanClient::FindListedFile(const QString& path, TFileEntry& entry, TWpdObjectInfo& object)
{
    TWpdDevice* device = m_wpd->FindDevice(GetWpdDeviceName(path));
    // The device name is taken from the listed path itself.
    return device != nullptr && device->Open() >= 0 && DetermineWpdFile(*device, path, entry, object);
}

TWpdCopier::Result TWpdScanClient::CopyObject(const TWpdItemRef& ref, const QString& target,
                                              const std::atomic<bool>* abort)
{
    TWpdDevice* device = m_wpd->FindDevice(ref.DeviceName);
    if (device == nullptr || device->Open() < 0)
        return Result::DeviceUnavailable;
    TWpdObject object(*device, ref.ObjectId, ref.ObjectPath);
    // Copy runs only after a successful Open; either failing, or a set abort ending the copy,
    // gives Failed.
    if (object.Open(abort) < 0 || object.Copy(target, abort) < 0)
        return Result::Failed;
    return Result::Copied;
}

TWpdObjectState TWpdScanClient::ProbeObject(const TWpdItemRef& ref)
{
    TWpdObjectState state;
    TWpdDevice* device = m_wpd->FindDevice(ref.DeviceName);
    // An absent device leaves the state as default-constructed, unlike an open failure, which
    // carries its code.
    if (device == nullptr)
        return state;
    if (const int32_t result = device->Open(); result < 0) {
        state.Result = TWpdObjectState::Outcome::DeviceOpenFailed;
        state.Code = result;
        return state;
    }
    TWpdObject object(*device, ref.ObjectId, ref.ObjectPath);
    // With no abort flag, busy retries run as long as the retry rule allows.
    if (const int32_t result = object.Open(nullptr); result < 0) {
        state.Result = TWpdObjectState::Outcome::ObjectOpenFailed;
        state.Code = result;
        return state;
    }
    state.Result = TWpdObjectState::Outcome::Opened;
    state.ContentType = object.eContentType;
    state.Date = object.ftDateModified;
    return state;
}

std::unique_ptr<TScanWpd> MakeScanWpd()
{
    return std::make_unique<TWpdScanClient>(std::make_unique<TWpd>());
}
