#include "model/ScanItemPaths.h"

#include "db/DBLiteStats.h"
#include "foundation/LibGenPathTexts.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"

QString GetItemPathFileName(const TScanItem& item)
{
    return JoinWithSlash(*item.Folder, *item.Name);
}

QString GetArchivePath(const TScanItem& item)
{
    if (!item.ArchiveRef)
        return QString();
    return item.Folder->left(item.ArchiveRef->PathLength);
}

QString GetArchiveEntryPath(const TScanItem& item)
{
    if (!item.ArchiveRef)
        return QString();
    // Past the archive's path and the one separator that follows it.
    const QString inner = item.Folder->mid(qsizetype(item.ArchiveRef->PathLength) + 1);
    return inner.isEmpty() ? *item.Name : inner + u'/' + *item.Name;
}

QString GetDisplayPath(const TScanItem& item)
{
    const QString path = GetItemPathFileName(item);
    if (!item.WpdRef)
        return path;
    return item.Device->WpdShellPath(item.WpdRef->DeviceName, path);
}

QString GetKeyText(const TScanItem& item)
{
    return KeyToHex(item.RowImage.PathKey());
}
