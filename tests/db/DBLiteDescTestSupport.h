#pragma once

#include "db/DBLiteDesc.h"
#include "db/DBLiteRowFind.h"
#include "db/DBLiteRowSection.h"
#include "db/DBLiteRowWrite.h"
#include "db/DBLiteField.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <utility>

namespace zt::test {

// A working folder with the database folder "DB" and its backup "DB_BCK".
class CacheFolders {
public:
    CacheFolders() : root_(std::in_place, QDir::tempPath() + "/zt-cache-XXXXXX") { QDir().mkpath(db()); }
    // Makes no folder of its own: a writer forked with the root and killed
    // would leave it behind.
    explicit CacheFolders(const QString& root) : fixedRoot_(root) { QDir().mkpath(db()); }
    QString root() const { return root_ ? root_->path() : fixedRoot_; }
    QString db() const { return root() + "/DB"; }
    QString backup() const { return root() + "/DB_BCK"; }

private:
    std::optional<QTemporaryDir> root_;
    QString fixedRoot_;
};

// The opening's outcome, once it has one. No limit of our own: however slow
// the machine, the outcome is the opening's; one that never ends is left to
// the test's time limit.
inline int32_t waitForOpening(const DBLiteTableSet& set)
{
    while (set.GetOpenState() == DBLiteTableSet::kOpenRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return set.GetOpenState();
}

// One run of the program's cache: opened and closed again.
inline void startAndStop(const CacheFolders& folders)
{
    DBLiteTableSet set(folders.db(), 7);
    set.StartOpenDb(0, false);
    waitForOpening(set);
}

// The path key of test record `id`: the id in the first 4 bytes.
inline DBLiteFileRecord testRecord(uint32_t id, uint64_t size)
{
    DBLiteFileRecord record;
    uint8_t key[16] = {};
    std::memcpy(key, &id, sizeof id);
    key[15] = 0xA5;
    record.SetPathKey(key);
    record.Set(kTfFileSize, size);
    return record;
}

// Inserts a file record; the calling thread is registered with the tables.
inline uint64_t insertFileRecord(DBLiteTableSet& set, uint32_t id, uint64_t size)
{
    DBLiteTable& tf = set.Table(CacheTable::TF);
    const DBLiteFileRecord record = testRecord(id, size);
    DBLiteWriteSection write(tf);
    uint8_t* row = InsertRow(tf, record.Bytes.data(), 0, false);
    return row ? tf.FileMap().RowId(row) : 0;
}

// Size of each test record with an id up to `maxId`, and the table's row count
// under the key -1 (so that rows beyond those ids show).
inline std::map<int64_t, uint64_t> fileRecordSizes(DBLiteTableSet& set, uint32_t maxId = 64)
{
    DBLiteTable& tf = set.Table(CacheTable::TF);
    std::map<int64_t, uint64_t> sizes;
    DBLiteReadSection read(tf);
    for (uint32_t id = 1; id <= maxId; ++id) {
        const DBLiteFileRecord probe = testRecord(id, 0);
        if (uint8_t* row = FindRowByKey128(tf, kTfPathKey, probe.PathKey()))
            sizes[id] = GetFieldValue(tf, row, kTfFileSize);
    }
    if (tf.Header().RowCount() != sizes.size())
        sizes[-1] = tf.Header().RowCount();
    return sizes;
}

// Spoils the file's magic, so that its header check fails.
inline void damageFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite)) {
        file.write("XXXX", 4);
        file.close();
    }
}

} // namespace zt::test
