#pragma once

// Media items for the pair-criteria and filter tests: a work list whose scan
// parameters a test sets, codec families from a table, and the row values
// of an item in one call.

#include "model/ScanGroupCriteria.h"
#include "model/ScanItemMediaValues.h"
#include "model/ScanItemTestSupport.h"

#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace mediatest {

class ParamsDevice : public scanitemtest::FakeDevice {
public:
    bool Regroup = false;
    bool ByFamily = false;

    bool RegroupEmptyMetadata() const override { return Regroup; }
    bool CompareCodecByFamily() const override { return ByFamily; }
};

class TableFamilies : public TCodecFamilies {
public:
    std::map<uint32_t, uint8_t> Video;
    std::map<uint32_t, uint8_t> Audio;

    uint8_t VideoCodecFamily(uint32_t codecId) const override { return find(Video, codecId); }
    uint8_t AudioCodecFamily(uint32_t codecId) const override { return find(Audio, codecId); }

private:
    static uint8_t find(const std::map<uint32_t, uint8_t>& table, uint32_t codecId)
    {
        const auto it = table.find(codecId);
        return it == table.end() ? kNoCodecFamily : it->second;
    }
};

// What the media information step stores in an item's row.
struct Media {
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint8_t Rotation = 0;
    uint32_t Rate = 0;
    uint32_t DataRate = 0;
    uint32_t Duration = 0;
    uint32_t CodecId = 0;
};

inline void SetMedia(TScanItem& item, const Media& media)
{
    item.RowImage.Set(kTfWidth, media.Width);
    item.RowImage.Set(kTfHeight, media.Height);
    item.RowImage.Set(kTfOrientation, media.Rotation);
    item.RowImage.Set(kTfRate, media.Rate);
    item.RowImage.Set(kTfBitRate, media.DataRate);
    item.RowImage.Set(kTfDurationMs, media.Duration);
    item.RowImage.Set(kTfCodecId, media.CodecId);
}

// Switches a criterion or filter entry on with its value and unit.
template <typename T>
void Activate(TCritValue<T>& entry, std::type_identity_t<T> value = T{}, uint32_t unit = 0)
{
    entry.bActive = true;
    entry.Value = value;
    entry.Unit = unit;
}

inline TItemMetadata& MetadataOf(TScanItem& item)
{
    if (!item.Metadata())
        item.Extras().Metadata = std::make_unique<TItemMetadata>();
    return *item.Metadata();
}

// Items are made on `scan`, whose criteria compare texts; the fixture keeps
// them and installs the codec families.
class MediaItemFixture : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        scan.Crit.bCompareTexts = true;
        gCodecFamilies.store(&families);
    }

    void TearDown() override
    {
        gCodecFamilies.store(nullptr);
        items.clear();
        ScanItemFixture::TearDown();
    }

    // An item of `name` (its extension chooses its card) in `folder`.
    TScanItem& Item(const QString& name, uint64_t size = 0, const QString& folder = QStringLiteral("/media"))
    {
        TFoundFile found = Found(folder, name, size);
        items.push_back(std::make_unique<TScanItem>(scan, found, false));
        return *items.back();
    }

    TScanItem& Item(const QString& name, const Media& media, uint64_t size = 0)
    {
        TScanItem& item = Item(name, size);
        SetMedia(item, media);
        return item;
    }

    ParamsDevice scan;
    TableFamilies families;
    std::vector<std::unique_ptr<TScanItem>> items;
};

} // namespace mediatest
