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
    int32_t addressLength = -1; // the kernel's addr_len: 6 for Ethernet and Wi-Fi, 0 for a tunnel; -1 unknown
};

// One IPv4 or IPv6 address of an interface.
struct InterfaceAddress {
    QString interfaceName;
    int32_t family = 0;   // AF_INET or AF_INET6
    QByteArray text;      // "192.168.1.20", "fe80::1"
    int32_t prefixLength = 0; // the on-link prefix, from the address's netmask
};

// Every interface, in the order of the kernel's interface index (name order
// for those without one).
std::vector<NetworkAdapter> listNetworkAdapters();

// Every IPv4 and IPv6 address of the interfaces, in the kernel's order.
std::vector<InterfaceAddress> listInterfaceAddresses();

// "aa:bb:cc:dd:ee:ff" as its bytes; empty when the text is not such an address.
QByteArray parseHardwareAddress(const QByteArray& text);

} // namespace platform
