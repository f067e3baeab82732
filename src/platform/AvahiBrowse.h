#pragma once

#include <QString>

#include <vector>

// The services that hosts of the local network announce by multicast DNS,
// as the avahi daemon on the system bus collects them.
namespace platform {

// One announced service. Its instance name is free text ("Office NAS"); the
// host that runs it comes from avahi's resolver ("office-nas.local").
struct AvahiService {
    QString name;
    QString hostName; // empty when it did not resolve
    QString error;    // why it did not: the daemon's error name and text
};

struct AvahiBrowseResult {
    std::vector<AvahiService> services; // each instance once, in the order announced
    QString error;                      // the browse itself failed: the daemon's words
};

// The services of `type` ("_smb._tcp") that the daemon knows, taken when it
// says it has told all it knows for now, or when `waitMs` has passed; then
// each resolved, all at once, within `resolveWaitMs`. Nothing, at once, and
// no error when no daemon answers. Any thread; it talks to the bus over a
// connection of its own.
AvahiBrowseResult browseAvahiServices(const QString& type, int waitMs, int resolveWaitMs);

} // namespace platform
