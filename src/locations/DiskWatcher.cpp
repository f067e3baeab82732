#include "locations/DiskWatcher.h"

#include "locations/LocationLog.h"

#include <QSocketNotifier>

#include <algorithm>
#include <set>

TDirWatchers::TDirWatchers(TOnChange onChange)
    : m_onChange(std::move(onChange))
{
    if (m_watches.fd() >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_watches.fd(), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { ReadChanges(); });
    }
}

TDirWatchers::~TDirWatchers() = default;

TDirWatcher* TDirWatchers::CreateWatcher(const QString& path, bool folderWatch, void* node)
{
    if (Count() >= kMaxWatches) {
        LOCATION_LOG("DiskWatcher", "CreateWatcher", QStringLiteral("CreateWatcher failed!"), LOG_WARNING,
                     QStringLiteral("No more Free place."), -1);
        return nullptr;
    }
    uint32_t error = 0;
    const int watch = m_watches.add(path, error);
    if (watch < 0) {
        LOCATION_LOG("DiskWatcher", "CreateWatcher", QStringLiteral("CreateWatcher failed!"), LOG_ERROR,
                     QStringLiteral("CreateFileW failed!"), int32_t(error));
        return nullptr;
    }
    auto watcher = std::make_unique<TDirWatcher>();
    watcher->FolderWatch = folderWatch;
    watcher->Node = node;
    watcher->Watch = watch;
    watcher->Serial = ++m_serial;
    m_byWatch.emplace(watch, watcher.get());
    m_watchers.push_back(std::move(watcher));
    return m_watchers.back().get();
}

void TDirWatchers::ReleaseWatcher(TDirWatcher* watcher)
{
    if (!watcher)
        return;
    const auto owned = std::find_if(m_watchers.begin(), m_watchers.end(),
                                    [watcher](const auto& held) { return held.get() == watcher; });
    if (owned == m_watchers.end())
        return;
    if (watcher->Watch >= 0) {
        const auto [first, last] = m_byWatch.equal_range(watcher->Watch);
        for (auto it = first; it != last; ++it) {
            if (it->second == watcher) {
                m_byWatch.erase(it);
                break;
            }
        }
        // One kernel watch serves every node open on the folder: it goes
        // with the last of them.
        if (m_byWatch.count(watcher->Watch) == 0)
            m_watches.remove(watcher->Watch);
    }
    m_watchers.erase(owned);
}

void TDirWatchers::ReadChanges()
{
    DispatchChanges(m_watches.read());
}

void TDirWatchers::DispatchChanges(const std::vector<platform::FolderChange>& changes)
{
    // The watches that saw something, each once; called back after the read,
    // since a refresh may release watches (nodes deleted, a selection moved).
    std::set<TDirWatcher*> changed;
    for (const platform::FolderChange& change : changes) {
        if (change.overflow) {
            for (const auto& watcher : m_watchers)
                changed.insert(watcher.get());
            continue;
        }
        const auto [first, last] = m_byWatch.equal_range(change.watch);
        if (change.gone) {
            // The kernel may give the number to another folder from now on.
            for (auto it = first; it != last; ++it)
                it->second->Watch = -1;
            m_byWatch.erase(first, last);
            continue;
        }
        for (auto it = first; it != last; ++it)
            if (it->second->FolderWatch == change.folder)
                changed.insert(it->second);
    }
    // In creation order, so that parents refresh before their children.
    std::vector<uint64_t> order;
    for (const auto& watcher : m_watchers)
        if (changed.count(watcher.get()))
            order.push_back(watcher->Serial);
    for (const uint64_t serial : order) {
        const auto alive = std::find_if(m_watchers.begin(), m_watchers.end(),
                                        [serial](const auto& held) { return held->Serial == serial; });
        if (alive != m_watchers.end())
            m_onChange((*alive)->Node, (*alive)->FolderWatch);
    }
}
