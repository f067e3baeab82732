#include "model/ScanItemCacheTestSupport.h"
#include "model/ScanItemMediaTestSupport.h"

#include "foundation/LibGenFileInfo.h"
#include "foundation/LibGenFileOps.h"
#include "model/ScanItemKey.h"
#include "model/ScanItemPaths.h"
#include "support/CalendarTimes.h"
#include "support/ScopedTimeZone.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <functional>

#include <xxhash.h>

using namespace scanitemtest;
using mediatest::Activate;

namespace {

// The key computed apart from the program: the path encoded to UTF-16LE by
// Qt's codec, hashed by the library, halves laid out low first.
TPathKey ReferenceKey(const QString& path)
{
    QStringEncoder utf16le(QStringEncoder::Utf16LE);
    const QByteArray bytes = utf16le(path);
    const XXH128_hash_t hash = XXH3_128bits(bytes.constData(), size_t(bytes.size()));
    TPathKey key{};
    for (int i = 0; i < 8; ++i) {
        key[size_t(i)] = uint8_t(hash.low64 >> (8 * i));
        key[size_t(8 + i)] = uint8_t(hash.high64 >> (8 * i));
    }
    return key;
}

TPathKey KeyOf(const TScanItem& item)
{
    TPathKey key{};
    std::copy_n(item.RowImage.PathKey(), 16, key.begin());
    return key;
}

TAVcodec* const kThreadDecoder = reinterpret_cast<TAVcodec*>(uintptr_t(0x1000));
TAudioInfoData* const kThreadAudioReader = reinterpret_cast<TAudioInfoData*>(uintptr_t(0x2000));

} // namespace

class ScanItemTest : public ScanItemFixture {};
class ScanItemAtCreationTest : public CacheItemFixture {};

TEST_F(ScanItemTest, ItemOfARealFileKeepsItsFactsNamesKeyAndLogTexts)
{
    const QString folder = home.path() + QStringLiteral("/Photos Été");
    const QString name = QStringLiteral("Photo One.JPG");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();

    WIN32_FILE_ATTRIBUTE_DATA attributes;
    ASSERT_EQ(GetFileInfo(folder + u'/' + name, &attributes), 1234);
    WIN32_FIND_DATAW findData;
    FindDataFromAttributeData(findData, attributes, name);
    device.Crit.bCompareTexts = true;
    TFoundFile found;
    found.Folder = folder;
    found.FindData = &findData;
    found.Size = 1234;

    const TScanItem item(device, found, false);

    // Names and folders are the pool's shared texts.
    EXPECT_EQ(item.Name, bank->GetShared(name));
    EXPECT_EQ(item.Folder, bank->GetShared(folder));
    EXPECT_EQ(item.Size, 1234u);
    EXPECT_EQ(item.LastWrite, attributes.ftLastWriteTime);
    EXPECT_EQ(item.FileDate, attributes.ftLastWriteTime);
    EXPECT_EQ(item.Attributes, attributes.dwFileAttributes);
    EXPECT_FALSE(item.Link());
    EXPECT_EQ(item.Card, Card(QStringLiteral(".jpg")));

    ASSERT_TRUE(item.CompareTexts());
    const TItemCompareTexts& texts = *item.CompareTexts();
    EXPECT_EQ(texts[kCompareNameLower], QStringLiteral("photo one.jpg"));
    EXPECT_EQ(texts[kCompareBaseName], QStringLiteral("Photo One"));
    EXPECT_EQ(texts[kCompareExtension], QStringLiteral(".JPG"));
    EXPECT_EQ(texts[kCompareFolderLower], folder.toLower());
    for (int i = kCompareDeviceName; i <= kCompareComment; ++i)
        EXPECT_TRUE(texts.Texts[size_t(i)].isEmpty()) << i;

    const QString path = folder + u'/' + name;
    EXPECT_EQ(KeyOf(item), ReferenceKey(path));
    const QString keyText = GetKeyText(item);
    EXPECT_EQ(item.GetLogText(0), path);
    EXPECT_EQ(item.GetLogText(1), path + QStringLiteral("\tSize=1234"));
    EXPECT_EQ(item.GetLogText(2), QStringLiteral("[Filename=\"") + path + QStringLiteral("\"\tHash=0x") + keyText +
                                      QStringLiteral("\tSize=1234]"));

    // Without a cache the item keeps no row.
    EXPECT_EQ(item.RowId, 0u);
}

