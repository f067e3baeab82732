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

    // Reads the file unless it was read already. A file read whole that does
    // not parse is damaged: it is set aside as
    // "<file>.corrupt-<UTC yyyymmdd-hhmmss>" with a warning (reached through
    // a symbolic link, the file the link leads to, so the link stays), and
    // the store starts empty. A file that is there but cannot be read is no
    // damaged one: see readFailure.
    void load();

    // Why the file is there but cannot be read: not this user's to read, an
    // I/O error, no regular file, a symbolic link to nothing, larger than any
    // settings file. It stays as it is: the store starts empty and no save
    // writes anything; each is refused as by a folder that takes no file
    // (saveFailure). Empty when the file was read, is missing or was set
    // aside as damaged. Loads first.
    QString readFailure();

    // Writes the file when something changed since the last save; a file
    // kept as a symbolic link is written where the link leads, and the link
    // stays. Throws RegistryError when the file cannot be written; the old
    // file then stays, and the changes wait in memory for the next save.
    void save();

    // Why the changes held in memory are not on disk: the failure of the
    // last save, empty when none failed or everything was saved since. Only
    // the first failure of the store's life is told as a warning.
    //
    // A settings folder that takes no file (full, read-only, a file in its
    // place) refuses every save the same way, so the accessors' saves (a
    // key's close, a removal) throw only the refusal that starts it, and a
    // written-through value's none. While it stands the store runs from
    // memory: every later save tries the disk again, and one refused again
    // is not thrown; the end of the run reports it. A start that makes its
    // keys one by one (a first start) is thus not stopped by each in turn.
    QString saveFailure();

    // Writes under this key and its sub-keys (and deletions of it or of a key
    // holding it) are saved before the call returns.
    void markWriteThrough(const QString& keyPath);

private:
    friend class ::Registry;

    // Takes the mutex, reading the file first when it was not read yet.
    std::unique_lock<std::mutex> lockLoaded();

    // How a save that the disk refuses reaches the one who asked for it.
    enum class Refusal {
        Thrown,     // always thrown: `save`
        ThrownOnce, // thrown unless a refusal stands already: a key's close, a removal
        Kept,       // never thrown: the bookkeeping of a running search
    };

    void loadLocked();
    void saveLocked(Refusal refusal);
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
    QString readFailure_;
    // The file a link at the file's name led to, set aside as damaged: the
    // link leads to nothing until a save writes a sound file there.
    QString damagedLinkTarget_;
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
