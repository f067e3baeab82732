#include "locations/NetworkDiscoveryPass.h"

#include "locations/LocationLog.h"
#include "locations/NetworkDiscoveryThreads.h"
#include "locations/NetworkServers.h"
#include "settings/Settings.h"

#include <sys/socket.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace {

// The two texts by which the system names its virtual adapters, and the
// kinds of interface that are made by software: loopback, tunnels and the
// links and bridges of containers and virtual machines. Other bridges stay,
// since they can carry the real network.
const char* const kVirtualAdapterTexts[] = {"TAP-Windows Adapter", "Microsoft Wi-Fi Direct Virtual Adapter"};
const char* const kVirtualInterfacePrefixes[] = {"tun", "tap", "veth", "docker", "virbr", "br-"};

#define DISCOVERY_LOG(function, message, level, dump) \
    ZT_LOG_AT(QStringLiteral("NetworkServers"), QString::fromLatin1(function), message, level, dump)

bool waitsForThreads(int32_t method)
{
    return ReadSetting(method == kMethodNetEnum ? Settings.EnumNetWaitFor : Settings.EnumIpScanWaitFor) != 0;
}

// A released network waits this long beyond a subnet probe's time-out for
// the name lookup that may follow it, and this long for a browse, which no
// request stops.
constexpr int32_t kNameLookupWaitMs = 5000;
constexpr int32_t kBrowseWaitMs = 10000;
// The wait looks again, and says so, this often.
constexpr int32_t kThreadsPollMs = 100;

} // namespace

int64_t DiscoveryTickMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TDiscoveryThreadCount::Add()
{
    const std::lock_guard guard(m_lock);
    ++m_count;
}

void TDiscoveryThreadCount::Remove()
{
    const std::lock_guard guard(m_lock);
    --m_count;
    m_changed.notify_all();
}

int32_t TDiscoveryThreadCount::Count() const
{
    const std::lock_guard guard(m_lock);
    return m_count;
}

bool TDiscoveryThreadCount::WaitForNone(int32_t ms) const
{
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(std::max(ms, 0)), [this] { return m_count == 0; });
}

// ---------------------------------------------------------------- TNetwork

TNetwork::TNetwork(std::weak_ptr<TDiscoveryPass> pass, uint64_t generation,
                   std::shared_ptr<const TDiscoveryContext> context, const QString& adapterName,
                   const QByteArray& ipv4, const QByteArray& mask, const QByteArray& ipv6, int32_t method)
    : m_pass(std::move(pass))
    , m_generation(generation)
    , m_context(std::move(context))
    , m_method(method)
    , m_adapterName(adapterName)
    , m_ipv4(ipv4)
    , m_mask(mask)
    , m_ipv6(ipv6)
{
    m_networkAddress = NetworkAddressOf(m_ipv4, m_mask);
    m_cidr = m_method == kMethodScanEnum ? MaskToCidr(m_mask) : -1;
}

// The threads hold the network while they run: its end frees it whenever
// the last one is done.
TNetwork::~TNetwork() = default;

void TNetwork::WaitForThreads() const
{
    if (!waitsForThreads(m_method))
        return;
    const int64_t deadline =
        DiscoveryTickMs() + (m_method == kMethodScanEnum ? TimeoutMs() + kNameLookupWaitMs : kBrowseWaitMs);
    const auto remainingText = [](int32_t remaining) { return QStringLiteral("Remaining thread=%1").arg(remaining); };
    int32_t remaining = RunningThreads();
    DISCOVERY_LOG("~TNetwork", QStringLiteral("Waitting for end of all threads"), LOG_VERBOSE,
                  remainingText(remaining));
    while (remaining != 0 && DiscoveryTickMs() < deadline) {
        DISCOVERY_LOG("~TNetwork", QStringLiteral("Still remaining running threads"), LOG_VERBOSE,
                      remainingText(remaining));
        std::this_thread::sleep_for(std::chrono::milliseconds(kThreadsPollMs));
        remaining = RunningThreads();
    }
    if (remaining == 0)
        DISCOVERY_LOG("~TNetwork", QStringLiteral("All threads terminated"), LOG_VERBOSE,
                      QStringLiteral("Network=") + Describe());
    else
        DISCOVERY_LOG("~TNetwork", QStringLiteral("Threads still running after the wait"), LOG_WARNING,
                      remainingText(remaining) + QStringLiteral("\r\nNetwork=") + Describe());
}

int32_t TNetwork::TimeoutMs() const
{
    return ConnectWaitMs(m_context->Settings, m_cidr);
}