// Case makes two files and two keys; the values were computed with
// `xxhsum -H2` over the paths' UTF-16LE bytes.
TEST_F(ScanItemTest, PathsDifferingOnlyInCaseGetDifferentKeys)
{
    const auto upper = Make(QStringLiteral("/photos"), QStringLiteral("A.jpg"), 1234);
    const auto lower = Make(QStringLiteral("/photos"), QStringLiteral("a.jpg"), 1234);
    EXPECT_EQ(GetKeyText(*upper), QStringLiteral("1721C99A02FE72102CD26932734E7EA9"));
    EXPECT_EQ(GetKeyText(*lower), QStringLiteral("FEDCFB3EDB73562A7B722ECD3A6B8B5E"));
    EXPECT_EQ(upper->GetLogText(2),
              QStringLiteral("[Filename=\"/photos/A.jpg\"\tHash=0x1721C99A02FE72102CD26932734E7EA9\tSize=1234]"));
}

TEST_F(ScanItemTest, NameTextsAndCardFollowTheLastDot)
{
    device.Crit.bCompareTexts = true;
    struct Case {
        QString name;
        QString lower;
        QString base;
        QString extension;
        QString cardKey;
    };
    const Case cases[] = {
        {QStringLiteral(".bashrc"), QStringLiteral(".bashrc"), QString(), QStringLiteral(".bashrc"),
         QStringLiteral("NONE")},
        {QStringLiteral("README"), QStringLiteral("readme"), QStringLiteral("README"), QString(),
         QStringLiteral("NONE")},
        {QStringLiteral("Été.Tar.MP3"), QStringLiteral("été.tar.mp3"), QStringLiteral("Été.Tar"),
         QStringLiteral(".MP3"), QStringLiteral(".mp3")},
    };
    for (const Case& c : cases) {
        const auto item = Make(QStringLiteral("/m"), c.name);
        const TItemCompareTexts& texts = *item->CompareTexts();
        EXPECT_EQ(texts[kCompareNameLower], c.lower) << c.name.toStdString();
        EXPECT_EQ(texts[kCompareBaseName], c.base) << c.name.toStdString();
        EXPECT_EQ(texts[kCompareExtension], c.extension) << c.name.toStdString();
        EXPECT_EQ(item->Card, &cards->Cards().at(c.cardKey)) << c.name.toStdString();
    }

    // A rename changes the name texts only.
    const auto item = Make(QStringLiteral("/Old"), QStringLiteral("a.jpg"));
    item->SetName(QStringLiteral("New.PNG"));
    EXPECT_EQ(item->Name, bank->GetShared(QStringLiteral("New.PNG")));
    EXPECT_EQ((*item->CompareTexts())[kCompareNameLower], QStringLiteral("new.png"));
    EXPECT_EQ((*item->CompareTexts())[kCompareExtension], QStringLiteral(".PNG"));
    EXPECT_EQ((*item->CompareTexts())[kCompareFolderLower], QStringLiteral("/old"));

    device.Crit.bCompareTexts = false;
    EXPECT_FALSE(Make(QStringLiteral("/m"), QStringLiteral("x.jpg"))->CompareTexts());
}

TEST_F(ScanItemTest, SafeFileNameReplacesEveryForbiddenCharacter)
{
    const auto item = Make(QStringLiteral("/m"), QStringLiteral("a\\b:c*d?e<f>g|h\"i.jpg"));
    EXPECT_EQ(item->GetSafeFileName(), QStringLiteral("a%b%c%d%e%f%g%h%i.jpg"));
}

TEST_F(ScanItemTest, FileDateFollowsTheDateTypeAndPacksInLocalTime)
{
    const zt::test::ScopedTimeZone zone(zt::test::kZoneCentralEurope);
    const FILETIME creation = zt::test::fileTime(2020, 1, 15, 12);
    const FILETIME access = zt::test::fileTime(2021, 6, 30, 22, 30); // 1 July, 00:30 in summer time
    const FILETIME write = zt::test::fileTime(2019, 12, 31, 23, 30); // 1 January 2020, local
    struct Case {
        uint32_t dateType;
        FILETIME expected;
        uint16_t packed;
    };
    const Case cases[] = {
        {0, creation, uint16_t(50 * 512 + 1 * 32 + 15)},
        {1, access, uint16_t(51 * 512 + 7 * 32 + 1)},
        {2, write, uint16_t(50 * 512 + 1 * 32 + 1)},
        {9, write, uint16_t(50 * 512 + 1 * 32 + 1)},
    };
    for (const Case& c : cases) {
        device.DateType = c.dateType;
        TFoundFile found = Found(QStringLiteral("/m"), QStringLiteral("x.jpg"));
        findData.ftCreationTime = creation;
        findData.ftLastAccessTime = access;
        findData.ftLastWriteTime = write;
        const TScanItem item(device, found, false);
        EXPECT_EQ(item.FileDate, c.expected) << c.dateType;
        EXPECT_EQ(item.PackedDate, c.packed) << c.dateType;
        EXPECT_EQ(item.LastWrite, write);
    }

    // Years the packed form cannot hold pack as "no date", never as another day.
    for (const FILETIME outside : {zt::test::fileTime(1969, 6, 1, 12), zt::test::fileTime(2098, 6, 1, 12)}) {
        TFoundFile found = Found(QStringLiteral("/m"), QStringLiteral("x.jpg"));
        findData.ftLastWriteTime = outside;
        EXPECT_EQ(TScanItem(device, found, false).PackedDate, 0);
    }
}

