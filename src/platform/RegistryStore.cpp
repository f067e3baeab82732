#include "platform/RegistryStore.h"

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
#include <cstdlib>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<RegistryStore*> globalOverride{nullptr};

std::mutex sinkMutex;
RegistryWarningSink warningSink;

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

// The file is replaced in one step: readers, and a crash at any moment, see
// either the old file or the new one, never a part of it.
int replaceFile(const QByteArray& target, const QByteArray& data)
{
    if (const int err = makeFolders(folderOfPath(target)))
        return err;
    return replaceFileBytes(target, data.constData(), size_t(data.size()), 0600, 0600);
}

// Far beyond any settings file the program writes; a larger one is damaged.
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
    saveLocked();
}

QString RegistryStore::saveFailure()
{
    std::lock_guard lock(mutex_);
    return changeCount_ == savedChangeCount_ ? QString() : saveFailure_;
}

void RegistryStore::saveQuietlyLocked()
{
    try {
        saveLocked();
    } catch (const RegistryError&) {
        // Told by the save; the change waits for the next one.
    }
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
    const QByteArray path = nameToBytes(filePath_);
    QByteArray data;
    QString error;
    switch (readRegularFile(filePath_, kMaxRegistryFileBytes, data, error)) {
    case RegularFileRead::Missing:
        return;
    case RegularFileRead::Read:
        if (std::shared_ptr<RegistryKey> root = registryFromJson(data, error)) {
            root_ = std::move(root);
            return;
        }
        break;
    case RegularFileRead::Refused:
        break;
    }

    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString setAside = filePath_ + QStringLiteral(".corrupt-") + stamp;
    const int renameError = ::rename(path.constData(), nameToBytes(setAside).constData()) == 0 ? 0 : errno;
    const QString outcome = renameError == 0
        ? QStringLiteral("it was set aside as \"%1\"").arg(displayName(setAside))
        : QStringLiteral("it could not be set aside (%1)").arg(errnoText(renameError));
    registryWarning(QStringLiteral("The registry file \"%1\" cannot be used (%2); %3, and the settings start "
                                   "from their defaults.")
                        .arg(displayName(filePath_), error, outcome));
}

void RegistryStore::saveLocked()
{
    if (changeCount_ == savedChangeCount_)
        return;
    const uint64_t count = changeCount_;
    if (const int err = replaceFile(nameToBytes(filePath_), registryToJson(*root_))) {
        const QString failure =
            QStringLiteral("Failed to save the registry file \"%1\": %2").arg(displayName(filePath_), errnoText(err));
        // A full or read-only folder fails every later save the same way:
        // the first one says it for all.
        if (!saveFailureTold_)
            registryWarning(failure);
        saveFailureTold_ = true;
        saveFailure_ = failure;
        throw RegistryError(failure);
    }
    savedChangeCount_ = count;
    saveFailure_.clear();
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
    std::lock_guard lock(sinkMutex);
    warningSink = std::move(sink);
}

void registryWarning(const QString& text)
{
    RegistryWarningSink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = warningSink;
    }
    if (sink)
        sink(text);
    else
        qWarning("%s", qUtf8Printable(text));
}

} // namespace platform