int32_t TNetwork::ThreadCount() const
{
    const std::lock_guard guard(m_lock);
    return m_threadCount;
}

int32_t TNetwork::RunningThreads() const
{
    // A thread that ended without reporting (stopped while the WaitFor
    // setting was off) has let go of its worker.
    const std::lock_guard guard(m_lock);
    return int32_t(std::count_if(m_threads.begin(), m_threads.end(),
                                 [](const std::weak_ptr<TDiscoveryThread>& listed) { return !listed.expired(); }));
}

bool TNetwork::Scan(int32_t threads)
{
    std::vector<std::shared_ptr<TDiscoveryThread>> workers;
    {
        const std::lock_guard guard(m_lock);
        m_threadTime = 0;
        m_threadCount = 0;
        const std::shared_ptr<TNetwork> self = shared_from_this();
        if (m_method == kMethodNetEnum) {
            workers.push_back(std::make_shared<TNetworkNetEnumTh>(self));
        } else {
            const int32_t timeout = TimeoutMs();
            for (const TAddressStride& addresses : SplitHostAddresses(m_networkAddress, m_cidr, threads))
                workers.push_back(std::make_shared<TNetworkIpScanEnumTh>(self, timeout, addresses));
        }
        TDiscoveryThreadCount& live = *m_context->Threads;
        for (const std::shared_ptr<TDiscoveryThread>& worker : workers) {
            // Listed before it runs: a thread that ends at once must not find
            // the list empty before its siblings exist.
            m_threads.push_back(worker);
            live.Add();
            bool started = false;
            try {
                started = m_context->Methods->StartThread([worker, context = m_context] {
                    worker->Execute();
                    context->Threads->Remove();
                });
            } catch (const std::exception&) {
                started = false;
            }
            if (!started) {
                live.Remove();
                m_threads.pop_back();
                DISCOVERY_LOG("Scan", QStringLiteral("Starting thread failed!"), LOG_WARNING,
                              QStringLiteral("Network %1 discovery aborted! Only %2/%3 threads successfully created")
                                  .arg(QString::fromLatin1(m_ipv4))
                                  .arg(m_threadCount)
                                  .arg(m_method == kMethodNetEnum ? 1 : threads));
                break;
            }
            ++m_threadCount;
        }
        if (m_threadCount > 0)
            return true;
        // Nothing will ever report the end of a network without threads.
        m_ended = true;
    }
    return false;
}

void TNetwork::ThreadEnded(const TDiscoveryThread* thread, int32_t ms)
{
    bool ended = false;
    {
        const std::lock_guard guard(m_lock);
        m_threadTime += ms;
        std::erase_if(m_threads, [thread](const std::weak_ptr<TDiscoveryThread>& listed) {
            const std::shared_ptr<TDiscoveryThread> alive = listed.lock();
            return !alive || alive.get() == thread;
        });
        if (!m_stop && m_threads.empty() && !m_ended)
            ended = m_ended = true;
    }
    // The pass and the owner are told without this lock held: they are
    // locked before the networks by every request and by the abort.
    if (ended)
        if (const std::shared_ptr<TDiscoveryPass> pass = m_pass.lock())
            pass->NetworkEnded(m_generation);
}

void TNetwork::AddServer(const QByteArray& ipv4, const QString& name)
{
    const std::lock_guard guard(m_lock);
    m_servers.push_back({ipv4, name, m_method});
}

void TNetwork::Stop()
{
    const std::lock_guard guard(m_lock);
    m_stop = true;
    for (const std::weak_ptr<TDiscoveryThread>& listed : m_threads)
        if (const std::shared_ptr<TDiscoveryThread> thread = listed.lock())
            thread->Terminate();
}

void TNetwork::ListServers(QStringList& list, bool skipKnown, bool withAddress) const
{
    const std::lock_guard guard(m_lock);
    for (const TServerRecord& server : m_servers) {
        if (skipKnown && list.contains(server.Name, Qt::CaseInsensitive))
            continue;
        list.append(withAddress ? server.Name + QStringLiteral(" (") + QString::fromLatin1(server.IPv4) + u')'
                                : server.Name);
    }
}

QString TNetwork::Describe() const
{
    QString method;
    switch (m_method) {
    case kMethodNetEnum:
        method = QStringLiteral("NetEnum");
        break;
    case kMethodScanEnum:
        method = QStringLiteral("ScanEnum");
        break;
    default:
        method = QStringLiteral("Switch error. Unexpected value!");
        break;
    }
    QString text = QStringLiteral("[Method=") + method + QStringLiteral("]\t[") + m_adapterName +
                   QStringLiteral("]\t[IPv4=") + QString::fromLatin1(m_ipv4) + QStringLiteral("]\t[IPv4Mask=") +
                   QString::fromLatin1(m_mask) + u']';
    if (m_cidr >= 0)
        text += QStringLiteral("\t[CIDR=%1]").arg(m_cidr);
    return text + QStringLiteral("\t[IPv6=") + QString::fromLatin1(m_ipv6) + u']';
}

