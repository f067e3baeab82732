#include "platform/Users.h"

#include "platform/FileNames.h"

#include <cerrno>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

// Runs a re-entrant lookup of the account or group database, growing its
// buffer while the entry does not fit (a group of many members can be large).
template <class Entry, class Lookup>
Entry* lookUp(Entry& entry, std::vector<char>& buffer, Lookup lookup)
{
    buffer.resize(16384);
    for (;;) {
        Entry* found = nullptr;
        const int result = lookup(&entry, buffer.data(), buffer.size(), &found);
        if (result == ERANGE && buffer.size() < (size_t(1) << 24)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return result == 0 ? found : nullptr;
    }
}

} // namespace

QString accountName()
{
    std::vector<char> buffer;
    passwd entry{};
    const uid_t user = ::geteuid();
    const passwd* found = lookUp(entry, buffer, [user](passwd* e, char* b, size_t n, passwd** r) {
        return ::getpwuid_r(user, e, b, n, r);
    });
    if (found == nullptr || found->pw_name == nullptr)
        return {};
    return nameFromBytes(QByteArray(found->pw_name));
}

QString hostName()
{
    // HOST_NAME_MAX is 64 on Linux; the buffer leaves room for a longer UTS
    // name and its terminator, so that the name is never cut.
    char buffer[HOST_NAME_MAX + 2] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return nameFromBytes(QByteArray(buffer));
}

QStringList processGroupNames()
{
    std::vector<gid_t> groups(1);
    const int count = ::getgroups(0, nullptr);
    if (count > 0)
        groups.resize(size_t(count) + 1);
    const int filled = ::getgroups(int(groups.size()) - 1, groups.data() + 1);
    groups.resize(filled > 0 ? size_t(filled) + 1 : 1);
    groups[0] = ::getegid();

    QStringList names;
    std::vector<char> buffer;
    for (const gid_t gid : groups) {
        group entry{};
        const group* found = lookUp(entry, buffer, [gid](group* e, char* b, size_t n, group** r) {
            return ::getgrgid_r(gid, e, b, n, r);
        });
        if (found == nullptr || found->gr_name == nullptr)
            continue;
        const QString name = nameFromBytes(QByteArray(found->gr_name));
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

bool isAdministratorAccount(uid_t effectiveUser, const QStringList& groupNames)
{
    if (effectiveUser == 0)
        return true;
    for (const char* administrators : {"sudo", "wheel", "admin"})
        if (groupNames.contains(QLatin1String(administrators)))
            return true;
    return false;
}

bool isAdministrator()
{
    return isAdministratorAccount(::geteuid(), processGroupNames());
}

} // namespace platform
