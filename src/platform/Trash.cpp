#include "platform/Trash.h"

#include "platform/FileCopy.h"
#include "platform/FileNames.h"
#include "platform/Locations.h"
#include "platform/MountPoints.h"
#include "platform/PathPolicy.h"
#include "platform/WinErrors.h"
#include "platform/FdIo.h"
#include "platform/UniqueFd.h"

#include <QDateTime>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Long names are cut so that "<name>.<k>.trashinfo" still fits in a name;
// the original name is kept in the info file.
constexpr qsizetype kMaxTrashNameBytes = 200;
constexpr int kMaxNameTries = 100000;

// What a try to trash into one trash folder gave: `trashUnusable` when the
// trash folder itself failed (the next candidate may serve), else the item
// could not be moved at all.
struct Outcome {
    int err = 0;
    bool trashUnusable = false;
};

// A folder of the trash: made private when missing; anything but a folder
// in its place makes the trash unusable. (A user may link the home trash
// elsewhere; the per-user trash folders below a mount root are checked for
// links on their own.)
int ensurePrivateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int ensurePrivateFolderTree(const QByteArray& path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        const QByteArray parent = path.left(slash);
        struct stat st {};
        if (::stat(parent.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        if (const int err = ensurePrivateFolder(parent); err != 0)
            return err;
    }
    return ensurePrivateFolder(path);
}

int ensureTrashFolders(const QByteArray& trash)
{
    if (const int err = ensurePrivateFolder(trash); err != 0)
        return err;
    if (const int err = ensurePrivateFolder(trash + "/files"); err != 0)
        return err;
    return ensurePrivateFolder(trash + "/info");
}

// A per-user trash folder below a mount root must be ours and no link, or
// another user could read or redirect what we trash.
int checkOwnFolder(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    return st.st_uid == ::getuid() ? 0 : EACCES;
}

QByteArray percentEncoded(const QByteArray& path)
{
    return path.toPercentEncoding("/");
}

// "a.jpg" -> "a.2.jpg"; a name that starts with its only dot keeps it.
QByteArray numberedName(const QByteArray& name, int k)
{
    const qsizetype dot = name.indexOf('.', 1);
    const QByteArray number = "." + QByteArray::number(k);
    return dot < 0 ? name + number : name.left(dot) + number + name.mid(dot);
}

QByteArray trashName(const QByteArray& base)
{
    if (base.size() <= kMaxTrashNameBytes)
        return base;
    qsizetype cut = kMaxTrashNameBytes;
    while (cut > 0 && (uint8_t(base[cut]) & 0xC0) == 0x80)
        --cut; // never split a UTF-8 sequence
    return base.left(cut);
}

Outcome trashInto(const QByteArray& trash, const QByteArray& item, const QByteArray& infoPath)
{
    const QByteArray base = trashName(item.mid(item.lastIndexOf('/') + 1));
    const QByteArray info = "[Trash Info]\nPath=" + percentEncoded(infoPath) + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n";
    for (int k = 1; k <= kMaxNameTries; ++k) {
        const QByteArray name = k == 1 ? base : numberedName(base, k);
        const QByteArray infoFile = trash + "/info/" + name + ".trashinfo";
        UniqueFd fd(::open(infoFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.fd < 0) {
            if (errno == EEXIST)
                continue;
            return {errno, true};
        }
        if (const int err = writeAll(fd.fd, info)) {
            ::unlink(infoFile.constData());
            return {err, true};
        }
        const int err = renameNoReplace(item, trash + "/files/" + name);
        if (err == 0)
            return {};
        ::unlink(infoFile.constData());
        if (err == EEXIST)
            continue; // a stray entry under files/ without its info file
        return {err, err == EXDEV};
    }
    return {EEXIST, true};
}

dev_t deviceOfNearestExisting(QByteArray path)
{
    struct stat st {};
    while (::stat(path.constData(), &st) != 0 && path.size() > 1)
        path = folderOfPath(path);
    return st.st_dev;
}

Outcome trashInHome(const QByteArray& item, const QByteArray& canonical)
{
    const QByteArray trash = nameToBytes(homeTrashDir());
    if (const int err = ensurePrivateFolderTree(trash); err != 0)
        return {err, true};
    if (const int err = ensureTrashFolders(trash); err != 0)
        return {err, true};
    return trashInto(trash, item, canonical);
}

// A per-user trash below a mount root: made when missing, and used only when
// it is our own folder and no link.
Outcome trashInUserFolder(const QByteArray& trash, const QByteArray& item, const QByteArray& relative)
{
    int err = ensurePrivateFolder(trash);
    if (err == 0)
        err = checkOwnFolder(trash);
    if (err == 0)
        err = ensureTrashFolders(trash);
    return err == 0 ? trashInto(trash, item, relative) : Outcome{err, true};
}

// $topdir/.Trash/$uid when an administrator made a sticky .Trash (no link),
// else $topdir/.Trash-$uid.
Outcome trashInMountRoot(const QByteArray& item, const QByteArray& canonical, const QByteArray& topdir)
{
    const QByteArray root = topdir == "/" ? QByteArray() : topdir;
    const QByteArray relative = canonical.mid(root.size() + 1);
    const QByteArray uid = QByteArray::number(::getuid());

    const QByteArray shared = root + "/.Trash";
    struct stat st {};
    if (::lstat(shared.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const Outcome outcome = trashInUserFolder(shared + "/" + uid, item, relative);
        if (!outcome.trashUnusable)
            return outcome;
    }
    return trashInUserFolder(root + "/.Trash-" + uid, item, relative);
}

} // namespace

bool isTrashName(const QString& name)
{
    if (name.compare(QLatin1String("$Recycle.Bin"), Qt::CaseInsensitive) == 0 || name == QLatin1String(".Trash"))
        return true;
    if (!name.startsWith(QLatin1String(".Trash-")) || name.size() == 7)
        return false;
    for (qsizetype i = 7; i < name.size(); ++i) {
        if (name[i] < u'0' || name[i] > u'9')
            return false;
    }
    return true;
}

QString homeTrashDir()
{
    return xdgDataHome() + QLatin1String("/Trash");
}

uint32_t moveToTrash(const QString& path)
{
    if (!path.startsWith(kPathSeparator))
        return kErrorInvalidParameter;
    QByteArray item = nameToBytes(path);
    while (item.size() > 1 && item.endsWith('/'))
        item.chop(1);
    if (item == "/")
        return kErrorAccessDenied;
    struct stat st {};
    if (::lstat(item.constData(), &st) != 0)
        return winErrorFromErrno(errno, ErrnoContext::General, path);

    // The info file records the item's real place, links in its folders
    // resolved, so that a restore finds it and the mount root is right.
    const QByteArray folder = folderOfPath(item);
    char* real = ::realpath(folder.constData(), nullptr);
    if (real == nullptr)
        return winErrorFromErrno(errno, ErrnoContext::General, path);
    const QByteArray realFolder(real);
    std::free(real);
    const QByteArray canonical = (realFolder == "/" ? QByteArray() : realFolder) + item.mid(folder.size());

    const QByteArray homeTrash = nameToBytes(homeTrashDir());
    Outcome outcome{EXDEV, true};
    if (deviceOfNearestExisting(homeTrash) == st.st_dev) {
        outcome = trashInHome(item, canonical);
        if (outcome.err == 0)
            return kErrorSuccess;
        // A home trash that cannot be made or written is an error of its own,
        // never a reason to delete.
        if (outcome.trashUnusable && outcome.err != EXDEV)
            return winErrorFromErrno(outcome.err, ErrnoContext::CreateFolder, homeTrashDir());
        if (!outcome.trashUnusable)
            return winErrorFromErrno(outcome.err, ErrnoContext::MoveOrRename, path);
    }
    outcome = trashInMountRoot(item, canonical, mountRootOf(realFolder));
    if (outcome.err == 0)
        return kErrorSuccess;
    // No trash of the item's own file system could take it; copying it to
    // the home trash is never done, so the item stays in place.
    return outcome.trashUnusable ? uint32_t(kErrorNotSameDevice)
                                 : winErrorFromErrno(outcome.err, ErrnoContext::MoveOrRename, path);
}

bool isTrashFolderEntry(const QString& parent, const QString& name)
{
    if (parent.isEmpty() || name.isEmpty())
        return false;
    QString folder = parent;
    while (folder.size() > 1 && folder.endsWith(kPathSeparator))
        folder.chop(1);
    if (isTrashName(name) && isMountRoot(folder))
        return true;
    const QString joined = folder == QLatin1String("/") ? folder + name : folder + kPathSeparator + name;
    return pathEquals(joined, homeTrashDir());
}

bool isTrashFolder(const QString& path)
{
    if (pathEquals(path, homeTrashDir()))
        return true;
    const qsizetype slash = path.lastIndexOf(kPathSeparator);
    if (slash < 0 || slash == path.size() - 1)
        return false;
    return isTrashFolderEntry(slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1));
}

} // namespace platform