QString TNetwork::Report() const
{
    const std::lock_guard guard(m_lock);
    const int64_t mean = m_threadCount > 0 ? m_threadTime / m_threadCount : 0;
    QString text = Describe() + QStringLiteral("\r\n\tThreads mean duration=%1ms\t#Threads=%2").arg(mean).arg(m_threadCount);
    if (m_method == kMethodScanEnum)
        text += QStringLiteral("\tTimeout=%1ms").arg(TimeoutMs());
    text += QStringLiteral("\r\n\tHosts:");
    for (const TServerRecord& server : m_servers)
        text += QStringLiteral("\r\n\t\t- ") + server.Name + QStringLiteral(" (") + QString::fromLatin1(server.IPv4) + u')';
    return text;
}

// ---------------------------------------------------------- TDiscoveryPass

TDiscoveryPass::TDiscoveryPass(std::weak_ptr<TNetworkServers> owner, std::shared_ptr<const TDiscoveryContext> context)
    : m_owner(std::move(owner))
    , m_context(std::move(context))
{
}

TDiscoveryPass::~TDiscoveryPass()
{
    ReleaseNetworks();
}

void TDiscoveryPass::ReleaseNetworks()
{
    // A thread that ends takes this pass's lock only after it has left its
    // network's list, so waiting here under the lock cannot hold it up.
    const std::lock_guard guard(m_lock);
    for (const std::shared_ptr<TNetwork>& network : m_networks)
        network->WaitForThreads();
    m_networks.clear();
}

int32_t TDiscoveryPass::Start(bool netEnum, bool ipScan, bool& endedAtOnce)
{
    endedAtOnce = false;
    const std::lock_guard guard(m_lock);
    // The networks of the last run stay with the threads that still hold
    // them; a late report of theirs names an older run and is not counted.
    ReleaseNetworks();
    ++m_generation;
    m_endedCount = 0;
    m_subnetCount = 0;
    m_completed = false;
    int32_t started = 0;
    const auto scan = [this, &started](const std::shared_ptr<TNetwork>& network, int32_t threads) {
        ++started;
        if (!network->Scan(threads))
            ++m_endedCount;
    };
    if (netEnum)
        scan(AddNetwork(QStringLiteral("NetEnum"), {}, {}, {}, kMethodNetEnum), 1);
    if (ipScan) {
        IdentifyNetworksIpScanEnum(*this, m_context->Methods->Adapters());
        if (m_subnetCount != 0) {
            int32_t smallest = 32;
            for (const std::shared_ptr<TNetwork>& network : m_networks)
                if (network->Method() == kMethodScanEnum)
                    smallest = std::min(smallest, network->Cidr());
            const int32_t perNetwork = ProbeThreadsPerNetwork(m_context->Settings, smallest, m_subnetCount);
            const std::vector<std::shared_ptr<TNetwork>> networks = m_networks;
            for (const std::shared_ptr<TNetwork>& network : networks) {
                if (network->Method() != kMethodScanEnum)
                    continue;
                // The budget is kept even then: a user who sees no server of
                // a network learns here why it was never probed.
                if (perNetwork < 1)
                    DISCOVERY_LOG("Start", QStringLiteral("Network left unprobed"), LOG_WARNING,
                                  network->Describe() +
                                      QStringLiteral(": the probing thread budget of %1 (NumThMin/NumThMax) "
                                                     "shared by %2 networks gives each less than one thread")
                                          .arg(ProbeThreadBudget(m_context->Settings, smallest))
                                          .arg(m_subnetCount));
                scan(network, perNetwork);
            }
        }
    }
    if (started != 0 && m_endedCount == int32_t(m_networks.size())) {
        m_endTime = DiscoveryTickMs();
        m_completed = endedAtOnce = true;
    }
    return started;
}

void TDiscoveryPass::Stop()
{
    const std::lock_guard guard(m_lock);
    for (const std::shared_ptr<TNetwork>& network : m_networks)
        network->Stop();
}

