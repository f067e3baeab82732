#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The network discovery's settings (key NetServ) and what they mean to it.

// The copy the network-servers object takes once at start-up; later changes
// of the settings do not reach it. The prefix bounds are kept within 1..30,
// the networks the address scan can walk.
struct TNetServSettings {
    int32_t NumThMin = 0;
    int32_t NumThMax = 0;
    int32_t Port = 0;
    int32_t TimeoutMin = 0;
    int32_t TimeoutMax = 0;
    int32_t CMin = 0;
    int32_t CMax = 0;
    uint8_t bSet = 1;
};
TNetServSettings NetServSettings();

// Whether the address scan walks a network of this prefix length: CMin up
// to CMax.
bool PrefixScanned(const TNetServSettings& settings, int32_t prefixLength);

// The probing threads of one discovery whose largest network has
// `smallestPrefix`: NumThMax at CMin and below, NumThMin at 24 and above, a
// straight line between; at least 1.
int32_t ProbeThreadBudget(const TNetServSettings& settings, int32_t smallestPrefix);
// The budget shared evenly between `networkCount` networks, rounded down: 0
// when there are more networks than threads, so that the discovery never
// runs more threads than its budget.
int32_t ProbeThreadsPerNetwork(const TNetServSettings& settings, int32_t smallestPrefix, int32_t networkCount);

// The longest wait for one connection in a network of this prefix length:
// TimeoutMin at CMin and below, TimeoutMax at 24 and above, a straight line
// between.
int32_t ConnectWaitMs(const TNetServSettings& settings, int32_t prefixLength);

// The period of automatic discovery in ms (PeriodDiscov seconds); 0 for none.
int64_t DiscoveryPeriodMs();

// Whether a discovery tick starts a discovery: no scan is open, none runs,
// and more than the period has passed since the last one ended (always,
// before any has ended).
bool DiscoveryTickStarts(bool bScanOpen, bool bDiscoveryRunning, std::optional<int64_t> msSinceLastEnd);

// The hosts added by hand (EnumManualHostNames), each "//" and a host name.
// Main thread only.

// The entry for a name the user typed: "//" put in front unless it is there;
// "" when the rest is no host name (1 to 255 characters, no control
// character, "/" or "\").
QString ManualHostEntry(const QString& typed);
// Whether the list holds the entry, letter case ignored.
bool ManualHostListed(const QString& entry);
// Adds the entry at its sorted place; false when it is held already.
bool AddManualHost(const QString& entry);
// Removes "//" + the server's name; false when it is not there.
bool RemoveManualHost(const QString& serverName);
// The server part ("//server") of a dropped network path, "" for another path.
QString ServerPartOfPath(const QString& path);
// The servers of the list without their "//", for refilling the Network node.
QStringList ManualHostServers();
