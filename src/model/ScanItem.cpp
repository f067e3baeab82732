#include "model/ScanItem.h"

#include "db/DBLiteStats.h"
#include "filekinds/IdCardsMap.h"
#include "foundation/FixedBlockHeap.h"
#include "foundation/LibGenPaths.h"
#include "foundation/LibclassDates.h"
#include "foundation/Stringsbank.h"
#include "foundation/SystemTime.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemFilters.h"
#include "model/ScanItemKey.h"
#include "model/ScanItemLog.h"
#include "model/ScanItemPaths.h"
#include "settings/SettingsContentReuse.h"

#include <algorithm>

namespace {

const QString* sharedText(const QString& text)
{
    TStringsBank* bank = gStringsBank;
    if (bank == nullptr)
        throw SCANITEM_EXCEPTION(QStringLiteral("Strings bank missing!"), text);
    return bank->GetShared(text);
}

// The card of a key; the kind NONE before the cards exist.
const IdCard* cardOf(QStringView key)
{
    static const IdCard none{.FT = FT_NONE};
    const TExtIdCards* cards = gExtIdCards.load(std::memory_order_acquire);
    return cards != nullptr ? cards->GetIdCard(key) : &none;
}

// From the last dot on, the dot included; empty without a dot.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

// The local day of a file time, packed; 0 when it cannot be told. Only the
// day is kept: formatting the date's text on the way cost a text per file.
// `offsets` may be null.
PackedDate localDayOf(FILETIME time, platform::LocalOffsetCache* offsets)
{
    FILETIME local = 0;
    SYSTEMTIME st;
    const bool known =
        offsets != nullptr ? FileTimeToLocalFileTime(time, local, *offsets) : FileTimeToLocalFileTime(time, local);
    if (!known || !FileTimeToSystemTime(local, st))
        return 0;
    return PackDate(st.wYear, st.wMonth, st.wDay);
}

uint64_t fileSizeOf(const WIN32_FIND_DATAW& data)
{
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct TAtCreationFlags {
    bool Info = false;
    bool Metadata = false;
};

// Whether files of the card's kind have their information or metadata read
// when they are found: to be tested on a criterion or a filter.
TAtCreationFlags atCreationFlags(const TScanCriteria& criteria, uint8_t kind)
{
    switch (kind) {
    case FT_IMAGE:
        return {criteria.bImageInfoCritAtInit || criteria.bImageInfoFiltAtInit,
                criteria.bImageMetadataCritAtInit || criteria.bImageMetadataFiltAtInit};
    case FT_VIDEO:
        return {criteria.bVideoInfoCritAtInit || criteria.bVideoInfoFiltAtInit,
                criteria.bVideoMetadataCritAtInit || criteria.bVideoMetadataFiltAtInit};
    case FT_AUDIO:
        return {criteria.bAudioInfoCritAtInit || criteria.bAudioInfoFiltAtInit,
                criteria.bAudioMetadataCritAtInit || criteria.bAudioMetadataFiltAtInit};
    default:
        return {};
    }
}

} // namespace

// Every byte here is paid once per file found, and a large scan holds its
// items to its end.
static_assert(sizeof(TScanItem) == 224);

// A block of exactly the item's size, where the general allocator adds 8 bytes
// and rounds to 16.
void* TScanItem::operator new(std::size_t size)
{
    return AllocateBlockOf<TScanItem>(size);
}

void TScanItem::operator delete(void* item, std::size_t size) noexcept
{
    FreeBlockOf<TScanItem>(item, size);
}

TScanItem::TScanItem(TScanItemDevice& device, TFoundFile& found, bool nameByReference)
    : Device(&device)
{
    if (nameByReference) {
        const WIN32_FIND_DATAW data = ExpandCompactFindData(*found.CompactFindData);
        Init(found, data);
    } else {
        Init(found, *found.FindData);
    }
}

TScanItem::TScanItem(TScanItemDevice& device, const QString& folder, const TCompactFindData& entry,
                     std::unique_ptr<TWpdItemRef> wpdRef)
    : Device(&device)
{
    const WIN32_FIND_DATAW data = ExpandCompactFindData(entry);
    TFoundFile found;
    found.Folder = folder;
    found.WpdRef = std::move(wpdRef);
    found.ChangeTime = entry.ChangeTime;
    found.Inode = entry.Inode;
    Init(found, data);
}

TScanItem::~TScanItem()
{
    Free();
}

const TScanCriteria& TScanItem::Criteria() const
{
    return Device->Criteria();
}

int8_t TScanItem::PoolKind() const
{
    return Device->PoolKind();
}

TScanItemExtras& TScanItem::Extras()
{
    TScanItemExtras* extras = ExtrasIfAny();
    if (extras != nullptr)
        return *extras;
    auto made = std::make_unique<TScanItemExtras>();
    if (!ExtraParts.Block.compare_exchange_strong(extras, made.get(), std::memory_order_acq_rel,
                                                 std::memory_order_acquire))
        return *extras;
    return *made.release();
}

void TScanItem::SetIdentity(const TFileIdentity& identity)
{
    IdentityDevice = identity.Device;
    IdentityInode = identity.Inode;
    IdentityLinks = uint8_t(std::min<uint32_t>(identity.Links, UINT8_MAX));
}

void TScanItem::Init(TFoundFile& found, const WIN32_FIND_DATAW& data)
{
    RowId = 0;
    if (found.WpdRef)
        Extras().WpdRef = std::move(found.WpdRef);
    if (found.ArchivePathLength != 0) {
        Extras().ArchiveRef = std::make_unique<TArchiveItemRef>(
            TArchiveItemRef{.PathLength = found.ArchivePathLength, .Kind = found.ArchiveKind});
    }
    Card = found.bFolderItem ? cardOf(u"-1") : cardOf(extensionOf(data.cFileName).toLower());
    bFromSearchList = found.bFromSearchList;
    InitFromFoundFile(found, data);
    FindDbRow(true);
    ReadAtCreation(found);
}

void TScanItem::InitFromFoundFile(const TFoundFile& found, const WIN32_FIND_DATAW& data)
{
    if (Criteria().bCompareTexts)
        Extras().CompareTexts = std::make_unique<TItemCompareTexts>();
    Folder = sharedText(found.Folder);
    SetName(data.cFileName);
    if (TItemCompareTexts* texts = CompareTexts())
        (*texts)[kCompareFolderLower] = Folder->toLower();

    Attributes = data.dwFileAttributes;
    Size = fileSizeOf(data);
    if (Attributes & kAttributeReparsePoint)
        Extras().Link = std::make_unique<TItemLink>(TItemLink{found.Size, found.LinkTarget, found.LinkTargetLastWrite});
    SetIdentity(found.Identity);

    LastWrite = data.ftLastWriteTime;
    switch (Device->ItemDateType()) {
    case 0:
        FileDate = data.ftCreationTime;
        break;
    case 1:
        FileDate = data.ftLastAccessTime;
        break;
    default:
        FileDate = data.ftLastWriteTime;
        break;
    }
    PackedDate = localDayOf(FileDate, found.LocalOffsets);

    const TPathKey key = TextKey128(found.Path != nullptr ? *found.Path : GetItemPathFileName(*this));
    RowImage.SetPathKey(key.data());
    RowImage.Set(kTfChangeTime, found.ChangeTime);
    RowImage.Set(kTfInode, found.Inode);
}

void TScanItem::ReadAtCreation(const TFoundFile& found)
{
    const TScanCriteria& criteria = Criteria();
    const uint8_t kind = IdCardKind(*Card);
    if (!criteria.bAnyAtInit || kind < FT_IMAGE || kind > FT_AUDIO)
        return;
    const TAtCreationFlags atCreation = atCreationFlags(criteria, kind);
    if (atCreation.Info) {
        EnsureRow();
        LoadInfo(found.AVcodec, found.AudioInfo, nullptr);
        if (!TestInfoFilters(*this))
            SetProcessError();
    }
    if (atCreation.Metadata) {
        EnsureRow();
        LoadMetadata(3);
        if (!TestMetadataFilters(*this))
            SetProcessError();
    }
}

void TScanItem::EnsureRow()
{
    if (RowId == 0 && !GetDbRow(false, false))
        FindDbRow(true);
}

void TScanItem::SetName(const QString& name)
{
    Name = sharedText(name);
    if (CompareTexts() == nullptr)
        return;
    TItemCompareTexts& texts = *CompareTexts();
    texts[kCompareNameLower] = Name->toLower();
    const qsizetype dot = Name->lastIndexOf(u'.');
    texts[kCompareBaseName] = dot < 0 ? *Name : Name->left(dot);
    texts[kCompareExtension] = dot < 0 ? QString() : Name->mid(dot);
}

QString TScanItem::GetSafeFileName() const
{
    QString name = *Name;
    ReplaceForbiddenChars(name, u'%', true);
    return name;
}

QString TScanItem::GetLogText(int mode) const
{
    const QString path = GetItemPathFileName(*this);
    switch (mode) {
    case 0:
        return path;
    case 1:
        return path + QStringLiteral("\tSize=") + QString::number(Size);
    default:
        return QStringLiteral("[Filename=\"") + path + QStringLiteral("\"\tHash=0x") + KeyToHex(RowImage.PathKey()) +
               QStringLiteral("\tSize=") + QString::number(Size) + u']';
    }
}

uint64_t TScanItem::ContentSize() const
{
    const TItemLink* link = Link();
    return link != nullptr ? link->TargetSize : Size;
}

uint64_t TScanItem::ContentLastWrite() const
{
    const TItemLink* link = Link();
    return link != nullptr ? link->TargetLastWrite : LastWrite;
}

TGroupItemState& TScanItem::CreateGroupState(bool checkBig)
{
    GroupState = std::make_unique<TGroupItemState>();
    if (Card->eCodecThumb == eCodecNoThumb)
        GroupState->ThumbStatus = kThumbFailed;
    if (checkBig && Card->Crc3 != 0) {
        GroupState->bBigFile = FileCountsAsBig(int64_t(ContentSize()));
    }
    return *GroupState;
}

void TScanItem::Free()
{
    FreeSubHash();
    GroupState.reset();
    delete ExtraParts.Block.exchange(nullptr, std::memory_order_acq_rel);
}
