#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The machine's network interfaces as the kernel lists them in
// /sys/class/net (read under the system root).
namespace platform {

struct NetworkAdapter {
    QString name;       // "enp3s0", "wlp2s0", "lo", "docker0"
    int32_t index = 0;  // the kernel's interface index; 0 when unknown
    QByteArray address; // the hardware address as bytes; empty when it has none
    bool isVirtual = true; // made by software (loopback, bridges, tunnels, containers), not a device
};

// Every interface, in the order of the kernel's interface index (name order
// for those without one).
std::vector<NetworkAdapter> listNetworkAdapters();

// "aa:bb:cc:dd:ee:ff" as its bytes; empty when the text is not such an address.
QByteArray parseHardwareAddress(const QByteArray& text);

} // namespace platform