std::shared_ptr<TNetwork> TDiscoveryPass::AddNetwork(const QString& adapterName, const QByteArray& ipv4,
                                                     const QByteArray& mask, const QByteArray& ipv6, int32_t method)
{
    const std::lock_guard guard(m_lock);
    QByteArray address = ipv4;
    if (method == kMethodScanEnum) {
        ++m_subnetCount;
        address = IpToText(NetworkAddressOf(ipv4, mask), 4);
    }
    auto network = std::make_shared<TNetwork>(weak_from_this(), m_generation, m_context, adapterName, address, mask,
                                              ipv6, method);
    m_networks.push_back(network);
    return network;
}

int32_t TDiscoveryPass::FilterNetwork(const QByteArray& ipv4, const QByteArray& mask) const
{
    if (ipv4.isEmpty())
        return 1;
    const uint32_t address = NetworkAddressOf(ipv4, mask);
    const std::lock_guard guard(m_lock);
    for (const std::shared_ptr<TNetwork>& network : m_networks)
        if (network->NetworkAddress() == address)
            return 2;
    const int32_t cidr = MaskToCidr(mask);
    return cidr < m_context->Settings.CMin || cidr > m_context->Settings.CMax ? 3 : 0;
}

QString TDiscoveryPass::Report() const
{
    const std::lock_guard guard(m_lock);
    QString text;
    for (size_t i = 0; i < m_networks.size(); ++i)
        text += QStringLiteral("Network %1 : ").arg(i) + m_networks[i]->Report() + QStringLiteral("\r\n");
    return text;
}

void TDiscoveryPass::NetworkEnded(uint64_t generation)
{
    {
        const std::lock_guard guard(m_lock);
        if (generation != m_generation || m_completed)
            return;
        if (++m_endedCount != int32_t(m_networks.size()))
            return;
        m_endTime = DiscoveryTickMs();
        m_completed = true;
    }
    if (const std::shared_ptr<TNetworkServers> owner = m_owner.lock())
        owner->OnScanEnded(this);
}

std::vector<std::shared_ptr<TNetwork>> TDiscoveryPass::Networks() const
{
    const std::lock_guard guard(m_lock);
    return m_networks;
}

int64_t TDiscoveryPass::EndTime() const
{
    const std::lock_guard guard(m_lock);
    return m_endTime;
}

// ------------------------------------------------------ choosing the subnets

int32_t FilterAdapter(const TAdapterRecord& adapter)
{
    if (adapter.PhysicalAddressLength != 6)
        return 1;
    for (const char* text : kVirtualAdapterTexts)
        if (adapter.Description.contains(QLatin1String(text)))
            return 2;
    if (adapter.Description == QLatin1String("lo"))
        return 2;
    for (const char* prefix : kVirtualInterfacePrefixes)
        if (adapter.Description.startsWith(QLatin1String(prefix)))
            return 2;
    return 0;
}

int32_t IdentifyNetworksIpScanEnum(TDiscoveryPass& pass, const std::vector<TAdapterRecord>& adapters)
{
    QString rejected;
    QString accepted;
    for (const TAdapterRecord& adapter : adapters) {
        const QString& name = adapter.Description;
        if (const int32_t codeA = FilterAdapter(adapter)) {
            rejected += QStringLiteral("\t- ") + name + QStringLiteral(" (Rejected code A%1)\r\n").arg(codeA);
            continue;
        }
        QByteArray ipv4;
        QByteArray mask;
        QByteArray ipv6;
        for (const TAdapterRecord::TUnicast& address : adapter.Unicast) {
            if (address.Family == AF_INET6) {
                ipv6 = address.Text;
            } else if (address.Family == AF_INET) {
                ipv4 = address.Text;
                char text[INET_ADDRSTRLEN] = {};
                const uint32_t bits = MaskOfPrefix(address.PrefixLength);
                mask = ::inet_ntop(AF_INET, &bits, text, sizeof text) ? QByteArray(text) : QByteArray();
            }
        }
        if (const int32_t codeB = pass.FilterNetwork(ipv4, mask)) {
            rejected += QStringLiteral("\t- ") + name + QStringLiteral(" (Rejected code B%1)\r\n").arg(codeB);
            continue;
        }
        accepted += QStringLiteral("\t- ") + name + QStringLiteral(" (") + QString::fromLatin1(ipv4) + u' ' +
                    QString::fromLatin1(mask) + QStringLiteral(")\r\n");
        pass.AddNetwork(name, ipv4, mask, ipv6, kMethodScanEnum);
    }
    DISCOVERY_LOG("IdentifyNetworksIpScanEnum", QStringLiteral("Adapters Filtered/NotFiltered"), LOG_INFO,
                  QStringLiteral("Filtred:\r\n") + rejected + QStringLiteral("Not filtred:\r\n") + accepted);
    return 0;
}
