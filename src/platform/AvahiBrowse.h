#pragma once

#include <QString>
#include <QStringList>

// The services that hosts of the local network announce by multicast DNS,
// as the avahi daemon on the system bus collects them.
namespace platform {

// The names of the services of `type` ("_smb._tcp") that the daemon knows,
// each once, taken when it says it has told all it knows for now, or when
// `waitMs` has passed. Empty, at once, when no daemon answers. Any thread;
// it talks to the bus over a connection of its own.
QStringList browseAvahiServices(const QString& type, int waitMs);

} // namespace platform
