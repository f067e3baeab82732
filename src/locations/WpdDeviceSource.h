#pragma once

// The location tree's portable devices: a client of its own, made anew at
// each rebuild of the tree's roots, that lists the devices under External
// devices and the content of their folders. Main thread.

#include "locations/LocationSources.h"

#include <memory>

class TWpd;

class TWpdDeviceSource final : public TPortableDeviceSource {
public:
    explicit TWpdDeviceSource(std::unique_ptr<TWpd> wpd);
    ~TWpdDeviceSource() override;

    std::vector<TPortableDeviceEntry> Devices() override;
    void ListFolder(const QString& folderPath, const QString& objectId, int32_t dateFormatIndex,
                    std::vector<TPortableFolderEntry>* folders, std::vector<TFileRow>* files) override;

private:
    const std::unique_ptr<TWpd> m_wpd;
};

// A source over the platform's devices.
std::unique_ptr<TPortableDeviceSource> MakeWpdDeviceSource();
