#pragma once

// A scan's own portable-device client: the devices present when the scan
// was made. It walks the checked device folders for file identification,
// copies device objects into the cache for analysis, tests whether they
// still exist and changed, and gives the shell path of a device file. Made
// on the main thread; used from the scan's threads.

#include "engine/ScanMakers.h"
#include "model/ScanItemCopySources.h"

#include <memory>

class TWpd;

class TWpdScanClient final : public TScanWpd, public TWpdCopier {
public:
    explicit TWpdScanClient(std::unique_ptr<TWpd> wpd);
    ~TWpdScanClient() override;

    QString ShellPath(const QString& deviceName, const QString& itemPath) const override;
    TWpdCopier* Copier() override { return this; }
    void EnumerateAllContent(const QString& deviceName, const QString& startObjectId, const TPathToScan& record,
                             TDevicePathsTh& thread) override;
    bool FindListedFile(const QString& path, TFileEntry& entry, TWpdObjectInfo& object) override;

    Result CopyObject(const TWpdItemRef& ref, const QString& target, const std::atomic<bool>* abort) override;
    TWpdObjectState ProbeObject(const TWpdItemRef& ref) override;

private:
    const std::unique_ptr<TWpd> m_wpd;
};

// A client of the platform's devices, for ScanWpdMaker.
std::unique_ptr<TScanWpd> MakeScanWpd();