TEST_F(ScanItemTest, LinkKeepsItsTargetAndCountsBigByTheTarget)
{
    const uint64_t hundredMb = 100'000'000;
    auto linkTo = [&](const QString& name) {
        TFoundFile found = Found(QStringLiteral("/m"), name, 0);
        findData.dwFileAttributes = kAttributeReparsePoint;
        found.Size = hundredMb;
        found.LinkTarget = QStringLiteral("/data/big") + name;
        return std::make_unique<TScanItem>(device, found, false);
    };

    const auto link = linkTo(QStringLiteral("big.jpg"));
    ASSERT_TRUE(link->Link());
    EXPECT_EQ(link->Link()->TargetSize, hundredMb);
    EXPECT_EQ(link->Link()->TargetPath, QStringLiteral("/data/bigbig.jpg"));
    EXPECT_EQ(link->Size, 0u);

    struct Case {
        TScanItem* item;
        bool checkBig;
        bool big;
    };
    const auto bmpLink = linkTo(QStringLiteral("big.bmp")); // its card asks for no sampled hash
    const auto bigFile = Make(QStringLiteral("/m"), QStringLiteral("big.jpg"), hundredMb);
    const auto smallFile = Make(QStringLiteral("/m"), QStringLiteral("small.jpg"), 10);
    const Case cases[] = {
        {link.get(), true, true},     {link.get(), false, false}, {bmpLink.get(), true, false},
        {bigFile.get(), true, true}, {smallFile.get(), true, false},
    };
    for (const Case& c : cases) {
        const TGroupItemState& state = c.item->CreateGroupState(c.checkBig);
        EXPECT_EQ(state.bBigFile, c.big) << c.item->GetLogText(0).toStdString() << c.checkBig;
        EXPECT_EQ(c.item->GroupState.get(), &state);
        EXPECT_EQ(state.HighlightNo, kNoHighlight);
        EXPECT_EQ(state.ThumbStatus.load(), kThumbNone);
        EXPECT_EQ(state.State, kItemInPlace);
    }
}

TEST_F(ScanItemTest, ReferencesPassFromTheFoundFileToTheItem)
{
    TFoundFile found = Found(QStringLiteral("/data/pack.zip/in"), QStringLiteral("x.jpg"));
    found.ArchivePathLength = 14;
    found.ArchiveKind = 2;
    found.WpdRef = std::make_unique<TWpdItemRef>(TWpdItemRef{QStringLiteral("Phone"), QStringLiteral("o1"),
                                                             QStringLiteral("/DCIM"), kCopyNotYet});
    found.bFromSearchList = true;
    const TScanItem item(device, found, false);
    EXPECT_FALSE(found.WpdRef);
    ASSERT_TRUE(item.WpdRef());
    EXPECT_EQ(item.WpdRef()->ObjectId, QStringLiteral("o1"));
    ASSERT_TRUE(item.ArchiveRef());
    EXPECT_EQ(item.ArchiveRef()->PathLength, 14);
    EXPECT_EQ(item.ArchiveRef()->Kind, 2);
    EXPECT_EQ(item.ArchiveRef()->ExtractStatus, kCopyNotYet);
    EXPECT_TRUE(item.bFromSearchList);

    EXPECT_FALSE(Make(QStringLiteral("/m"), QStringLiteral("x.jpg"))->ArchiveRef());
}

