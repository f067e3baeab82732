#pragma once

// One object of a portable device (a file, a folder, a storage) opened to
// read its properties and, for a file, to copy its data into a local file.
// An open object holds its device's lock from its successful Open until it
// is destroyed or lets go early (the walks hand files over without it), so
// the objects of one device are used one thread at a time. While the device
// answers busy, Open and Copy ask again every 200 ms for as long as the
// setting WPDRetryDurationOnBusy allows (PortableDeviceRetryAllowed), and
// the device's waits over a whole search stay within their own bound
// (PortableDeviceSearchRetryAllowed).

#include "platform/FileFacts.h"
#include "platform/PortableDevices.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class TWpdDevice;

// The content kinds of objects.
enum eWPD_CONTENT_TYPE : int32_t {
    WPD_CONTENT_NOT_READ = -1,
    WPD_CONTENT_IMAGE = 1,
    WPD_CONTENT_VIDEO = 2,
    WPD_CONTENT_AUDIO = 3,
    WPD_CONTENT_DOCUMENT = 4,
    WPD_CONTENT_GENERIC_FILE = 5,
    WPD_CONTENT_MEMO = 6,
    WPD_CONTENT_PROGRAM = 7,
    WPD_CONTENT_FOLDER = 8,
    WPD_CONTENT_FUNCTIONAL_OBJECT = 9,
    WPD_CONTENT_UNSPECIFIED = 10,
};

// iNamesRead bits.
enum : int32_t {
    kOriginalFileNameRead = 1,
    kObjectNameRead = 2,
};

class TWpdObject {
public:
    // `path`: the device path of the folder that holds the object.
    TWpdObject(TWpdDevice& device, const QString& objectId, const QString& path);
    // Lets the device lock go when the object still holds it.
    ~TWpdObject();
    TWpdObject(const TWpdObject&) = delete;
    TWpdObject& operator=(const TWpdObject&) = delete;

    // kHrOk once the object is open and its properties were fetched (single
    // properties may still be missing). A set `abort` ends the busy retries.
    int32_t Open(const std::atomic<bool>* abort);
    // Copies the open object's data into `destination` through a temporary
    // file beside it, renamed on success: kHrOk, or a failure with no file
    // left there. A set `abort` ends the copy with kHrFail.
    int32_t Copy(const QString& destination, const std::atomic<bool>* abort);
    // The walks keep the texts of a file they hand over, not the device.
    void ReleaseEarly();

    // The original file name when read, else the object name, else "".
    QString GetDisplayName() const;
    QString GetDeviceName() const;
    QString Id4Logs() const;
    // A folder or a functional object.
    bool IsPath() const { return eContentType == WPD_CONTENT_FOLDER || eContentType == WPD_CONTENT_FUNCTIONAL_OBJECT; }
    bool IsFile() const { return !IsPath() && eContentType != WPD_CONTENT_UNSPECIFIED; }
    bool HoldsLock() const { return m_holdsLock; }

    const QString usObjectID;
    TWpdDevice& Device;
    QString usPath;
    int32_t iNamesRead = 0;
    QString usObjectOriginalFileName;
    QString usObjectName;
    QString usContentType;
    int64_t iObjectSize = -1;
    platform::FileTime ftDateModified = 0;
    bool bHidden = false;
    bool bCanDelete = false;
    bool bSystem = false;
    int32_t eContentType = WPD_CONTENT_NOT_READ;
    // The local file the object is, for a device read through a folder;
    // zero when the device does not tell.
    platform::PortableObjectIdentity Identity;

private:
    int32_t RetrieveObjectNames();
    int32_t RetrieveContentType();
    int32_t RetrieveObjectSize();
    int32_t RetrieveDateModified();
    int32_t RetrieveExtraData();
    // The property values are missing: logs and answers E_FAIL.
    bool AttributesMissing(const char* function) const;
    void LetGo();
    // Runs `request` again while it answers busy, within the retry rule.
    int32_t AskWhileBusy(const char* function, const std::atomic<bool>* abort, const std::function<int32_t()>& request);

    platform::PortableDeviceConnection* m_content = nullptr;
    std::optional<platform::PortableObjectProperties> m_attributes;
    bool m_holdsLock = false;
};

// The kind of an object of `contentType`: the table's, and for an
// unspecified object with an original file name, the kind of that name's
// extension (image, video, audio, else generic file).
int32_t WpdContentKind(const QString& contentType, const std::optional<QString>& originalFileName);
