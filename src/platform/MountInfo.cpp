#include "platform/MountInfo.h"

#include "platform/SystemFiles.h"

#include <QList>

#include <set>

namespace platform {

namespace {

// Blanks, tabs, line breaks and backslashes in the names are written as
// three octal digits after a backslash.
QByteArray unescaped(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (const char d : digits)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

bool hasOption(const QByteArray& options, const char* name)
{
    for (const QByteArray& option : options.split(','))
        if (option == name)
            return true;
    return false;
}

bool holds(const QByteArray& mountPoint, const QByteArray& path)
{
    if (!path.startsWith(mountPoint))
        return false;
    return path.size() == mountPoint.size() || mountPoint.endsWith('/') || path[mountPoint.size()] == '/';
}

} // namespace

std::vector<MountEntry> parseMountTable(const QByteArray& mountinfo)
{
    std::vector<MountEntry> entries;
    for (const QByteArray& line : mountinfo.split('\n')) {
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        if (dash < 6 || dash + 2 >= fields.size())
            continue;
        const QList<QByteArray> number = fields[2].split(':');
        bool majorOk = false;
        bool minorOk = false;
        MountEntry entry;
        if (number.size() == 2) {
            entry.major = number[0].toUInt(&majorOk);
            entry.minor = number[1].toUInt(&minorOk);
        }
        if (!majorOk || !minorOk)
            continue;
        entry.root = unescaped(fields[3]);
        entry.mountPoint = unescaped(fields[4]);
        if (!entry.mountPoint.startsWith('/'))
            continue;
        entry.fsType = unescaped(fields[dash + 1]);
        entry.source = unescaped(fields[dash + 2]);
        const QByteArray superOptions = dash + 3 < fields.size() ? fields[dash + 3] : QByteArray();
        entry.readOnly = hasOption(fields[5], "ro") || hasOption(superOptions, "ro");
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool readMountTable(std::vector<MountEntry>& entries)
{
    entries.clear();
    QByteArray content;
    // Machines with many snaps or containers have long tables.
    if (!readSystemFile(QStringLiteral("/proc/self/mountinfo"), content, 64 << 20))
        return false;
    entries = parseMountTable(content);
    return true;
}

int mountIndexOfPath(const std::vector<MountEntry>& entries, const QByteArray& path)
{
    if (!path.startsWith('/'))
        return -1;
    int best = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const QByteArray& point = entries[i].mountPoint;
        if (holds(point, path) && (best < 0 || point.size() >= entries[size_t(best)].mountPoint.size()))
            best = int(i);
    }
    return best;
}

bool isCoveredMount(const std::vector<MountEntry>& entries, size_t index)
{
    for (size_t later = index + 1; later < entries.size(); ++later)
        if (entries[later].mountPoint == entries[index].mountPoint)
            return true;
    return false;
}

bool isRemoteFileSystem(const QByteArray& fsType)
{
    return fsType == "cifs" || fsType == "smb3" || fsType == "nfs" || fsType == "nfs4" || fsType == "fuse.sshfs"
           || fsType == "9p";
}

bool isVirtualFileSystem(const QByteArray& fsType)
{
    static const std::set<QByteArray> kTypes = {
        "proc",   "sysfs",      "devtmpfs",  "devpts",  "debugfs",   "tracefs",     "securityfs", "pstore",
        "bpf",    "autofs",     "configfs",  "fusectl", "mqueue",    "hugetlbfs",   "binfmt_misc", "efivarfs",
        "nsfs",   "rpc_pipefs", "selinuxfs",
    };
    return fsType.startsWith("cgroup") || kTypes.contains(fsType);
}

} // namespace platform
