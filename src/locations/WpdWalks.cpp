#include "locations/WpdWalks.h"

#include "engine/Scan2DuplicateFolders.h"
#include "foundation/LibGenPathTexts.h"
#include "locations/Wpd.h"
#include "locations/WpdLog.h"
#include "locations/WpdObject.h"
#include "platform/FileFacts.h"

#include <QStringList>

#include <algorithm>
#include <set>
#include <utility>

namespace {

constexpr uint32_t kBatch = 10;
// Find records keep their name terminated within 260 units.
constexpr qsizetype kMaxFindName = 259;
const QString kRootId = QStringLiteral("DEVICE");
const QString kWpdFailed = QStringLiteral("WPD failed!");

// The children of one object, fetched ten at a time; failures are logged
// under the walk's function name.
class TChildBatches {
public:
    TChildBatches(TWpdDevice& device, const QString& parentId, const char* function)
        : m_function(function)
    {
        platform::PortableDeviceConnection* content = device.Content();
        m_last = content != nullptr ? content->EnumObjects(parentId, m_children) : platform::kHrPointer;
        if (m_last < 0 || !m_children) {
            WPD_LOG(m_function, kWpdFailed, LOG_ERROR, QString(), m_last);
            m_children.reset();
            m_failed = true;
        }
    }

    bool Listed() const { return m_children != nullptr; }
    // A listing or a fetch failed.
    bool Failed() const { return m_failed; }
    // The next batch (maybe empty); false once the children are all out.
    bool Next(QStringList& ids)
    {
        if (!m_children || m_last != platform::kHrOk)
            return false;
        m_last = m_children->Next(kBatch, ids);
        if (m_last < 0) {
            WPD_LOG(m_function, kWpdFailed, LOG_ERROR, QString(), m_last);
            m_failed = true;
            return false;
        }
        return true;
    }

private:
    const char* const m_function;
    std::unique_ptr<platform::PortableChildList> m_children;
    int32_t m_last = platform::kHrOk;
    bool m_failed = false;
};

TFileEntry findRecordOf(const TWpdObject& object)
{
    TFileEntry entry;
    WIN32_FIND_DATAW& data = entry.Data;
    data.dwFileAttributes = platform::kAttrNormal | (object.bHidden ? platform::kAttrHidden : 0u);
    data.ftCreationTime = data.ftLastAccessTime = data.ftLastWriteTime = object.ftDateModified;
    const uint64_t size = uint64_t(object.iObjectSize);
    data.nFileSizeHigh = uint32_t(size >> 32);
    data.nFileSizeLow = uint32_t(size);
    data.cFileName = CutAtCodePoint(object.GetDisplayName(), kMaxFindName);
    entry.Identity = TFileIdentity{object.Identity.Device, object.Identity.Inode, object.Identity.Links};
    return entry;
}

platform::FileFacts folderFileFacts(const TWpdObject& object)
{
    platform::FileFacts facts;
    facts.isRegular = true;
    facts.size = object.iObjectSize;
    facts.creationTime = facts.lastAccessTime = facts.lastWriteTime = object.ftDateModified;
    return facts;
}

// One scan walk: the device, its identification thread and, in fast mode,
// the duplicate-folders tree the walk builds.
class TScanWalk {
public:
    TScanWalk(TWpdDevice& device, TDevicePathsTh& thread)
        : m_device(device)
        , m_thread(thread)
        , m_finder(thread.FoldersFinder)
    {
    }

    // The walk's start object is entered once, whatever reaches it again.
    void EnterStart(const QString& startId)
    {
        TWpdObject start(m_device, startId, QString());
        if (start.Open(nullptr) >= 0)
            FirstEntry(start);
    }

