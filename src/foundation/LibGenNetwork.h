#pragma once

#include "platform/NetworkShares.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The servers of the network neighbourhood, the last network error as text,
// and the share behind a mounted network folder. Nothing here keeps state;
// the enumeration may take seconds and runs on the caller's thread.

// Logs that it starts, then adds the servers of the whole network to `list`
// ("//server"); always 0.
int32_t GetServerEnum(QStringList& list);

// One listing of the network in three steps, as the browse walks it; each
// answers 0 or the errno of the failure. The system's is libsmbclient's.
class TNetListing {
public:
    virtual ~TNetListing() = default;
    virtual int32_t Open(const QString& url) = 0;
    virtual int32_t Read(std::vector<platform::NetResource>& entries) = 0;
    virtual int32_t Close() = 0;
};
using TNetListingFactory = std::function<std::unique_ptr<TNetListing>()>;

// Listings through libsmbclient.
TNetListingFactory SystemNetListings();

namespace LibGen {

// Adds "//server" for every server found at or below the container (the
// whole network when it is null): workgroups are walked in turn, servers are
// listed. A server listed by two workgroups is added twice. 1 when the
// listing could be closed, 0 on a failure that ended it early; failures are
// logged, and those of a nested listing do not stop the enclosing one.
int32_t WNetServerEnum(const platform::NetResource* container, QStringList& list);
// Where a walk's failures are logged: the module and the function named.
struct TNetEnumLogSite {
    const char* Source = "LibGen";
    const char* Function = "WNetServerEnum";
};
// The same walk over the listings that `listings` makes, its failures
// logged under `site` (the network discovery logs them as its own).
int32_t WNetServerEnum(const TNetListingFactory& listings, const platform::NetResource* container, QStringList& list,
                       const TNetEnumLogSite& site = {});

} // namespace LibGen

// "WNet error=" + the thread's last network error code + ". " + its text +
// " | libsmbclient".
QString WNetLastErrorText();

// The network share mounted on the mount that holds `path` ("//nas/photos");
// empty when that mount is not a network one.
QString GetDriveRemoteName(const QString& path);
