/*
 * Builds the path texts of scan items: full path, archive path, entry path, display path and key
 * text, plus a fixed path order. A TItemPathCopy publishes a copied path for one item in
 * thread-local state, and GetItemPathFileName answers that copy for that item on that thread. Each
 * copy saves the values it replaces and puts them back, so copies nest.
 */
#include "model/ScanItemPaths.h"

#include "db/DBLiteStats.h"
#include "foundation/LibGenPathTexts.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"

namespace {

// Thread-local, so a copy set on one thread is never seen by another.
thread_local const TScanItem* tCopiedItem = nullptr;
thread_local const QString* tCopiedPath = nullptr;

} // namespace

// The outer values are saved even for an empty path, so the destructor's restore is a no-op in
// that case.
TItemPathCopy::TItemPathCopy(const TScanItem& item, const QString& path)
    : m_outerItem(tCopiedItem)
    , m_outerPath(tCopiedPath)
{
    if (path.isEmpty())
        return;
    tCopiedItem = &item;
    tCopiedPath = &path;
}

TItemPathCopy::~TItemPathCopy()
{
    tCopiedItem = m_outerItem;
    tCopiedPath = m_outerPath;
}

int32_t CompareItemPaths(const TScanItem& a, const TScanItem& b)
{
    // A null folder or name compares as an empty view.
    const auto text = [](const QString* value) { return value != nullptr ? QStringView(*value) : QStringView(); };
    int c = text(a.Folder).compare(text(b.Folder), Qt::CaseSensitive);
    if (c == 0)
        c = text(a.Name).compare(text(b.Name), Qt::CaseSensitive);
    // Reduces Qt's compare result to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString GetItemPathFileName(const TScanItem& item)
{
    // Matches by address, so only this very record is redirected, not an equal one.
    if (&item == tCopiedItem)
        return *tCopiedPath;
    return JoinWithSlash(*item.Folder, *item.Name);
}

QString GetArchivePath(const TScanItem& item)
{
    if (!item.ArchiveRef())
        return QString();
    return item.Folder->left(item.ArchiveRef()->PathLength);
}

QString GetArchiveEntryPath(const TScanItem& item)
{
    if (!item.ArchiveRef())
        return QString();
    // Past the archive's path and the one separator that follows it.
    const QString inner = item.Folder->mid(qsizetype(item.ArchiveRef()->PathLength) + 1);
    // For example, folder "a.zip/x", PathLength 5 and name "f" give inner "x" and the result
    // "x/f"; folder "a.zip" gives just "f".
    return inner.isEmpty() ? *item.Name : inner + u'/' + *item.Name;
}

QString GetDisplayPath(const TScanItem& item)
{
    const QString path = GetItemPathFileName(item);
    if (!item.WpdRef())
        return path;
    return item.Device->WpdShellPath(item.WpdRef()->DeviceName, path);
}

QString GetKeyText(const TScanItem& item)
{
    return KeyToHex(item.RowImage.PathKey());
}
