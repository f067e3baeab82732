#pragma once

#include "platform/RegistryTree.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Registry;

// The current user's registry, kept in one JSON file (RegistryFile.h). The
// file is read once, on `load` or on first use. Changes are written back when
// the accessor that made them closes its key; under a write-through key they
// reach the disk before the write returns. Every save replaces the whole file
// (temporary file, fsync, rename), so the file on disk is always complete.
// One mutex guards the tree, the saves and the accessors' own state.
namespace platform {

class RegistryStore {
public:
    explicit RegistryStore(QString filePath);
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The program's store: registry.json in the config folder.
    static RegistryStore& global();
    // Points `global` at another store (null: back to the program's own), so
    // that tests of the registry's users work on a file of their own.
    static void setGlobalForTests(RegistryStore* store);

    const QString& filePath() const { return filePath_; }

    // Reads the file unless it was read already. A file that cannot be read
    // or parsed is set aside as "<file>.corrupt-<UTC yyyymmdd-hhmmss>" with a
    // warning, and the store starts empty.
    void load();

    // Writes the file when something changed since the last save. Throws
    // RegistryError when the file cannot be written; the old file then stays,
    // and the changes wait in memory for the next save.
    void save();

    // Why the changes held in memory are not on disk: the failure of the
    // last save, empty when none failed or everything was saved since. Only
    // the first failure of the store's life is told as a warning.
    QString saveFailure();

    // Writes under this key and its sub-keys (and deletions of it or of a key
    // holding it) are saved before the call returns.
    void markWriteThrough(const QString& keyPath);

private:
    friend class ::Registry;

    // Takes the mutex, reading the file first when it was not read yet.
    std::unique_lock<std::mutex> lockLoaded();

    void loadLocked();
    void saveLocked();
    // A save whose failure is told (once) but not thrown.
    void saveQuietlyLocked();
    void changedLocked() { ++changeCount_; }
    bool writesThroughLocked(const QStringList& keyPath) const;
    bool deletionWritesThroughLocked(const QStringList& keyPath) const;
    const std::shared_ptr<RegistryKey>& rootLocked() const { return root_; }

    std::mutex mutex_;
    const QString filePath_;
    std::shared_ptr<RegistryKey> root_;
    bool loaded_ = false;
    uint64_t changeCount_ = 0;
    uint64_t savedChangeCount_ = 0;
    bool saveFailureTold_ = false;
    QString saveFailure_;
    std::vector<QStringList> writeThrough_;
};

// Where the store's warnings go (a file set aside, the first save that
// failed). Until a sink is set they go to qWarning. The sink is
// called with the store's mutex held, so it must not use the registry.
using RegistryWarningSink = std::function<void(const QString& text)>;
void setRegistryWarningSink(RegistryWarningSink sink);
void registryWarning(const QString& text);

} // namespace platform