// The item keeps the link count in a byte: a file of hundreds of names must
// still count as hard-linked, never wrap round to one name or none.
TEST_F(ScanItemTest, IdentityPassesToTheItemWithItsHardLinks)
{
    const uint64_t deviceNumber = (uint64_t(1) << 40) | 0x803;
    const uint64_t inode = (uint64_t(7) << 48) | 12345;
    for (const uint32_t links : {0u, 1u, 2u, 255u, 256u, 257u, 65536u, UINT32_MAX}) {
        TFoundFile found = Found(QStringLiteral("/m"), QStringLiteral("x.jpg"));
        found.Identity = TFileIdentity{deviceNumber, inode, links};
        const TScanItem item(device, found, false);
        const TFileIdentity identity = item.Identity();
        EXPECT_EQ(identity.Device, deviceNumber) << links;
        EXPECT_EQ(identity.Inode, inode) << links;
        EXPECT_EQ(identity.IsHardLink(), links > 1) << links;
        EXPECT_EQ(identity.IsSameFile(found.Identity), found.Identity.IsSameFile(found.Identity)) << links;
    }
}

// The records made before the throw must go with the half-built item (the
// sanitizer build reports what stays behind).
TEST_F(ScanItemTest, AnItemWhoseBuildingThrowsLeavesNothingBehind)
{
    device.Crit.bCompareTexts = true;
    TFoundFile found = Found(QStringLiteral("/m"), QStringLiteral("x.jpg"));
    found.WpdRef = std::make_unique<TWpdItemRef>();
    gStringsBank = nullptr;
    EXPECT_ANY_THROW(TScanItem(device, found, false));
    gStringsBank = bank.get();
}

TEST_F(ScanItemTest, CompactRecordsAndFolderFilesExpandToTheSameItem)
{
    const QString* name = bank->GetShared(QStringLiteral("clip.MP4"));
    const TCompactFindData compact{.Size = 4096, .CreationTime = 11, .LastAccessTime = 22, .LastWriteTime = 33, .Attributes = 0x20, .Name = name};

    TFoundFile found;
    found.Folder = QStringLiteral("/videos");
    found.CompactFindData = &compact;
    const TScanItem byReference(device, found, true);
    EXPECT_EQ(byReference.Name, name);
    EXPECT_EQ(byReference.Size, 4096u);
    EXPECT_EQ(byReference.LastWrite, 33u);
    EXPECT_EQ(byReference.Attributes, 0x20u);
    EXPECT_EQ(byReference.Card, Card(QStringLiteral(".mp4")));

    // A folder of the duplicate-folders tree takes the folder card, whatever its name.
    found.bFolderItem = true;
    EXPECT_EQ(TScanItem(device, found, true).Card, &cards->Cards().at(QStringLiteral("NONE")));

    auto wpd = std::make_unique<TWpdItemRef>();
    wpd->DeviceName = QStringLiteral("Phone");
    const TScanItem folderFile(device, QStringLiteral("/videos"), compact, std::move(wpd));
    EXPECT_EQ(folderFile.Name, name);
    EXPECT_EQ(folderFile.Size, 4096u);
    EXPECT_EQ(KeyOf(folderFile), KeyOf(byReference));
    ASSERT_TRUE(folderFile.WpdRef());
    EXPECT_EQ(folderFile.WpdRef()->DeviceName, QStringLiteral("Phone"));
}

