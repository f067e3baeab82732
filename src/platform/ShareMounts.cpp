/*
 * Maps a "//server/share/rest" path to a local path. It uses the newest uncovered cifs, smb3 or
 * smbfs mount of that share, else the user's gvfs folder for the share when it exists. Any rest is
 * added below whichever root matches.
 */
#include "platform/ShareMounts.h"

#include "platform/FileNames.h"
#include "platform/MountInfo.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isShareMount(const MountEntry& entry)
{
    return entry.fsType == "cifs" || entry.fsType == "smb3" || entry.fsType == "smbfs";
}

bool isFolder(const QString& path)
{
    struct stat facts {};
    return ::stat(nameToBytes(path).constData(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

} // namespace

QString shareLocalPath(const QString& sharePath)
{
    if (!sharePath.startsWith(u"//"))
        return {};
    // For "//srv/docs/a/b", server is "srv", share is "docs" and rest is "a/b". Sections 0 and 1
    // are the empty text before each slash. "//srv/" gives an empty share and so no answer.
    const QString server = sharePath.section(u'/', 2, 2);
    const QString share = sharePath.section(u'/', 3, 3);
    if (server.isEmpty() || share.isEmpty())
        return {};
    const QString rest = sharePath.section(u'/', 4);
    const auto below = [&rest](const QString& root) {
        if (rest.isEmpty())
            return root;
        return root.endsWith(u'/') ? root + rest : root + u'/' + rest;
    };

    std::vector<MountEntry> mounts;
    readMountTable(mounts);
    // Walking from the end makes a later mount table entry win over an earlier one.
    for (size_t i = mounts.size(); i-- > 0;) {
        const MountEntry& entry = mounts[i];
        if (!isShareMount(entry) || isCoveredMount(mounts, i))
            continue;
        const QString source = nameFromBytes(entry.source);
        // The source's whole remainder must equal the share, so a mount of "//srv/docs/sub" does
        // not match share "docs".
        if (source.section(u'/', 2, 2).compare(server, Qt::CaseInsensitive) == 0 &&
            source.section(u'/', 3) == share)
            return below(nameFromBytes(entry.mountPoint));
    }
    const QString gvfs = QStringLiteral("/run/user/%1/gvfs/smb-share:server=%2,share=%3")
                             .arg(::getuid())
                             .arg(server.toLower(), share.toLower());
    return isFolder(gvfs) ? below(gvfs) : QString();
}

} // namespace platform
