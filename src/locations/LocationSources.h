#pragma once

#include "locations/DiskViewRows.h"
#include "platform/Messages.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What fills the location tree's roots beyond the file system: the network's
// servers and their shares, the portable devices and the cloud folders. Each
// comes through an interface, so that tests and the program's later parts
// can put their own in; the stand-ins find nothing.

// The background discovery of the network's servers.
class TServerDiscovery {
public:
    virtual ~TServerDiscovery() = default;
    // 0 no result and none running, 1 the first discovery runs, 2 or 3 a
    // result exists.
    virtual int32_t GetStatus() const = 0;
    // Starts a discovery; false when none was started (one runs already,
    // the program is closing or nothing is enabled).
    virtual bool Scan(bool enumNetEnabled, bool ipScanEnabled) = 0;
    // The servers of the last result, without addresses.
    virtual QStringList GetServers() const = 0;
};

// One share of a server as the network lists it.
struct TShareEntry {
    QString Name;
    int32_t Type = 0; // 0 a disk share; printers, IPC and the like otherwise
};

// A server's shares.
class TShareSource {
public:
    virtual ~TShareSource() = default;
    // 0, or the errno of the failure (what was listed before it stays).
    virtual int32_t ListShares(const QString& host, std::vector<TShareEntry>& shares) = 0;
    // Whether the share answers when asked for its facts.
    virtual bool ShareAnswers(const QString& host, const QString& share) = 0;
};

struct TPortableDeviceEntry {
    QString DeviceName;
    QString DeviceId;
};

// A folder inside a portable device: its display name and its object id.
struct TPortableFolderEntry {
    QString Name;
    QString ObjectId;
};

class TPortableDeviceSource {
public:
    virtual ~TPortableDeviceSource() = default;
    // The devices connected now, in the system's order.
    virtual std::vector<TPortableDeviceEntry> Devices() = 0;
    // What lies right under the object `objectId` ("DEVICE" for the root)
    // whose device path is `folderPath` ("#Phone" for the device itself,
    // "#Phone/DCIM" below it; the logs name it): its folders, when `folders`
    // is given, and its files as rows of the files grid, when `files` is
    // given.
    virtual void ListFolder(const QString& folderPath, const QString& objectId, int32_t dateFormatIndex,
                            std::vector<TPortableFolderEntry>* folders, std::vector<TFileRow>* files)
    {
        (void)folderPath;
        (void)objectId;
        (void)dateFormatIndex;
        (void)folders;
        (void)files;
    }
};

struct TCloudFolderEntry {
    int32_t Kind = 0; // the tree's cloud kinds
    QString Caption;
    QString Path;
};

class TCloudFolderSource {
public:
    virtual ~TCloudFolderSource() = default;
    virtual std::vector<TCloudFolderEntry> CloudFolders(bool checkVolumeName) = 0;
};

// Everything the location view reads from outside the file system.
struct TLocationSources {
    std::unique_ptr<TServerDiscovery> Discovery;
    std::unique_ptr<TShareSource> Shares;
    // Made anew at every build of the tree, so that a rebuild shows the
    // devices connected since.
    std::function<std::unique_ptr<TPortableDeviceSource>()> MakeDevices;
    std::unique_ptr<TCloudFolderSource> Clouds;
    // The window's "cbShowHiddenShares" and "cbCloudCheckVolumeName".
    std::function<bool()> ShowHiddenShares;
    std::function<bool()> CloudCheckVolumeName;
};

// The process's discovery without a window to tell, the portable devices of
// a client made at each build, the clouds' default rows, and the shares of
// libsmbclient.
TLocationSources DefaultLocationSources();

// The process's network-servers object; the end of a discovery is posted to
// the window `window` answers, as `message`. Idle while no object exists.
std::unique_ptr<TServerDiscovery> MakeProcessDiscovery(std::function<platform::WindowHandle()> window,
                                                       uint32_t message);

// The shares as libsmbclient lists them.
std::unique_ptr<TShareSource> MakeSmbShareSource();
