#include "locations/NetworkHostNameCache.h"

QByteArray THostNameCache::Lookup(const QByteArray& address, bool bypass, const TLookup& lookup)
{
    if (!bypass) {
        const std::lock_guard guard(m_lock);
        const auto known = m_names.find(address);
        if (known != m_names.end())
            return known->second;
    }
    const QByteArray name = lookup(address);
    const std::lock_guard guard(m_lock);
    m_names[address] = name;
    return name;
}
