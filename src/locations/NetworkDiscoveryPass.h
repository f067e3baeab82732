#pragma once

#include "locations/NetworkAddresses.h"
#include "locations/NetworkDiscoveryMethods.h"
#include "locations/NetworkHostNameCache.h"
#include "settings/SettingsNetServ.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TNetworkServers;
class TDiscoveryPass;
class TNetwork;

// The discovery's methods: 0 the SMB browse, 1 the subnet scan.
constexpr int32_t kMethodNetEnum = 0;
constexpr int32_t kMethodScanEnum = 1;

// The discovery threads that run now, for a bounded wait at shutdown.
class TDiscoveryThreadCount {
public:
    void Add();
    void Remove();
    int32_t Count() const;
    // True when none is left within `ms`.
    bool WaitForNone(int32_t ms) const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    int32_t m_count = 0;
};

// What the owner, its passes, their networks and the threads share, and
// what outlives the owner while stopped threads finish.
struct TDiscoveryContext {
    TNetServSettings Settings;
    std::shared_ptr<TDiscoveryMethods> Methods;
    std::shared_ptr<THostNameCache> HostNames;
    std::shared_ptr<TDiscoveryThreadCount> Threads;
};

// One server found; records are kept without a duplicate test.
struct TServerRecord {
    QByteArray IPv4; // empty for a server of the browse
    QString Name;
    int32_t Method = 0;
};

// A worker of a network. Its body reports its end to the network unless it
// was asked to terminate while its method's WaitFor setting is off.
class TDiscoveryThread {
public:
    virtual ~TDiscoveryThread() = default;
    virtual void Execute() = 0;
    void Terminate() { m_terminated.store(true); }
    bool Terminated() const { return m_terminated.load(); }

private:
    std::atomic<bool> m_terminated{false};
};

// One part of a discovery: the browse's pseudo-network "NetEnum", or one
// subnet of an adapter.
class TNetwork : public std::enable_shared_from_this<TNetwork> {
public:
    TNetwork(std::weak_ptr<TDiscoveryPass> pass, uint64_t generation, std::shared_ptr<const TDiscoveryContext> context,
             const QString& adapterName, const QByteArray& ipv4, const QByteArray& mask, const QByteArray& ipv6,
             int32_t method);
    ~TNetwork();
    TNetwork(const TNetwork&) = delete;
    TNetwork& operator=(const TNetwork&) = delete;

    // Starts the network's threads: one for the browse, up to `threads` for
    // a subnet. False when it got none; it has then ended already.
    bool Scan(int32_t threads);
    // A thread's end with the milliseconds its body took.
    void ThreadEnded(const TDiscoveryThread* thread, int32_t ms);
    void AddServer(const QByteArray& ipv4, const QString& name);
    // Sets the stop flag and asks every thread to terminate; the network
    // then never counts as ended.
    void Stop();
    // Before the network is let go: with its method's WaitFor setting on,
    // waits until its threads have ended, logging the wait, at most one
    // probe and one name lookup for a subnet, or the end of a browse. The
    // threads hold what they use, so a wait given up is logged, not fatal.
    void WaitForThreads() const;

    // Appends the names of its servers in the order found, skipping those
    // the list holds already (letter case ignored) when asked.
    void ListServers(QStringList& list, bool skipKnown, bool withAddress) const;
    QString Describe() const;
    QString Report() const;

    int32_t Method() const { return m_method; }
    uint32_t NetworkAddress() const { return m_networkAddress; }
    int32_t Cidr() const { return m_cidr; }
    const QByteArray& IPv4() const { return m_ipv4; }
    const std::shared_ptr<const TDiscoveryContext>& Context() const { return m_context; }
    // The connect time-out of a subnet's probes.
    int32_t TimeoutMs() const;
    int32_t ThreadCount() const;
    int32_t RunningThreads() const;

private:
    const std::weak_ptr<TDiscoveryPass> m_pass;
    const uint64_t m_generation;
    const std::shared_ptr<const TDiscoveryContext> m_context;
    mutable std::recursive_mutex m_lock;
    std::vector<std::weak_ptr<TDiscoveryThread>> m_threads;
    std::vector<TServerRecord> m_servers;
    int64_t m_threadTime = 0;
    bool m_stop = false;
    bool m_ended = false;
    int32_t m_threadCount = 0;
    const int32_t m_method;
    const QString m_adapterName;
    uint32_t m_networkAddress = 0;
    const QByteArray m_ipv4;
    const QByteArray m_mask;
    const QByteArray m_ipv6;
    int32_t m_cidr = -1;
};

// One of the owner's two result buffers: the networks of one discovery.
class TDiscoveryPass : public std::enable_shared_from_this<TDiscoveryPass> {
public:
    TDiscoveryPass(std::weak_ptr<TNetworkServers> owner, std::shared_ptr<const TDiscoveryContext> context);
    ~TDiscoveryPass();
    TDiscoveryPass(const TDiscoveryPass&) = delete;
    TDiscoveryPass& operator=(const TDiscoveryPass&) = delete;

    // With the owner's lock held: drops the networks of the last run and
    // starts the new ones. Answers the networks started; `endedAtOnce` tells
    // whether all of them ended inside (none got a thread).
    int32_t Start(bool netEnum, bool ipScan, bool& endedAtOnce);
    void Stop();
    std::shared_ptr<TNetwork> AddNetwork(const QString& adapterName, const QByteArray& ipv4, const QByteArray& mask,
                                         const QByteArray& ipv6, int32_t method);
    // 0 accepted; 1 no IPv4 address; 2 a network of the pass has that
    // address already; 3 the prefix is outside CMin..CMax.
    int32_t FilterNetwork(const QByteArray& ipv4, const QByteArray& mask) const;
    QString Report() const;
    // A network of the run `generation` has ended.
    void NetworkEnded(uint64_t generation);

    // Read while the pass is current, or by the tests.
    std::vector<std::shared_ptr<TNetwork>> Networks() const;
    int64_t EndTime() const;

private:
    // Lets the networks of the last run go, each once its threads are done
    // when its method's WaitFor setting asks so.
    void ReleaseNetworks();

    const std::weak_ptr<TNetworkServers> m_owner;
    const std::shared_ptr<const TDiscoveryContext> m_context;
    std::vector<std::shared_ptr<TNetwork>> m_networks;
    mutable std::recursive_mutex m_lock;
    int32_t m_subnetCount = 0;
    int32_t m_endedCount = 0;
    bool m_completed = false;
    uint64_t m_generation = 0;
    int64_t m_endTime = 0;
};

// The subnets of the accepted adapters added to the pass as ScanEnum
// networks, the rejected ones with their codes in the log line "Adapters
// Filtered/NotFiltered". Always 0.
int32_t IdentifyNetworksIpScanEnum(TDiscoveryPass& pass, const std::vector<TAdapterRecord>& adapters);
// 0 accepted; 1 its physical address is not 6 bytes; 2 a virtual adapter
// (by its description or its kind of name: lo, tun, tap, veth, docker,
// virbr, br-).
int32_t FilterAdapter(const TAdapterRecord& adapter);

// The 64-bit millisecond tick count the discovery keeps its times in.
int64_t DiscoveryTickMs();