// What a media file has read when it is found, by the criteria's at-creation
// flags and its pool, and what a failing filter leaves.
TEST_F(ScanItemAtCreationTest, InformationAndMetadataAtCreation)
{
    struct Case {
        const char* what;
        QString name;
        int8_t kind;
        std::function<void(TScanCriteria&)> criteria;
        QStringList calls;
        uint8_t state;
        bool row;
    };
    const QString imageInfo = QStringLiteral("RetrieveImageInfo");
    const QString audioInfo = QStringLiteral("RetrieveAudioInfo");
    const QString audioMetadata = QStringLiteral("ReadFileMetadata 0x80fc000");
    auto imageInfoAtInit = [](TScanCriteria& c) {
        c.bAnyAtInit = true;
        c.bImageInfoFiltAtInit = true;
    };
    // The scan wants full HD images; the reader finds 640 x 480.
    auto fullHdOnly = [&](TScanCriteria& c) {
        imageInfoAtInit(c);
        c.bImageInfoFilt = true;
        Activate(c.FiltImageDimensionWidth, uint16_t(1920));
        Activate(c.FiltImageDimensionHeight, uint16_t(1080));
        Activate(c.FiltImageDimensionDelta, 0, vuPixel);
    };
    auto audioMetadataAtInit = [](TScanCriteria& c) {
        c.bAnyAtInit = true;
        c.bAudioMetadataCritAtInit = true;
    };
    // The scan wants the title "Hello"; the file's is "Sunset".
    auto helloOnly = [&](TScanCriteria& c) {
        audioMetadataAtInit(c);
        c.bAudioMetadataFilt = true;
        Activate(c.FiltAudioMetadataTitle, QStringLiteral("Hello"), vuText);
    };
    auto everything = [](TScanCriteria& c) {
        c.bAnyAtInit = c.bImageInfoCritAtInit = c.bImageMetadataFiltAtInit = c.bVideoInfoFiltAtInit = true;
        c.bAudioMetadataFiltAtInit = c.bAudioInfoCritAtInit = true;
    };
    const Case cases[] = {
        {"image information", QStringLiteral("a.jpg"), skImage, imageInfoAtInit, {imageInfo}, kProcessNormal,
         true},
        {"image information fails its filter", QStringLiteral("b.jpg"), skImage, fullHdOnly, {imageInfo},
         kProcessImpossible, true},
        {"audio information and metadata", QStringLiteral("c.mp3"), skAudio, everything,
         {audioInfo, QStringLiteral("ReadFileMetadata 0x80fc000")}, kProcessNormal, true},
        {"audio metadata fails its filter", QStringLiteral("d.mp3"), skAudio, helloOnly, {audioMetadata},
         kProcessImpossible, true},
        {"an image in the identical-files pool reads no information", QStringLiteral("e.jpg"), skFiles,
         imageInfoAtInit, {}, kProcessNormal, true},
        {"video with image flags only", QStringLiteral("f.mp4"), skVideo, imageInfoAtInit, {}, kProcessNormal,
         false},
        {"not a media file", QStringLiteral("g.txt"), skFiles, everything, {}, kProcessNormal, false},
        {"nothing at creation", QStringLiteral("h.jpg"), skImage,
         [](TScanCriteria& c) { c.bImageInfoFiltAtInit = c.bImageMetadataCritAtInit = true; }, {},
         kProcessNormal, false},
    };
    for (const Case& c : cases) {
        device.Crit = TScanCriteria();
        c.criteria(device.Crit);
        device.Kind = c.kind;
        services = RecordingServices();
        services.InfoWidth = 640;
        services.InfoHeight = 480;
        services.FileMetadata.Title = QStringLiteral("Sunset");
        TFoundFile found = Found(QStringLiteral("/m"), c.name);
        found.AVcodec = kThreadDecoder;
        found.AudioInfo = kThreadAudioReader;
        const TScanItem item(device, found, false);
        EXPECT_EQ(services.Calls, c.calls) << c.what;
        EXPECT_EQ(item.ProcessState(), c.state) << c.what;
        EXPECT_EQ(item.RowId != 0, c.row) << c.what;
        if (services.Calls.contains(imageInfo)) {
            EXPECT_EQ(services.LastAVcodec, kThreadDecoder) << c.what;
        }
        if (services.Calls.contains(audioInfo)) {
            EXPECT_EQ(services.LastAudioInfo, kThreadAudioReader) << c.what;
        }
    }

    // A file whose row exists already is read, not made again.
    const auto known = Make(QStringLiteral("/m"), QStringLiteral("a.jpg"));
    device.Crit = TScanCriteria();
    imageInfoAtInit(device.Crit);
    device.Kind = skImage;
    const auto again = Make(QStringLiteral("/m"), QStringLiteral("a.jpg"));
    EXPECT_NE(again->RowId, 0u);
    EXPECT_EQ(again->RowId, known->RowId);
}

TEST_F(ScanItemTest, HiddenItems)
{
    struct Case {
        bool hidden;
        uint8_t state;
        bool autoHide;
        bool expected;
    };
    const Case cases[] = {
        {true, kItemInPlace, false, true}, {false, kItemInPlace, true, false}, {false, 1, true, false},
        {false, kItemDeleted, false, false}, {false, kItemDeleted, true, true}, {false, kItemMoved, true, true},
    };
    for (const Case& c : cases) {
        TGroupItemState state;
        state.bHidden = c.hidden;
        state.State = c.state;
        gAutoHideEmptyGroups.store(c.autoHide);
        EXPECT_EQ(IsItemHidden(state), c.expected) << c.hidden << int(c.state) << c.autoHide;
    }
    gAutoHideEmptyGroups.store(false);
}

TEST_F(ScanItemTest, ItemWorksWithoutServices)
{
    gScanItemServices.store(nullptr);
    device.Crit.bAnyAtInit = device.Crit.bImageInfoFiltAtInit = true;
    const auto item = Make(QStringLiteral("/m"), QStringLiteral("a.jpg"));
    EXPECT_EQ(item->RowId, 0u);
    EXPECT_EQ(item->ProcessState(), kProcessNormal);
    EXPECT_TRUE(item->IsComparable());
}
