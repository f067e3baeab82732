/*
 * Builds the "user:group" text of an entry from its lstat ids. Each id is looked up in the user or
 * group database with the reentrant calls, and the number is used when no name is found.
 */
#include "platform/FileOwner.h"

#include "platform/FileNames.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

QString userText(uid_t uid)
{
    // Any failure gives the number instead of a name, whether the entry is missing or the name
    // does not fit the 16384-byte buffer.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString groupText(gid_t gid)
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

} // namespace

QString fileOwnerText(const QString& path)
{
    struct stat st {};
    // lstat is used, so a link shows its own owner and not its target's.
    if (::lstat(nameToBytes(path).constData(), &st) != 0)
        return QString();
    return userText(st.st_uid) + u':' + groupText(st.st_gid);
}

} // namespace platform