    // One folder and, with sub-folders, everything below it. False when
    // the folder could not be listed; `node` is its tree node (null without
    // a tree).
    bool Walk(const QString& parentId, const TPathToScan& record, int16_t depth, TFolderNode*& node)
    {
        TChildBatches batches(m_device, parentId, "RecursiveEnumerate");
        if (!batches.Listed())
            return false;
        m_thread.CountFolder();
        if (m_finder != nullptr)
            node = m_finder->AddFolder(record.Path, platform::FileFacts(), depth, true);
        QStringList ids;
        while (!m_thread.Terminated() && batches.Next(ids)) {
            for (const QString& id : ids) {
                Examine(id, record, depth, node);
                if (m_thread.Terminated())
                    break;
            }
            if (!m_thread.Terminated())
                m_thread.PausePoint();
        }
        if (batches.Failed())
            MarkIncomplete(node);
        return true;
    }

private:
    void Examine(const QString& id, const TPathToScan& record, int16_t depth, TFolderNode* node)
    {
        TWpdObject object(m_device, id, record.Path);
        const int32_t opened = object.Open(nullptr);
        if (opened < 0 || object.iNamesRead == 0) {
            if (opened == platform::kHrBusy)
                m_thread.NoteBusyDeviceObject(object.Id4Logs());
            // Content the tree cannot see makes its folder unlike any other.
            MarkIncomplete(node);
            return;
        }
        if (object.IsPath()) {
            if (!record.bWithSubFolders)
                return;
            const QString name = object.GetDisplayName();
            // A folder met again (a bind mount of an ancestor) would list
            // its files twice, or for ever.
            if (!FirstEntry(object)) {
                WPD_LOG("RecursiveEnumerate", QStringLiteral("Folder skipped: already walked!"), LOG_INFO,
                        record.Path + u'/' + name, -1);
                MarkIncomplete(node);
                return;
            }
            object.ReleaseEarly();
            m_thread.ShowProgress(record.Path, QString());
            const TPathToScan childRecord = SetPathToScan(record.Path + u'/' + name, record.bWithSubFolders);
            TFolderNode* child = nullptr;
            if (!Walk(id, childRecord, int16_t(depth + 1), child))
                MarkIncomplete(node);
            else if (m_finder != nullptr && node != nullptr)
                m_finder->CloseFolder(node, child);
            return;
        }
        if (object.eContentType == WPD_CONTENT_UNSPECIFIED || object.bSystem)
            return;
        const TFileEntry entry = findRecordOf(object);
        if (LogLevelOn(LOG_VERBOSE))
            m_device.usVisibleFilenames += record.Path + u'/' + entry.Data.cFileName + QStringLiteral("\r\n");
        object.ReleaseEarly();
        m_thread.ProcessWpdObject(object.usPath, entry, TWpdObjectInfo{m_device.DeviceName, id, object.usPath});
        if (m_finder != nullptr && node != nullptr)
            m_finder->AddFileToFolderNode(*node, entry.Data.cFileName, folderFileFacts(object),
                                          std::make_unique<TWpdItemRef>(
                                              TWpdItemRef{m_device.DeviceName, id, object.usPath}));
        m_thread.ShowProgress(object.usPath, entry.Data.cFileName);
    }

    void MarkIncomplete(TFolderNode* node)
    {
        if (m_finder != nullptr && node != nullptr)
            m_finder->MarkIncomplete(*node);
    }

    // False when the walk entered the folder before; a device that does not
    // tell which file an object is has no folder twice.
    bool FirstEntry(const TWpdObject& folder)
    {
        if (folder.Identity.Inode == 0)
            return true;
        return m_entered.emplace(folder.Identity.Device, folder.Identity.Inode).second;
    }

