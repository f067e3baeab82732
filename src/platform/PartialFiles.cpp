#include "platform/PartialFiles.h"
#include "platform/TextSink.h"

#include "platform/FileNames.h"
#include "platform/UniqueFd.h"

#include <QRandomGenerator>
#include <QtGlobal>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kPrefix[] = ".zentrovo-";
constexpr char kSuffix[] = ".partial";
constexpr qsizetype kMaxHexDigits = 16;

// Taken as the program starts: a file last written before it cannot be one
// this run is writing.
struct timespec currentTime()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}
const struct timespec gRunStart = currentTime();

bool writtenBeforeRunStart(const struct stat& st)
{
    return st.st_mtim.tv_sec < gRunStart.tv_sec
        || (st.st_mtim.tv_sec == gRunStart.tv_sec && st.st_mtim.tv_nsec < gRunStart.tv_nsec);
}

std::mutex gMutex;
TextSink gRemovals;
// The folders swept in this run. A job that writes thousands of files into
// one folder reads it once; past the bound, the list starts again.
std::set<QByteArray> gSwept;
constexpr size_t kMaxSweptFolders = 4096;

bool firstSweepOf(const QByteArray& folder)
{
    std::lock_guard lock(gMutex);
    if (gSwept.size() >= kMaxSweptFolders)
        gSwept.clear();
    return gSwept.insert(folder).second;
}

void tellRemoved(const QString& path)
{
    if (!gRemovals.tell(path))
        qInfo("Removed a partial file an earlier run left: %s", qUtf8Printable(path));
}

// A leftover to remove: the entry itself (never what a link names) is a
// regular file of this user, written before this run and not being written
// now. A writer holds an exclusive lock on its file, so a shared one is
// refused while it lives; a file system without locks leaves the age alone
// to decide.
bool isAbandoned(int folderFd, const char* name)
{
    struct stat entry {};
    if (::fstatat(folderFd, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode)
        || entry.st_uid != ::geteuid() || !writtenBeforeRunStart(entry))
        return false;
    UniqueFd file(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || opened.st_dev != entry.st_dev
        || opened.st_ino != entry.st_ino)
        return false;
    if (::flock(file.fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    return true;
}

} // namespace

QByteArray newPartialName(const QByteArray& folder)
{
    return folder + '/' + kPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + kSuffix;
}

bool isPartialName(const QByteArray& name)
{
    constexpr qsizetype prefix = sizeof kPrefix - 1;
    constexpr qsizetype suffix = sizeof kSuffix - 1;
    const qsizetype digits = name.size() - prefix - suffix;
    if (digits < 1 || digits > kMaxHexDigits || !name.startsWith(kPrefix) || !name.endsWith(kSuffix))
        return false;
    for (qsizetype i = prefix; i < prefix + digits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

void removeLeftoverPartials(const QByteArray& folder)
{
    if (!firstSweepOf(folder))
        return;
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    DIR* listing = ::fdopendir(folderFd);
    if (listing == nullptr) {
        ::close(folderFd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (!isPartialName(name) || !isAbandoned(folderFd, entry->d_name))
            continue;
        if (::unlinkat(folderFd, entry->d_name, 0) == 0)
            tellRemoved(nameFromBytes(folder + '/' + name));
    }
    ::closedir(listing);
}

void setPartialRemovalSink(PartialRemovalSink sink)
{
    gRemovals.set(std::move(sink));
}

} // namespace platform
