#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The SMB network through libsmbclient: workgroups, the servers of a
// workgroup and the shares of a server. Calls may take seconds (the library
// waits for answers up to its time-out). Any thread may list, but the
// library is not thread-safe, so its calls are made one at a time: a slow
// server holds the others back for up to the time-out.
namespace platform {

enum class NetResourceKind { Workgroup, Server, Share, Other };

struct NetResource {
    NetResourceKind kind = NetResourceKind::Other;
    QString name;       // as the network gives it: "WORKGROUP", "NAS", "photos"
    QString remoteName; // "//NAS" for a server, "//NAS/photos" for a share, the name otherwise
    QString url;        // what to list to see inside it ("smb://WORKGROUP", "smb://NAS")

    // Whether servers may be found inside. A server holds shares only, so it
    // is never walked for servers (that would also ask it for credentials).
    bool holdsServers() const { return kind == NetResourceKind::Workgroup; }
};

// What to list for the whole network: its workgroups.
QString networkRootUrl();

// The URL that lists a server's shares: "smb://" and the host name,
// percent-encoded.
QString serverUrl(const QString& host);

// The URL of one share of a server, both names percent-encoded.
QString shareUrl(const QString& host, const QString& share);

// Whether what the URL names answers: 0, or the errno of the failure.
int32_t statNetworkPath(const QString& url);

// One listing in three steps. Every failing step answers the errno of the
// failure, which also becomes the thread's last network error.
class NetworkEnumeration {
public:
    NetworkEnumeration();
    ~NetworkEnumeration(); // closes a listing still open
    NetworkEnumeration(const NetworkEnumeration&) = delete;
    NetworkEnumeration& operator=(const NetworkEnumeration&) = delete;

    // 0, or the errno of the failure (nothing is open then).
    int32_t open(const QString& url);
    // Appends the entries of the open listing: 0 when it was read to its end,
    // else the errno that ended it early (what was read stays).
    int32_t read(std::vector<NetResource>& entries);
    // 0, or the errno of the failure; the listing is closed either way.
    int32_t close();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// The errno of this thread's last failing network call; 0 when none failed.
int32_t lastNetworkError();

} // namespace platform
