#include "platform/RegistryStore.h"
#include "platform/TextSink.h"

#include "platform/FileNames.h"
#include "platform/Locations.h"
#include "platform/RegistryError.h"
#include "platform/RegistryFile.h"
#include "platform/RegularFile.h"
#include "platform/WinErrors.h"
#include "platform/FileReplace.h"

#include <QDateTime>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<RegistryStore*> globalOverride{nullptr};

TextSink warnings;

// mkdir -p; new folders are private, as the XDG rules ask.
int makeFolders(const QByteArray& folder)
{
    struct stat st {};
    if (::stat(folder.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const QByteArray parent = folderOfPath(folder);
    if (parent != folder && parent != ".") {
        if (const int err = makeFolders(parent))
            return err;
    }
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// The name is a symbolic link that leads to nothing (its target away for a
// while, a drive not yet mounted): why, in words; empty otherwise. Such a
// link is no missing file, and what it names must come back as it was.
QString linkToNothing(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode) || ::stat(path.constData(), &st) == 0)
        return {};
    const int err = errno;
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
    target.resize(length < 0 ? 0 : qsizetype(length));
    return QStringLiteral("it is a symbolic link to \"%1\": %2")
        .arg(displayName(nameFromBytes(target)), errnoText(err));
}

// The file is replaced in one step: readers, and a crash at any moment, see
// either the old file or the new one, never a part of it. A settings file
// kept as a symbolic link (a dotfiles folder) is replaced where the link
// leads, and the link stays. A link that leads to nothing is written through
// only when `setAside` names the damaged file it led to, set aside by this
// store; any other may lead to a drive that comes back. Answers why it
// failed, empty on success.
QString replaceFile(const QString& path, const QString& setAside, const QByteArray& data)
{
    const QByteArray bytes = nameToBytes(path);
    if (const int err = makeFolders(folderOfPath(bytes)))
        return errnoText(err);
    ReplaceTarget target;
    if (const QString problem = linkToNothing(bytes); !problem.isEmpty()) {
        if (setAside.isEmpty())
            return problem;
        target.bytes = nameToBytes(setAside);
    } else if (const uint32_t code = resolveReplaceTarget(path, target); code != kErrorSuccess) {
        return winErrorText(code);
    }
    if (const int err = replaceFileBytes(target.bytes, data.constData(), size_t(data.size()), 0600, 0600))
        return errnoText(err);
    return {};
}

// A damaged file is set aside beside itself; reached through a link, that is
// beside the file the link leads to, so that the link stays and the next save
// writes a sound file there.
QString damagedFileOf(const QString& path)
{
    ReplaceTarget target;
    return resolveReplaceTarget(path, target) == kErrorSuccess ? nameFromBytes(target.bytes) : path;
}

// Far beyond any settings file the program writes; a larger one is not read.
constexpr qsizetype kMaxRegistryFileBytes = 64 << 20;

} // namespace

RegistryStore::RegistryStore(QString filePath)
    : filePath_(std::move(filePath))
    , root_(std::make_shared<RegistryKey>())
{
}

RegistryStore& RegistryStore::global()
{
    if (RegistryStore* store = globalOverride.load(std::memory_order_acquire))
        return *store;
    static RegistryStore store(configDir() + QStringLiteral("/registry.json"));
    return store;
}

void RegistryStore::setGlobalForTests(RegistryStore* store)
{
    globalOverride.store(store, std::memory_order_release);
}

void RegistryStore::load()
{
    lockLoaded();
}

void RegistryStore::save()
{
    auto lock = lockLoaded();
    saveLocked(Refusal::Thrown);
}

QString RegistryStore::readFailure()
{
    auto lock = lockLoaded();
    return readFailure_;
}

QString RegistryStore::saveFailure()
{
    std::lock_guard lock(mutex_);
    return changeCount_ == savedChangeCount_ ? QString() : saveFailure_;
}

