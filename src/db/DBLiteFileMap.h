#pragma once

#include "db/DBLiteFormat.h"
#include "platform/MappedFile.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

// One thread's window on a table file: one view of the data area at a time,
// moved from view to view as the thread reaches rows.
struct DBLiteView {
    int64_t ViewIndex = 0;
    uint64_t ViewBegin = 0;
    uint32_t ViewLength = 0;
    uint8_t* ViewAddress = nullptr; // null while the record maps nothing
};

// The file layer under a table: the locked table file, the permanently mapped
// 608-byte header area, and one view per registered thread over the data area.
// The whole file is mapped once and a view is a window on that mapping:
// moving a thread's view costs no system call, where a mapping per view would
// remap and fault in its pages again at every random row lookup.
//
// Rows cross lock sections as row ids, never as addresses: an address is good
// while its thread holds the table's lock and has not moved its view, since a
// growth under the exclusive lock unmaps the file and every thread's view.
//
// The registry of views may change while other threads read rows: a thread
// that starts or ends registers or unregisters under the table's lock, but
// a reader finds its own record through a cache of its own (thread-local,
// checked against the registry's generation) and never walks the registry
// while another thread reshapes it. A record stays where it is until its own
// thread is unregistered.
//
// Failures raise ExceptionEx (module "DBLite", level Error) carrying the
// Windows code of the failing call (32 when another process holds the file),
// or -1. A thread that is not registered gets std::out_of_range.
class DBLiteFileMap {
public:
    DBLiteFileMap(const QString& path, uint32_t headerAreaSize);
    ~DBLiteFileMap();
    DBLiteFileMap(const DBLiteFileMap&) = delete;
    DBLiteFileMap& operator=(const DBLiteFileMap&) = delete;

    // Creates the file anew (replacing one that no other process holds) with
    // `size` zero bytes, all reserved on disk, and maps its header area only.
    void CreateTableMap(int64_t size);
    // Opens the existing file with the mapping size `size` (0: the file's
    // length; a larger size grows the file), registers the calling thread and
    // maps the header area.
    void OpenTableMap(int64_t size);
    void MapAll();
    // Writes back and unmaps everything, cuts the file to `length` (-1 keeps
    // its length), writes it to disk and closes it. Registered threads stay.
    void CloseTableMap(int64_t length);
    // Grows the open file to `size` and remaps the header area; every view is
    // unmapped. Disk blocks are reserved first: when that fails nothing
    // changes and the table stays usable.
    void GrowTableMap(int64_t size);
    // Writes the mapped pages back and the file to disk (backup points).
    void FlushTableMap();
    // The pages of the file's mapping stop counting as the process's memory
    // until touched again; nothing written is lost. The caller holds the
    // table's lock, so that no growth moves the mapping meanwhile.
    void ReleaseMappedPages();

    DBLiteView& RegisterView(uint32_t threadId = 0);
    // 0 when removed; 1 when the thread was not registered or its view could
    // not be unmapped. Never throws.
    int32_t UnregisterView(uint32_t threadId = 0);
    // Maps view `viewIndex` for `view` (null: the calling thread's record).
    DBLiteView& MapView(int64_t viewIndex, DBLiteView* view = nullptr);
    // Every thread's view is released; without `keepHeader` the file's
    // mappings go too.
    void UnmapAllViews(bool keepHeader);
    void ReleaseAllViews();

    // The row after `row` (which lies in the calling thread's view): in the
    // same view, or with `crossViews` at the first row position of the next
    // view; null past the table's last row.
    uint8_t* NextRow(uint8_t* row, bool crossViews);
    // Maps the view of row id `rowId` for the calling thread and gives the
    // row's address; the row header must lie inside the file.
    uint8_t* RowAddress(uint64_t rowId);
    // The row id of an address in the calling thread's view.
    uint64_t RowId(const uint8_t* row);
    // The calling thread's record.
    DBLiteView& CurrentView();
    // The record of thread `threadId`; none when it is not registered.
    DBLiteView* FindView(uint32_t threadId);

    void DumpViews(QString& text) const;

    const QString& Path() const { return path_; }
    bool IsOpen() const { return file_.isOpen(); }
    int64_t MappingSize() const { return mappingSize_; }
    uint32_t ViewSize() const { return viewSize_; }
    uint32_t LastViewSize() const { return lastViewSize_; }
    int64_t ViewCount() const { return viewCount_; }
    uint32_t ViewLength(int64_t viewIndex) const;
    // Offset of a view's first row position inside the view.
    uint32_t FirstRowPosition(int64_t viewIndex) const { return viewIndex == 0 ? headerAreaSize_ : 0; }
    uint32_t MapViewCount() const { return mapViewCount_.load(std::memory_order_relaxed); }
    uint8_t* HeaderArea() const { return headerArea_; }
    uint8_t* TableHeaderRecord() const { return tableHeader_; }
    size_t RegisteredThreads() const;

private:
    void UnmapFile();
    // The calling thread's record through the registry itself, under its
    // mutex; null when the thread is not registered.
    DBLiteView* LookUpView(uint32_t threadId) const;

    uint32_t viewSize_ = 0;
    uint32_t lastViewSize_ = 0;
    int64_t viewCount_ = 0;
    std::atomic<uint32_t> mapViewCount_{0};
    QString path_;
    platform::MappedFile file_;
    int64_t mappingSize_ = 0;
    uint8_t* headerArea_ = nullptr;
    // The whole file, [0, mappingSize_), while it is open.
    uint8_t* fileArea_ = nullptr;
    uint32_t headerAreaSize_;
    // The registry's shape (insertions, removals, walks) is guarded by
    // viewsMutex_; each record is written only by its own thread, or by any
    // thread holding the table's exclusive lock.
    mutable std::mutex viewsMutex_;
    std::map<uint32_t, DBLiteView> views_;
    // Moves at every insertion and removal, so that the threads' caches of
    // their records are checked with one load.
    std::atomic<uint64_t> viewsGeneration_{1};
    // Names this map in the threads' caches: unique for the process's life,
    // so that a map made at a freed map's address is never taken for it.
    const uint64_t mapId_;
    uint8_t* tableHeader_ = nullptr;
};
