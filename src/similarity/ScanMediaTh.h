#pragma once

#include "engine/ScanWorker.h"
#include "model/ScanGroupDevice.h"

#include <QString>

#include <cstdint>

class TGroupPoolScan;
class TScanItem;
class TScanMediaPool;

// One worker of a similar-media pool: takes batches of consecutive items (a
// batch a dead worker left first), brings each comparable item up to date,
// then has the batch grouped on the main thread and waits for it. An
// exception on one item marks that item and goes on; one anywhere else ends
// the worker as a crash, and the batch in hand is left to the pool for
// another worker. Only an exception that escapes while an item is in hand
// makes that item a crash file.
class TScanMediaTh : public TScanWorker {
public:
    // `logModule` names the worker's records; `className` its crash record.
    TScanMediaTh(int32_t threadIndex, TGroupPoolScan& scan, TScanMediaPool& pool, QString logModule,
                 QString className);

    TScanMediaPool* const MediaPool;
    // The batch in hand: the worker's own, or one a dead worker left.
    TWorkBatch Batch;

protected:
    void Execute() override;
    // On the worker's thread before its first batch: its own decoders.
    virtual void PrepareThread() {}
    // Brings one comparable item up to date: its fingerprint or information,
    // its cache row, its metadata when the criteria need them.
    virtual void UpdateItem(TScanItem& item) = 0;

    void Log(int32_t line, const QString& function, const QString& message, int32_t level,
             const QString& dump = QString()) const;

private:
    void Run();
    // False when the worker was stopped before the batch's end.
    bool ProcessItems(int32_t from);
    void ProcessItem(TScanItem& item);
    void GroupBatch();
    void EndOfThread();
    void LeaveBatch();

    const QString m_logModule;
    const QString m_className;
    // The last batch the worker's own list gave it: the list holds its
    // place there, which a batch taken over must not move.
    TWorkBatch m_own;
    // The item being processed, null between items.
    TScanItem* m_currentItem = nullptr;
    int32_t m_nextIndex = 0;
    int32_t m_requeued = 0;
    bool m_grouped = false;
};