void RegistryStore::markWriteThrough(const QString& keyPath)
{
    const QStringList parts = splitKeyPath(keyPath);
    std::lock_guard lock(mutex_);
    for (const QStringList& existing : writeThrough_) {
        if (existing.size() == parts.size() && keyPathWithin(parts, existing))
            return;
    }
    writeThrough_.push_back(parts);
}

std::unique_lock<std::mutex> RegistryStore::lockLoaded()
{
    std::unique_lock lock(mutex_);
    if (!loaded_)
        loadLocked();
    return lock;
}

void RegistryStore::loadLocked()
{
    loaded_ = true;
    QByteArray data;
    QString error;
    switch (readRegularFile(filePath_, kMaxRegistryFileBytes, data, error)) {
    case RegularFileRead::Missing:
        readFailure_ = linkToNothing(nameToBytes(filePath_));
        return;
    case RegularFileRead::Refused:
        // Not read whole, so nothing says it is damaged: it may be a sound
        // file that this user may not read, or one on a failing disk.
        readFailure_ = error;
        return;
    case RegularFileRead::Read:
        if (std::shared_ptr<RegistryKey> root = registryFromJson(data, error)) {
            root_ = std::move(root);
            return;
        }
        break;
    }

    const QString damaged = damagedFileOf(filePath_);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString setAside = damaged + QStringLiteral(".corrupt-") + stamp;
    const int renameError =
        ::rename(nameToBytes(damaged).constData(), nameToBytes(setAside).constData()) == 0 ? 0 : errno;
    if (renameError == 0 && damaged != filePath_)
        damagedLinkTarget_ = damaged;
    const QString outcome = renameError == 0
        ? QStringLiteral("it was set aside as \"%1\"").arg(displayName(setAside))
        : QStringLiteral("it could not be set aside (%1)").arg(errnoText(renameError));
    registryWarning(QStringLiteral("The registry file \"%1\" cannot be used (%2); %3, and the settings start "
                                   "from their defaults.")
                        .arg(displayName(filePath_), error, outcome));
}

void RegistryStore::saveLocked(Refusal refusal)
{
    if (changeCount_ == savedChangeCount_)
        return;
    const bool refusalStands = !saveFailure_.isEmpty();
    if (!readFailure_.isEmpty()) {
        // The file is the user's as it is: the start ends on it and says
        // why, so nothing here tells it again.
        saveFailure_ = QStringLiteral("The registry file \"%1\" cannot be read (%2): nothing is saved over it")
                           .arg(displayName(filePath_), readFailure_);
    } else {
        const uint64_t count = changeCount_;
        const QString problem = replaceFile(filePath_, damagedLinkTarget_, registryToJson(*root_));
        if (problem.isEmpty()) {
            savedChangeCount_ = count;
            saveFailure_.clear();
            return;
        }
        saveFailure_ =
            QStringLiteral("Failed to save the registry file \"%1\": %2").arg(displayName(filePath_), problem);
        // A full or read-only folder fails every later save the same way:
        // the first one says it for all.
        if (!saveFailureTold_)
            registryWarning(saveFailure_);
        saveFailureTold_ = true;
    }
    if (refusal == Refusal::Thrown || (refusal == Refusal::ThrownOnce && !refusalStands))
        throw RegistryError(saveFailure_);
}

bool RegistryStore::writesThroughLocked(const QStringList& keyPath) const
{
    for (const QStringList& marked : writeThrough_) {
        if (keyPathWithin(keyPath, marked))
            return true;
    }
    return false;
}

bool RegistryStore::deletionWritesThroughLocked(const QStringList& keyPath) const
{
    for (const QStringList& marked : writeThrough_) {
        if (keyPathWithin(keyPath, marked) || keyPathWithin(marked, keyPath))
            return true;
    }
    return false;
}

void setRegistryWarningSink(RegistryWarningSink sink)
{
    warnings.set(std::move(sink));
}

void registryWarning(const QString& text)
{
    if (!warnings.tell(text))
        qWarning("%s", qUtf8Printable(text));
}

} // namespace platform
