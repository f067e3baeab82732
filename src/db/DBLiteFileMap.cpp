#include "db/DBLiteFileMap.h"

#include "db/DBLiteLog.h"
#include "platform/ThreadPriority.h"
#include "platform/WinErrors.h"

#include <QStringList>

#include <array>
#include <stdexcept>
#include <utility>

namespace {

uint32_t callingThread()
{
    return uint32_t(platform::currentThreadId());
}

QString hex(uint64_t value)
{
    return QString::number(value, 16).toUpper();
}

uint64_t nextMapId()
{
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// A thread's records in the maps it reads, found again without the registry.
// A thread reads a handful of tables at once (the cache's five); more only
// costs a look-up under the registry's mutex.
struct CachedView {
    uint64_t MapId = 0; // 0 names no map
    uint64_t Generation = 0;
    DBLiteView* View = nullptr;
};

struct ThreadViewCache {
    std::array<CachedView, 8> Entries;
    unsigned Next = 0;

    DBLiteView* Find(uint64_t mapId, uint64_t generation) const
    {
        for (const CachedView& entry : Entries)
            if (entry.MapId == mapId && entry.Generation == generation)
                return entry.View;
        return nullptr;
    }

    void Keep(uint64_t mapId, uint64_t generation, DBLiteView* view)
    {
        for (CachedView& entry : Entries)
            if (entry.MapId == mapId) {
                entry = {mapId, generation, view};
                return;
            }
        Entries[Next] = {mapId, generation, view};
        Next = (Next + 1) % Entries.size();
    }
};

thread_local ThreadViewCache threadViews;

} // namespace

DBLiteFileMap::DBLiteFileMap(const QString& path, uint32_t headerAreaSize)
    : path_(path), headerAreaSize_(headerAreaSize), mapId_(nextMapId())
{
}

DBLiteFileMap::~DBLiteFileMap()
{
    try {
        ReleaseAllViews();
        CloseTableMap(-1);
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    }
}

void DBLiteFileMap::CreateTableMap(int64_t size)
{
    if (const uint32_t code = file_.create(path_))
        throw DBLITE_EXCEPTION(QStringLiteral("Error creating table (CreateFile)"), QString(), code);
    const uint32_t reserved = size < int64_t(headerAreaSize_) ? uint32_t(platform::kErrorInvalidParameter)
                                                              : file_.reserve(size);
    if (reserved != 0) {
        file_.close();
        throw DBLITE_EXCEPTION(QStringLiteral("Error creating table (CreateFileMapping)"), QString(), reserved);
    }
    mappingSize_ = size;
    if (const uint32_t code = file_.map(0, headerAreaSize_, headerArea_)) {
        file_.close();
        mappingSize_ = 0;
        throw DBLITE_EXCEPTION(QStringLiteral("Error creating table (MapViewOfFile)"), QString(), code);
    }
    tableHeader_ = headerArea_ + dblite::kFileHeaderSize;
}

void DBLiteFileMap::OpenTableMap(int64_t size)
{
    if (const uint32_t code = file_.open(path_))
        throw DBLITE_EXCEPTION(QStringLiteral("DBlite error: Cannot open DB file."), path_, code);
    int64_t length = 0;
    if (const uint32_t code = file_.size(length)) {
        file_.close();
        throw DBLITE_EXCEPTION(QStringLiteral("DBlite error: Cannot open DB file."), path_, code);
    }
    mappingSize_ = length;
    if (size != 0) {
        if (size < length)
            DBLITE_LOG(QStringLiteral("DBlite warning: Table mapped with smaller size than real file size!!"),
                       LOG_WARNING, path_, -1);
        mappingSize_ = size;
    }
    // A torn file that cannot even hold the headers is refused before anything
    // reads or writes them (mapped bytes past a file's end are not stored).
    if (mappingSize_ < int64_t(headerAreaSize_)) {
        file_.close();
        mappingSize_ = 0;
        throw DBLITE_EXCEPTION(QStringLiteral("DBlite error: Table file too short."), path_, -1);
    }
    // Every block the mapping may write is allocated now, holes of a copied
    // file included: a full disk fails here instead of at a page fault.
    if (const uint32_t code = file_.reserve(mappingSize_)) {
        file_.close();
        mappingSize_ = 0;
        throw DBLITE_EXCEPTION(QStringLiteral("Error Opening table (CreateFileMapping)"),
                               QStringLiteral("File=") + path_, code);
    }
    if (file_.onNetworkFileSystem())
        DBLITE_LOG(QStringLiteral("DBlite warning: Table file on a network file system: another computer may "
                                  "use it at the same time."),
                   LOG_WARNING, path_, -1);
    RegisterView();
    MapAll();
}

void DBLiteFileMap::MapAll()
{
    if (file_.map(0, headerAreaSize_, headerArea_) != 0)
        throw DBLITE_EXCEPTION(QStringLiteral("Map Error"), QString(), -1);
    tableHeader_ = headerArea_ + dblite::kFileHeaderSize;
    if (file_.map(0, size_t(mappingSize_), fileArea_) != 0) {
        UnmapFile();
        throw DBLITE_EXCEPTION(QStringLiteral("Map Error"), QString(), -1);
    }
    viewSize_ = dblite::kViewSize;
    viewCount_ = mappingSize_ / viewSize_;
    const auto remainder = uint32_t(mappingSize_ % viewSize_);
    if (remainder != 0) {
        ++viewCount_;
        lastViewSize_ = remainder;
    } else {
        lastViewSize_ = viewSize_;
    }
}

void DBLiteFileMap::ReleaseMappedPages()
{
    // Only advice: a refusal leaves the pages where they were.
    if (fileArea_ != nullptr)
        platform::MappedFile::releasePages(fileArea_, size_t(mappingSize_));
}

void DBLiteFileMap::FlushTableMap()
{
    // The mapped pages are the file's own cached pages: the file's flush
    // writes them. Flushing each mapping first cost a disk commit apiece.
    if (const uint32_t code = file_.flush())
        DBLITE_LOG(QStringLiteral("DBlite error: Table file not written to disk."), LOG_ERROR, path_, code);
}

void DBLiteFileMap::CloseTableMap(int64_t length)
{
    UnmapAllViews(false);
    viewCount_ = 0; // nothing can be mapped any more
    if (!file_.isOpen())
        return;
    // One flush, once the end is set, writes the rows and the length.
    const uint32_t truncated = length != -1 ? file_.truncate(length) : 0;
    FlushTableMap();
    if (truncated != 0)
        throw DBLITE_EXCEPTION(QStringLiteral("SetEndOfFile error"), QString(), truncated);
    if (const uint32_t code = file_.close())
        throw DBLITE_EXCEPTION(QStringLiteral("CloseHandle error"), QStringLiteral("hFile"), code);
    mappingSize_ = 0;
}

void DBLiteFileMap::GrowTableMap(int64_t size)
{
    if (const uint32_t code = file_.reserve(size))
        throw DBLITE_EXCEPTION(QStringLiteral("Error Opening table (CreateFileMapping)"),
                               QStringLiteral("File=") + path_, code);
    // The descriptor, and with it the lock, stays: no other process can slip
    // in between, as it could through a close and a reopen.
    UnmapAllViews(false);
    mappingSize_ = size;
    RegisterView();
    MapAll();
}

DBLiteView& DBLiteFileMap::RegisterView(uint32_t threadId)
{
    const std::lock_guard lock(viewsMutex_);
    const auto [record, inserted] = views_.try_emplace(threadId == 0 ? callingThread() : threadId);
    if (inserted)
        viewsGeneration_.fetch_add(1, std::memory_order_release);
    return record->second;
}

int32_t DBLiteFileMap::UnregisterView(uint32_t threadId)
{
    try {
        const std::lock_guard lock(viewsMutex_);
        const auto found = views_.find(threadId == 0 ? callingThread() : threadId);
        if (found == views_.end())
            return 1;
        views_.erase(found);
        viewsGeneration_.fetch_add(1, std::memory_order_release);
        return 0;
    } catch (...) {
        return 1;
    }
}

DBLiteView* DBLiteFileMap::LookUpView(uint32_t threadId) const
{
    const std::lock_guard lock(viewsMutex_);
    const auto found = views_.find(threadId);
    return found == views_.end() ? nullptr : const_cast<DBLiteView*>(&found->second);
}

DBLiteView& DBLiteFileMap::CurrentView()
{
    // The generation is read before the registry: a change in between leaves
    // a cache entry that the next call finds stale, never a stale record.
    const uint64_t generation = viewsGeneration_.load(std::memory_order_acquire);
    if (DBLiteView* cached = threadViews.Find(mapId_, generation))
        return *cached;
    DBLiteView* const view = LookUpView(callingThread());
    if (!view)
        throw std::out_of_range("invalid map<K, T> key");
    threadViews.Keep(mapId_, generation, view);
    return *view;
}

DBLiteView* DBLiteFileMap::FindView(uint32_t threadId)
{
    return LookUpView(threadId);
}

size_t DBLiteFileMap::RegisteredThreads() const
{
    const std::lock_guard lock(viewsMutex_);
    return views_.size();
}

uint32_t DBLiteFileMap::ViewLength(int64_t viewIndex) const
{
    if (viewIndex < 0 || viewIndex >= viewCount_)
        return 0;
    return viewIndex == viewCount_ - 1 ? lastViewSize_ : viewSize_;
}

DBLiteView& DBLiteFileMap::MapView(int64_t viewIndex, DBLiteView* view)
{
    DBLiteView& record = view ? *view : CurrentView();
    if (record.ViewAddress) {
        if (record.ViewIndex == viewIndex)
            return record;
        record.ViewAddress = nullptr;
    }
    // A view past the file's end would fault at its first touch.
    if (viewIndex < 0 || viewIndex >= viewCount_ || fileArea_ == nullptr)
        throw DBLITE_EXCEPTION(QStringLiteral("Error mapping allocation"), QString(), -1);
    const uint32_t length = ViewLength(viewIndex);
    mapViewCount_.fetch_add(1, std::memory_order_relaxed);
    const uint64_t begin = uint64_t(viewIndex) * viewSize_;
    uint8_t* const address = fileArea_ + begin;
    record.ViewIndex = viewIndex;
    record.ViewBegin = begin;
    record.ViewLength = length;
    record.ViewAddress = address;

    // A view past the last row starts with an empty free row, provided the
    // view can hold its header.
    if (tableHeader_) {
        const uint64_t lastRow = dblite::TableHeader(tableHeader_).LastRowId();
        const uint32_t first = FirstRowPosition(viewIndex);
        if ((lastRow == 0 || lastRow < begin) && first + dblite::kRowHeaderSize <= length)
            dblite::RowHeader(address + first).MakeEmptyFree();
    }
    return record;
}

void DBLiteFileMap::UnmapFile()
{
    uint8_t* const header = std::exchange(headerArea_, nullptr);
    uint8_t* const file = std::exchange(fileArea_, nullptr);
    tableHeader_ = nullptr;
    uint32_t code = header != nullptr ? platform::MappedFile::unmap(header, headerAreaSize_) : 0;
    if (file != nullptr)
        if (const uint32_t fileCode = platform::MappedFile::unmap(file, size_t(mappingSize_)); code == 0)
            code = fileCode;
    if (code != 0)
        throw DBLITE_EXCEPTION(QStringLiteral("UnmapViewOfFile error"), QString(), code);
}

void DBLiteFileMap::UnmapAllViews(bool keepHeader)
{
    {
        const std::lock_guard lock(viewsMutex_);
        for (auto& [thread, view] : views_)
            view.ViewAddress = nullptr;
    }
    if (!keepHeader)
        UnmapFile();
}

void DBLiteFileMap::ReleaseAllViews()
{
    UnmapAllViews(true);
    const std::lock_guard lock(viewsMutex_);
    views_.clear();
    viewsGeneration_.fetch_add(1, std::memory_order_release);
}

uint8_t* DBLiteFileMap::NextRow(uint8_t* row, bool crossViews)
{
    DBLiteView& record = CurrentView();
    const dblite::RowHeader header(row);
    const uint32_t next = header.NextRowOff();
    if (next != 0) {
        // A damaged chain must not lead a walk out of the mapping.
        if (uint64_t(row - record.ViewAddress) + next + dblite::kRowHeaderSize > record.ViewLength)
            throw DBLITE_EXCEPTION(QStringLiteral("DBlite error: Row chain leaves its view."), path_, -1);
        return row + next;
    }
    const uint64_t rowId = RowId(row);
    if (!tableHeader_ || rowId == dblite::TableHeader(tableHeader_).LastRowId() || !crossViews ||
        record.ViewIndex >= viewCount_ - 1)
        return nullptr;
    return MapView(record.ViewIndex + 1, &record).ViewAddress;
}

uint8_t* DBLiteFileMap::RowAddress(uint64_t rowId)
{
    const DBLiteView& record = MapView(int64_t(rowId / viewSize_));
    const uint64_t offset = rowId - record.ViewBegin;
    if (offset + dblite::kRowHeaderSize > record.ViewLength)
        throw DBLITE_EXCEPTION(QStringLiteral("Error mapping allocation"), QString(), -1);
    return record.ViewAddress + offset;
}

uint64_t DBLiteFileMap::RowId(const uint8_t* row)
{
    const DBLiteView& record = CurrentView();
    return record.ViewBegin + uint64_t(row - record.ViewAddress);
}

void DBLiteFileMap::DumpViews(QString& text) const
{
    QStringList lines;
    lines << QStringLiteral("MapViewSize=\t\t%1  LastMapViewSize=%2  # Views=%3")
                 .arg(viewSize_)
                 .arg(lastViewSize_)
                 .arg(viewCount_);
    lines << QStringLiteral("# MapViewOfFile=\t%1").arg(MapViewCount());
    lines << QStringLiteral("pMapH=\t\t\t0x") + hex(reinterpret_cast<uintptr_t>(headerArea_));
    const std::lock_guard lock(viewsMutex_);
    lines << QStringLiteral("# Threads registered=\t%1").arg(views_.size());
    for (const auto& [thread, view] : views_) {
        const auto address = reinterpret_cast<uintptr_t>(view.ViewAddress);
        lines << QStringLiteral("# ThreadID \t\t0x:") + hex(thread) + QStringLiteral(" ViewID=") +
                     QString::number(view.ViewIndex) + QStringLiteral(" BeginView=") +
                     QString::number(view.ViewBegin) + QStringLiteral("(") +
                     QString::number(view.ViewBegin / 65536) + QStringLiteral(") SizeView=") +
                     QString::number(view.ViewLength) + QStringLiteral(" EndView=") +
                     QString::number(view.ViewBegin + view.ViewLength) + QStringLiteral(" pMap=0x") + hex(address) +
                     QStringLiteral(" -> 0x") + hex(address + view.ViewLength - 1);
    }
    text = lines.join(QStringLiteral("\r\n"));
}
