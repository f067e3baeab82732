#pragma once

// The distribution's tests: groups of files made in memory, with the media
// values and metadata each test gives them, and the English texts.

#include "ui/results/ScanGridTestSupport.h"

#include "db/DBLiteDescTables.h"
#include "model/ScanItemGroupState.h"
#include "settings/Lang.h"

#include <QTemporaryDir>

#include <memory>

namespace subfolderstest {

class SubFoldersFixture : public scangridtest::GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        auto lang = std::make_shared<TLang>(langDir.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    void TearDown() override
    {
        SetLang(nullptr);
        GridFixture::TearDown();
    }

    TScanItem* File(const QString& name, uint64_t size = 1000, const QString& folder = QStringLiteral("/data"))
    {
        items.push_back(Make(folder, name, size));
        return items.back().get();
    }

    // A media file with its row image's values.
    TScanItem* Media(const QString& name, uint32_t width, uint32_t height, uint32_t orientation = 1)
    {
        TScanItem* item = File(name);
        item->RowImage.Set(kTfWidth, width);
        item->RowImage.Set(kTfHeight, height);
        item->RowImage.Set(kTfOrientation, orientation);
        return item;
    }

    TItemMetadata& MetadataOf(TScanItem* item)
    {
        item->Extras().Metadata = std::make_unique<TItemMetadata>();
        return *item->Metadata();
    }

    // One group per file, in order.
    std::vector<TGroupItems*> GroupsOf(std::initializer_list<TScanItem*> files)
    {
        std::vector<TGroupItems*> list;
        for (TScanItem* file : files) {
            auto group = std::make_unique<TGroupItems>(&images, nullptr, nullptr, kGroupFound);
            group->AddItem(file);
            groups.push_back(std::move(group));
            list.push_back(groups.back().get());
        }
        return list;
    }

    QTemporaryDir langDir;
};

} // namespace subfolderstest
