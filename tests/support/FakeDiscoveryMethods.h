#pragma once

// The network discovery's methods as a test scripts them: adapters, browsed
// servers, hosts that answer, reverse names, and a gate that holds every
// browse and probe until the test opens it. Header-only: only the tests of
// the locations and the main window use it.

#include "locations/NetworkDiscoveryMethods.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace zt::test {

class FakeDiscoveryMethods : public TDiscoveryMethods {
public:
    std::vector<TAdapterRecord> adapters;
    QStringList browsed;                    // "//NAS"
    std::set<QByteArray> listeners;         // addresses that accept
    std::map<QByteArray, QByteArray> names; // reverse names; the numeric form otherwise
    int threadLimit = -1;                   // threads that may start; -1 any

    std::atomic<int> threadsStarted{0};
    std::atomic<int> threadsRunning{0};
    std::atomic<int> probes{0};
    std::atomic<int> lookups{0};

    // One subnet adapter "name" with the address and prefix.
    static TAdapterRecord subnet(const QString& name, const QByteArray& address, int32_t prefix)
    {
        return {name, 6, {{AF_INET, address, prefix}}};
    }

    void close()
    {
        const std::lock_guard guard(m_lock);
        m_open = false;
    }
    void open()
    {
        const std::lock_guard guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    // The timeouts the probes were given, with how many probes each.
    std::map<int32_t, int> timeouts() const
    {
        const std::lock_guard guard(m_lock);
        return m_timeouts;
    }
    // True when every thread this object started has ended within `ms`.
    bool waitIdle(int ms) const
    {
        for (int waited = 0; threadsRunning.load() != 0; waited += 5) {
            if (waited >= ms)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::vector<TAdapterRecord> Adapters() override { return adapters; }
    QStringList BrowseServers() override
    {
        waitOpen();
        return browsed;
    }
    int32_t TestServerConnection(const QByteArray& host, int32_t, int32_t timeoutMs) override
    {
        {
            const std::lock_guard guard(m_lock);
            ++m_timeouts[timeoutMs];
        }
        ++probes;
        waitOpen();
        return listeners.count(host) ? 0 : 1;
    }
    QByteArray ReverseLookupHostName(const QByteArray& address) override
    {
        ++lookups;
        const auto named = names.find(address);
        return named == names.end() ? address : named->second;
    }
    bool StartThread(std::function<void()> body) override
    {
        if (threadLimit >= 0 && threadsStarted.load() >= threadLimit)
            return false;
        ++threadsStarted;
        ++threadsRunning;
        std::thread([this, body = std::move(body)] {
            body();
            --threadsRunning;
        }).detach();
        return true;
    }

private:
    void waitOpen()
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [this] { return m_open; });
    }

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = true;
    std::map<int32_t, int> m_timeouts;
};

} // namespace zt::test
