#pragma once

#include "platform/NetworkShares.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The servers of the network neighbourhood, the last network error as text,
// and the share behind a mounted network folder. Nothing here keeps state;
// the enumeration may take seconds and runs on the caller's thread.

// Logs that it starts, then adds the servers of the whole network to `list`
// ("//server"); always 0.
int32_t GetServerEnum(QStringList& list);

namespace LibGen {

// Adds "//server" for every server found at or below the container (the
// whole network when it is null): workgroups are walked in turn, servers are
// listed. A server listed by two workgroups is added twice. 1 when the
// listing could be closed, 0 on a failure that ended it early; failures are
// logged, and those of a nested listing do not stop the enclosing one.
int32_t WNetServerEnum(const platform::NetResource* container, QStringList& list);

} // namespace LibGen

// "WNet error=" + the thread's last network error code + ". " + its text +
// " | libsmbclient".
QString WNetLastErrorText();

// The network share mounted on the mount that holds `path` ("//nas/photos");
// empty when that mount is not a network one.
QString GetDriveRemoteName(const QString& path);
