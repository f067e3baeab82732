#pragma once

#include "locations/NetworkDiscoveryPass.h"
#include "platform/Messages.h"
#include "settings/SettingsNetServ.h"

#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// The one network-discovery object of the process. A discovery runs two
// methods side by side in worker threads: the SMB browse (one thread) and
// the probe of every host address of the machine's own IPv4 subnets (many
// threads per subnet). Its work is split into networks, which fill one of
// two passes while the other keeps the last result readable. When every
// network of the pass has ended, the pass becomes current and the notice
// message is posted to the window of the latest request.
//
// Locks, all recursive: the owner's (flags, current pass, counter, the
// whole pass start, the switch at the end), each pass's (its start, its
// ended count) and each network's (its threads, servers, stop flag).
// Requests and the abort take owner, pass, network in that order; an ending
// thread holds only one of them at a time, so the two never wait on each
// other. Threads share the ownership of their network, of the settings and
// of the host-name cache, so the object may go while stopped threads finish
// their last probe.
class TNetworkServers : public std::enable_shared_from_this<TNetworkServers> {
public:
    // With the name-required flag of the settings as given.
    static std::shared_ptr<TNetworkServers> Create(const TNetServSettings& settings,
                                                   std::shared_ptr<TDiscoveryMethods> methods);
    ~TNetworkServers();
    TNetworkServers(const TNetworkServers&) = delete;
    TNetworkServers& operator=(const TNetworkServers&) = delete;

    // Requests a discovery whose end is posted to `window` as `message`
    // (both parameters 0); a running one posts there too. True when one was
    // started. Counted and logged unless closing.
    bool Scan(platform::WindowHandle window, uint32_t message, bool netEnum, bool ipScan);
    // The current result's server names, each once (the letter case met
    // first), sorted without case; with their addresses when asked. True,
    // and nothing listed, before the first discovery has ended.
    bool GetServers(QStringList& list, bool withAddress) const;
    // 0 idle without result, 1 first discovery running, 2 result present
    // and idle, 3 result present and a discovery running.
    int32_t GetStatus() const;
    bool IsDiscoveryRunning() const;
    // Milliseconds since the current result was complete, at most
    // 0x7FFFFFFF, which is also the answer before the first one.
    int32_t GetDiscoveryElapsedMs() const;
    // No discovery starts from now on; the running one is stopped and posts
    // no notice (the running flag stays set).
    void AbortDiscovery();
    // Waits until every discovery thread has ended, at most `ms`; true when
    // none is left. After an abort the threads end within one time-out and
    // one name lookup.
    bool WaitForThreads(int32_t ms) const;
    // Threads of this object that run now.
    int32_t LiveThreads() const;
    // Requests counted so far.
    int32_t DiscoveryCount() const;
    // The object's own copy of the settings.
    const TNetServSettings& Settings() const { return m_context->Settings; }

    // The pass's end, from the thread that ended its last network or from
    // a request that started no thread: the pass becomes current, the
    // result is logged, the flag cleared and the notice posted, unless
    // `postLater` takes it.
    void OnScanEnded(const TDiscoveryPass* ended, bool* postLater = nullptr);

private:
    TNetworkServers(const TNetServSettings& settings, std::shared_ptr<TDiscoveryMethods> methods);
    const TDiscoveryPass* Current() const;
    void PostNotice() const;

    std::shared_ptr<const TDiscoveryContext> m_context;
    int32_t m_counter = 0;
    bool m_closing = false;
    std::atomic<platform::WindowHandle> m_noticeWindow{0};
    std::atomic<uint32_t> m_noticeMessage{0};
    mutable std::recursive_mutex m_lock;
    std::shared_ptr<TDiscoveryPass> m_passA;
    std::shared_ptr<TDiscoveryPass> m_passB;
    bool m_running = false;
    TDiscoveryPass* m_current = nullptr;
};

// The process's object, made by the start-up and freed at shutdown; null
// outside that time. Main thread only.
std::shared_ptr<TNetworkServers> NetworkServers();
void SetNetworkServers(std::shared_ptr<TNetworkServers> servers);
