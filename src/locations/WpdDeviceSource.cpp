#include "locations/WpdDeviceSource.h"

#include "foundation/LibGenDateTexts.h"
#include "locations/Wpd.h"
#include "locations/WpdObject.h"
#include "locations/WpdWalks.h"

TWpdDeviceSource::TWpdDeviceSource(std::unique_ptr<TWpd> wpd)
    : m_wpd(std::move(wpd))
{
}

TWpdDeviceSource::~TWpdDeviceSource() = default;

std::vector<TPortableDeviceEntry> TWpdDeviceSource::Devices()
{
    std::vector<TPortableDeviceEntry> devices;
    for (const std::unique_ptr<TWpdDevice>& device : m_wpd->DeviceList)
        devices.push_back({device->DeviceName, device->DeviceID});
    return devices;
}

void TWpdDeviceSource::ListFolder(const QString& folderPath, const QString& objectId, int32_t dateFormatIndex,
                                  std::vector<TPortableFolderEntry>* folders, std::vector<TFileRow>* files)
{
    TWpdDevice* device = m_wpd->FindDevice(GetWpdDeviceName(folderPath));
    if (device == nullptr || device->Open() < 0)
        return;
    TWpdObjects folderObjects;
    TWpdObjects fileObjects;
    // The objects carry the folder's own path: their log lines name it.
    EnumerateObjectContent(*device, objectId, folderPath, folders ? &folderObjects : nullptr,
                           files ? &fileObjects : nullptr);
    for (const std::unique_ptr<TWpdObject>& object : folderObjects)
        folders->push_back({object->GetDisplayName(), object->usObjectID});
    for (const std::unique_ptr<TWpdObject>& object : fileObjects) {
        TFileRow row;
        row.Name = object->GetDisplayName();
        if (object->iObjectSize >= 0)
            row.SizeText = FileRowSizeText(object->iObjectSize);
        if (object->ftDateModified != 0)
            row.DateText = FileTimeText(object->ftDateModified, nullptr, nullptr, dateFormatIndex);
        files->push_back(std::move(row));
    }
}

std::unique_ptr<TPortableDeviceSource> MakeWpdDeviceSource()
{
    return std::make_unique<TWpdDeviceSource>(std::make_unique<TWpd>());
}
