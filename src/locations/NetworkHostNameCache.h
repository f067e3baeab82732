#pragma once

#include <QByteArray>

#include <functional>
#include <map>
#include <mutex>

// The names of the hosts that answered a probe, by address text, for the
// life of the program: a host seen in several discoveries is looked up
// once. A failed lookup is kept as an empty name. Shared by every probing
// thread; the lock guards the map, never a lookup, so that many threads may
// look up at once.
class THostNameCache {
public:
    using TLookup = std::function<QByteArray(const QByteArray& address)>;

    // The stored name (an empty one included) unless `bypass`; otherwise, or
    // when none is stored, the name `lookup` gives, stored for next time.
    QByteArray Lookup(const QByteArray& address, bool bypass, const TLookup& lookup);

private:
    std::mutex m_lock;
    std::map<QByteArray, QByteArray> m_names;
};
