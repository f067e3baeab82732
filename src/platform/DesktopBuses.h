#pragma once

#include <QDBusConnection>

// The two message buses of the desktop, as the environment names them: the
// session's (DBUS_SESSION_BUS_ADDRESS, else the user's runtime folder's
// "bus") and the system's (DBUS_SYSTEM_BUS_ADDRESS, else the well-known
// socket). Every D-Bus call of the program goes through these, so that a
// test that points both variables at a bus of its own keeps the program off
// the machine's buses. The variables are read at each call; a connection is
// shared per address and tried again after a failure.
namespace platform {

// Not connected when there is no such bus.
QDBusConnection sessionBus();
QDBusConnection systemBus();

// The buses' addresses; the system's is also for a connection of a thread's
// own. A runtime folder whose name is no UTF-8 keeps its bytes: an address
// escapes them as %XX.
QString sessionBusAddress();
QString systemBusAddress();

} // namespace platform
