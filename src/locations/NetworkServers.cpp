#include "locations/NetworkServers.h"

#include "locations/LocationLog.h"

#include <algorithm>

namespace {

std::shared_ptr<TNetworkServers> gNetworkServers;

#define SERVERS_LOG(function, message, dump) \
    ZT_LOG_AT(QStringLiteral("NetworkServers"), QString::fromLatin1(function), message, LOG_INFO, dump)

} // namespace

std::shared_ptr<TNetworkServers> NetworkServers()
{
    return gNetworkServers;
}

void SetNetworkServers(std::shared_ptr<TNetworkServers> servers)
{
    gNetworkServers = std::move(servers);
}

TNetworkServers::TNetworkServers(const TNetServSettings& settings, std::shared_ptr<TDiscoveryMethods> methods)
{
    auto context = std::make_shared<TDiscoveryContext>();
    context->Settings = settings;
    context->Methods = std::move(methods);
    context->HostNames = std::make_shared<THostNameCache>();
    context->Threads = std::make_shared<TDiscoveryThreadCount>();
    m_context = std::move(context);
}

std::shared_ptr<TNetworkServers> TNetworkServers::Create(const TNetServSettings& settings,
                                                         std::shared_ptr<TDiscoveryMethods> methods)
{
    std::shared_ptr<TNetworkServers> servers(new TNetworkServers(settings, std::move(methods)));
    servers->m_passA = std::make_shared<TDiscoveryPass>(servers, servers->m_context);
    servers->m_passB = std::make_shared<TDiscoveryPass>(servers, servers->m_context);
    return servers;
}

TNetworkServers::~TNetworkServers() = default;

const TDiscoveryPass* TNetworkServers::Current() const
{
    return m_current;
}

bool TNetworkServers::Scan(platform::WindowHandle window, uint32_t message, bool netEnum, bool ipScan)
{
    m_noticeWindow.store(window);
    m_noticeMessage.store(message);
    bool postNow = false;
    bool started = false;
    {
        const std::lock_guard guard(m_lock);
        if (m_closing)
            return false;
        ++m_counter;
        SERVERS_LOG("Scan", QStringLiteral("Network discovery started"), QStringLiteral("ScanNum=%1").arg(m_counter));
        if (m_running)
            return false;
        TDiscoveryPass& pass = m_current == m_passA.get() ? *m_passB : *m_passA;
        bool endedAtOnce = false;
        started = m_running = pass.Start(netEnum, ipScan, endedAtOnce) != 0;
        // Networks that got no thread ended inside the start; when that is
        // all of them, the end is told now, its notice once unlocked.
        if (endedAtOnce)
            OnScanEnded(&pass, &postNow);
    }
    if (postNow)
        PostNotice();
    return started;
}

void TNetworkServers::OnScanEnded(const TDiscoveryPass* ended, bool* postLater)
{
    {
        const std::lock_guard guard(m_lock);
        const TDiscoveryPass* running = m_current == m_passA.get() ? m_passB.get() : m_passA.get();
        if (!m_running || ended != running)
            return;
        m_current = m_current == m_passA.get() ? m_passB.get() : m_passA.get();
        QStringList servers;
        GetServers(servers, false);
        QString detail = QStringLiteral("ScanNum=%1\r\n").arg(m_counter) + m_current->Report() +
                         QStringLiteral("\r\nFinal Servers:");
        for (const QString& name : servers)
            detail += QStringLiteral("\r\n\t- ") + name;
        SERVERS_LOG("OnScanEnded", QStringLiteral("Network discovery ended"), detail);
        m_running = false;
        if (postLater) {
            *postLater = true;
            return;
        }
    }
    PostNotice();
}

void TNetworkServers::PostNotice() const
{
    if (const platform::WindowHandle window = m_noticeWindow.load())
        platform::postMessage(window, m_noticeMessage.load(), 0, 0);
}

bool TNetworkServers::GetServers(QStringList& list, bool withAddress) const
{
    const std::lock_guard guard(m_lock);
    if (!m_current)
        return true;
    for (const std::shared_ptr<TNetwork>& network : m_current->Networks())
        network->ListServers(list, true, withAddress);
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return false;
}

int32_t TNetworkServers::GetStatus() const
{
    const std::lock_guard guard(m_lock);
    if (!m_current)
        return m_running ? 1 : 0;
    return m_running ? 3 : 2;
}

bool TNetworkServers::IsDiscoveryRunning() const
{
    const std::lock_guard guard(m_lock);
    return m_running;
}

int32_t TNetworkServers::GetDiscoveryElapsedMs() const
{
    const std::lock_guard guard(m_lock);
    if (!m_current)
        return 0x7FFFFFFF;
    const int64_t end = m_current->EndTime();
    if (end == 0)
        return 0;
    return int32_t(std::clamp<int64_t>(DiscoveryTickMs() - end, 0, 0x7FFFFFFF));
}

void TNetworkServers::AbortDiscovery()
{
    const std::lock_guard guard(m_lock);
    m_closing = true;
    (m_current == m_passA.get() ? m_passB : m_passA)->Stop();
}

bool TNetworkServers::WaitForThreads(int32_t ms) const
{
    return m_context->Threads->WaitForNone(ms);
}

int32_t TNetworkServers::LiveThreads() const
{
    return m_context->Threads->Count();
}

int32_t TNetworkServers::DiscoveryCount() const
{
    const std::lock_guard guard(m_lock);
    return m_counter;
}
