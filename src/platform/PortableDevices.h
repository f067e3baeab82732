#pragma once

// Portable devices (phones, cameras, players) as the program reads them: one
// backend interface that lists the devices, opens one, lists an object's
// children in batches, reads an object's properties and opens a read stream.
// Results are HRESULTs (32-bit, negative for a failure), the codes the
// callers have always tested. Two backends exist: the gvfs MTP mounts, and
// folders declared as devices in a file of the configuration folder.

#include "platform/FileFacts.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

constexpr int32_t kHrOk = 0;
constexpr int32_t kHrFalse = 1;
constexpr int32_t kHrPointer = int32_t(0x80004003);
constexpr int32_t kHrFail = int32_t(0x80004005);
constexpr int32_t kHrHandle = int32_t(0x80070006);
// The device is busy: ask again later.
constexpr int32_t kHrBusy = int32_t(0x800700AA);

// EBUSY and EAGAIN give kHrBusy; any other errno its Windows error code in
// the 0x8007xxxx family.
int32_t hresultFromErrno(int err);

// The content types of objects, in the text form the callers compare.
extern const QString kContentTypeFolder;
extern const QString kContentTypeFunctionalObject;
extern const QString kContentTypeUnspecified;

struct PortableDeviceInfo {
    QString Id;
    QString FriendlyName;
    QString Description;
};

// Which file of the local system an object is, when the device is read
// through a folder: its file system's device and inode numbers and its
// number of names.
struct PortableObjectIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint32_t Links = 0;
};

// What a device says of one object; a property it does not give stays unset.
struct PortableObjectProperties {
    std::optional<QString> Name;
    std::optional<QString> OriginalFileName;
    std::optional<QString> ContentType;
    std::optional<int64_t> Size;
    std::optional<FileTime> DateModified;
    std::optional<bool> Hidden;
    std::optional<bool> CanDelete;
    std::optional<bool> System;
    std::optional<PortableObjectIdentity> Identity;
};

class PortableObjectStream {
public:
    virtual ~PortableObjectStream() = default;
    // Up to `size` bytes; `read` 0 at the end.
    virtual int32_t Read(char* buffer, uint32_t size, uint32_t& read) = 0;
};

// The children of one object, handed out in batches.
class PortableChildList {
public:
    virtual ~PortableChildList() = default;
    // Replaces `ids` by up to `count` further children: kHrOk when `count`
    // came, kHrFalse when fewer (none at the end).
    virtual int32_t Next(uint32_t count, QStringList& ids) = 0;
};

// An open device. Objects are named by ids; "DEVICE" is the device's root.
// Calls may come from several threads.
// The largest read a device is asked for: real devices prefer some hundred
// kilobytes, and a buffer of a claimed gigabyte is never allocated.
constexpr uint32_t kMaxTransferSize = 8u << 20;

class PortableDeviceConnection {
public:
    virtual ~PortableDeviceConnection() = default;

    virtual int32_t EnumObjects(const QString& parentId, std::unique_ptr<PortableChildList>& children) = 0;
    virtual int32_t GetProperties(const QString& objectId, PortableObjectProperties& properties) = 0;
    // `transferSize` is the device's preferred read size, 0 when it has none;
    // a reader takes at most kMaxTransferSize of it.
    virtual int32_t OpenStream(const QString& objectId, std::unique_ptr<PortableObjectStream>& stream,
                               uint32_t& transferSize) = 0;
    // The folder in which the file manager shows the device's root; "" when
    // no folder shows it.
    virtual QString RootFolder() const = 0;
};

class PortableDeviceBackend {
public:
    virtual ~PortableDeviceBackend() = default;
    // The devices present now, in the backend's order.
    virtual std::vector<PortableDeviceInfo> Devices() = 0;
    virtual int32_t Open(const QString& deviceId, std::unique_ptr<PortableDeviceConnection>& connection) = 0;
};

// The gvfs MTP mounts, then, when the declaration file exists, the declared
// devices; what was wrong with the declaration file goes to `problem`.
std::vector<std::unique_ptr<PortableDeviceBackend>> portableDeviceBackends(QString& problem);

} // namespace platform
