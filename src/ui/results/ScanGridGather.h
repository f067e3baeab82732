#pragma once

// The media information and metadata a scan did not read, read when a
// command of the results grid needs them: the orders and highlights by a
// media property and the exports. The reading runs on a worker behind the
// grid's busy gate with the scan's wait panel ("Collecting data") and its
// cancel button; the command goes on once it is over, on the main thread.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class TGridCommandSite;
class TGroupItems;
class TScanGridModel;
class TScanItem;

// Every file of the groups, hidden ones included, in row order.
std::vector<TScanItem*> FilesOfGroups(const std::vector<TGroupItems*>& groups);

// The files whose card asks for metadata that the cache could not give; the
// others get their record from the cache on the way.
std::vector<TScanItem*> FilesLackingMetadata(const std::vector<TScanItem*>& files);
// A file to read on a worker, with its path copied on the main thread.
struct TFileToRead {
    TScanItem* Item = nullptr;
    QString Path;
};
// The media files whose information was never read; on the main thread.
std::vector<TFileToRead> FilesLackingInfo(const std::vector<TScanItem*>& files);

// Read what the files lack, one file after the other, until `cancel`;
// `progress` hears the count of files done. A file that cannot be read is
// passed over (without information it is marked as having none). Each
// answers false when cancelled.
bool ReadMissingMetadata(const std::vector<TScanItem*>& files, const std::atomic<bool>* cancel,
                         const std::function<void(int32_t)>& progress);
bool ReadMissingInfo(const std::vector<TFileToRead>& files, const std::atomic<bool>* cancel,
                     const std::function<void(int32_t)>& progress);

// What a command needs: the criteria's on-demand flags.
struct TGatherNeeds {
    bool Metadata = false;
    bool Info = false;
};

class TScanGridGather {
public:
    TScanGridGather(TScanGridModel& model, TGridCommandSite& site);

    // Reads what the shown groups lack, then runs `then` on the main thread
    // with whether the user cancelled; at once when nothing is missing.
    // False, after the busy warning and without `then`, when the grid is busy.
    bool Run(TGatherNeeds needs, std::function<void(bool cancelled)> then);
    // The unattended automation's: on the calling thread, nothing shown.
    void RunNow(TGatherNeeds needs);
    bool IsRunning() const { return m_running; }

private:
    TScanGridModel& m_model;
    TGridCommandSite& m_site;
    bool m_running = false;
};
