#pragma once

// A scan item's surroundings for tests: a device work list and a set of
// services that record what the item asks of them, the built-in card map,
// a strings bank, default settings in a temporary home.

#include "filekinds/IdCardsMap.h"
#include "filekinds/IdCardsTestSupport.h"
#include "sysinfo/QStringPrinter.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemPaths.h"
#include "model/ScanItemServices.h"
#include "platform/FileFacts.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <memory_resource>
#include <set>

namespace scanitemtest {

class FakeDevice : public TScanItemDevice {
public:
    int8_t Kind = 0;
    std::pmr::memory_resource* Heap = nullptr;
    TScanCriteria Crit;
    uint32_t DateType = 2;
    int32_t Algo = 4;
    bool RemovableOrRemote = false;
    // Portable devices the scan lists.
    std::set<QString> WpdDevices;

    int8_t PoolKind() const override { return Kind; }
    std::pmr::memory_resource* PoolHeap() const override { return Heap; }
    const TScanCriteria& Criteria() const override { return Crit; }
    uint32_t ItemDateType() const override { return DateType; }
    int32_t HashAlgo() const override { return Algo; }
    bool IsRemovableOrRemote() const override { return RemovableOrRemote; }
    QString WpdShellPath(const QString& deviceName, const QString& itemPath) const override
    {
        return WpdDevices.count(deviceName) ? QStringLiteral("shell:") + deviceName + u'|' + itemPath : QString();
    }
};

// Records each call as one line and answers as configured.
class RecordingServices : public TScanItemServices {
public:
    QStringList Calls;
    // What the information readers put into the row image.
    uint16_t InfoWidth = 0;
    uint16_t InfoHeight = 0;
    // What the metadata reader finds in a file.
    TFileMetadata FileMetadata;
    TAVcodec* LastAVcodec = nullptr;
    TAudioInfoData* LastAudioInfo = nullptr;
    QString LastMetadataPath;
    // The item's path as the information readers see it.
    QString LastInfoPath;

    void RetrieveImageInfo(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>*) override
    {
        LastAVcodec = avcodec;
        LastInfoPath = GetItemPathFileName(item);
        Calls << QStringLiteral("RetrieveImageInfo");
        setInfo(item);
    }
    void RetrieveVideoInfo(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>*) override
    {
        LastAVcodec = avcodec;
        LastInfoPath = GetItemPathFileName(item);
        Calls << QStringLiteral("RetrieveVideoInfo");
        setInfo(item);
    }
    void RetrieveAudioInfo(TScanItem& item, TAudioInfoData* audioInfo) override
    {
        LastAudioInfo = audioInfo;
        LastInfoPath = GetItemPathFileName(item);
        Calls << QStringLiteral("RetrieveAudioInfo");
    }
    TFileMetadata ReadFileMetadata(TScanItem&, const QString& path, uint32_t requestMask) override
    {
        LastMetadataPath = path;
        Calls << QStringLiteral("ReadFileMetadata 0x%1").arg(requestMask, 0, 16);
        return FileMetadata;
    }
    QString CodecName(uint32_t codecId) override { return QStringLiteral("Codec%1").arg(codecId); }
    QString VideoCodecFamilyName(uint32_t codecId) override { return QStringLiteral("VideoFamily%1").arg(codecId); }
    QString AudioCodecFamilyName(uint32_t codecId) override { return QStringLiteral("AudioFamily%1").arg(codecId); }
    std::shared_ptr<sVideoSegments> ComputeVideoSegments(uint32_t durationMs) override
    {
        Calls << QStringLiteral("ComputeVideoSegments %1").arg(durationMs);
        // The plan's type belongs to the decoder; any owned address stands for it here.
        auto owner = std::make_shared<uint64_t>(durationMs);
        return std::shared_ptr<sVideoSegments>(owner, reinterpret_cast<sVideoSegments*>(owner.get()));
    }

private:
    void setInfo(TScanItem& item) const
    {
        item.RowImage.Set(kTfWidth, InfoWidth);
        item.RowImage.Set(kTfHeight, InfoHeight);
    }
};

// A memory resource that counts what is outstanding, so a test sees which
// heap a buffer came from and that it went back.
class CountingHeap : public std::pmr::memory_resource {
public:
    int64_t Blocks = 0;
    int64_t Bytes = 0;
    int64_t Allocations = 0;

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        ++Blocks;
        ++Allocations;
        Bytes += int64_t(bytes);
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* p, size_t bytes, size_t alignment) override
    {
        --Blocks;
        Bytes -= int64_t(bytes);
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

// Default settings in a temporary home, the built-in cards, a strings bank
// and the recording services installed for each test.
class ScanItemFixture : public idcardstest::IdCardsFixture {
protected:
    void SetUp() override
    {
        IdCardsFixture::SetUp();
        cards = std::make_unique<TExtIdCards>(idcardstest::ListedFileClasses(), DarkTextsFromSettings());
        gExtIdCards.store(cards.get());
        bank = std::make_unique<TStringsBank>(true);
        gStringsBank = bank.get();
        gScanItemServices.store(&services);
    }

    void TearDown() override
    {
        gScanItemServices.store(nullptr);
        gStringsBank = nullptr;
        gExtIdCards.store(nullptr);
        IdCardsFixture::TearDown();
    }

    // A found file of `name` in `folder`, its find data kept by the fixture.
    TFoundFile Found(const QString& folder, const QString& name, uint64_t size = 0)
    {
        findData = WIN32_FIND_DATAW();
        findData.cFileName = name;
        findData.nFileSizeHigh = uint32_t(size >> 32);
        findData.nFileSizeLow = uint32_t(size);
        // A file that exists is listed with its own times, as a walk lists it:
        // the hashing refuses a file whose time differs from its listing.
        platform::FileFacts facts;
        if (platform::readFileFacts(folder + u'/' + name, facts) == 0) {
            findData.ftCreationTime = facts.creationTime;
            findData.ftLastAccessTime = facts.lastAccessTime;
            findData.ftLastWriteTime = facts.lastWriteTime;
        }
        TFoundFile found;
        found.Folder = folder;
        found.FindData = &findData;
        found.Size = size;
        found.ChangeTime = facts.changeTime;
        return found;
    }

    std::unique_ptr<TScanItem> Make(const QString& folder, const QString& name, uint64_t size = 0)
    {
        TFoundFile found = Found(folder, name, size);
        return std::make_unique<TScanItem>(device, found, false);
    }

    const IdCard* Card(const QString& extension) const { return cards->GetIdCard(extension); }

    std::unique_ptr<TExtIdCards> cards;
    std::unique_ptr<TStringsBank> bank;
    RecordingServices services;
    FakeDevice device;
    WIN32_FIND_DATAW findData;
};

} // namespace scanitemtest