    TWpdDevice& m_device;
    TDevicePathsTh& m_thread;
    DuplicateFoldersFinder* const m_finder;
    std::set<std::pair<uint64_t, uint64_t>> m_entered;
};

// The child of `parentId` named `component`, the last one or not; kind-10
// objects never match, and a file matches only as the last component.
// "" when none does (or the listing failed).
QString findChild(TWpdDevice& device, const QString& parentId, const QString& component, bool last, bool& isFolder)
{
    TChildBatches batches(device, parentId, "DetermineWpdObject");
    QStringList ids;
    while (batches.Next(ids)) {
        for (const QString& id : ids) {
            TWpdObject object(device, id, QString());
            // A busy sibling is skipped alone: the target may follow it.
            if (object.Open(nullptr) < 0 || object.iNamesRead == 0 || object.GetDisplayName() != component)
                continue;
            if (object.IsPath() || (last && object.IsFile())) {
                isFolder = object.IsPath();
                return id;
            }
        }
    }
    return QString();
}

} // namespace

QString CutAtCodePoint(const QString& name, qsizetype units)
{
    if (name.size() <= units)
        return name;
    qsizetype cut = units;
    if (cut > 0 && name.at(cut - 1).isHighSurrogate() && name.at(cut).isLowSurrogate())
        --cut;
    return name.left(cut);
}

void EnumerateObjectContent(TWpdDevice& device, const QString& parentId, const QString& path, TWpdObjects* folders,
                            TWpdObjects* files)
{
    TChildBatches batches(device, parentId, "EnumerateObjectContent");
    QStringList ids;
    while (batches.Next(ids)) {
        for (const QString& id : ids) {
            auto object = std::make_unique<TWpdObject>(device, id, path);
            if (object->Open(nullptr) < 0 || object->iNamesRead == 0)
                continue;
            if (object->IsPath() && folders != nullptr)
                folders->push_back(std::move(object));
            else if (object->IsFile() && files != nullptr)
                files->push_back(std::move(object));
        }
    }
}

void EnumerateAllContent(TWpdDevice& device, TDevicePathsTh& thread, const QString& startId,
                         const TPathToScan& record)
{
    device.pCollector = &thread;
    TScanWalk walk(device, thread);
    walk.EnterStart(startId);
    TFolderNode* node = nullptr;
    walk.Walk(startId, record, 0, node);
    if (DuplicateFoldersFinder* finder = thread.FoldersFinder; finder != nullptr && node != nullptr) {
        // A stopped walk leaves its folders short of content.
        if (thread.Terminated())
            finder->MarkIncomplete(*node);
        else
            finder->CloseFolder(nullptr, node);
    }
    if (!device.usVisibleFilenames.isEmpty())
        WPD_LOG("EnumerateAllContent", QStringLiteral("Device visible filenames"), LOG_INFO,
                QStringLiteral("\r\n") + device.usVisibleFilenames, -1);
}

TWpdItemRef& DetermineWpdObject(TWpdItemRef& result, TWpdDevice& device, const QString& path)
{
    result = TWpdItemRef();
    const QString inner = PathAfterNthBackslash(path, 1);
    if (inner.isEmpty())
        return result;
    const QStringList components = inner.split(u'/');
    QString parent = kRootId;
    bool isFolder = false;
    for (qsizetype i = 0; i < components.size(); ++i) {
        parent = findChild(device, parent, components[i], i + 1 == components.size(), isFolder);
        if (parent.isEmpty())
            return result;
    }
    result.DeviceName = device.DeviceName;
    result.ObjectId = parent;
    result.ObjectPath = isFolder ? inner : inner.left(std::max<qsizetype>(inner.lastIndexOf(u'/'), 0));
    return result;
}

bool DetermineWpdFile(TWpdDevice& device, const QString& path, TFileEntry& entry, TWpdObjectInfo& object)
{
    TWpdItemRef ref;
    if (DetermineWpdObject(ref, device, path).ObjectId.isEmpty())
        return false;
    // The folder as the scan walk names it: the device path, not the inner one.
    const QString folder = path.left(path.lastIndexOf(u'/'));
    TWpdObject found(device, ref.ObjectId, folder);
    if (found.Open(nullptr) < 0 || !found.IsFile())
        return false;
    entry = findRecordOf(found);
    object = TWpdObjectInfo{device.DeviceName, ref.ObjectId, folder};
    return true;
}
