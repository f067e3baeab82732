#pragma once

// The selection assistant's tests: a results grid model with files of the
// test's own names, folders, sizes and dates, and the English texts.

#include "ui/results/ScanGridTestSupport.h"

#include "model/ScanItemGroupState.h"
#include "settings/Lang.h"

#include <QStringList>
#include <QTemporaryDir>

namespace selectitemstest {

// 2024-03-01 12:00 UTC as a FILETIME.
constexpr uint64_t kNoon = 133537680000000000ULL;
constexpr uint64_t kMinute = 600000000ULL;

class SelectItemsFixture : public scangridtest::GridFixture {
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

    TScanItem* File(const QString& folder, const QString& name, uint64_t size, uint64_t date = kNoon)
    {
        items.push_back(Make(folder, name, size));
        items.back()->FileDate = date;
        return items.back().get();
    }

    TGroupItems* GroupOf(std::initializer_list<TScanItem*> files)
    {
        auto group = std::make_unique<TGroupItems>(&images, nullptr, nullptr, kGroupFound);
        for (TScanItem* file : files)
            group->AddItem(file);
        groups.push_back(std::move(group));
        return groups.back().get();
    }

    // The names of the given files that are selected, in order.
    static QString Selected(std::initializer_list<TScanItem*> files)
    {
        QStringList names;
        for (const TScanItem* file : files)
            if (file->GroupState->bSelected)
                names << *file->Name;
        return names.join(u' ');
    }

    QTemporaryDir langDir;
};

} // namespace selectitemstest
