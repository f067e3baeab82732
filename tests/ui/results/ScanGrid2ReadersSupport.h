#pragma once

// Files on disk read as the properties list gets them: items of the test's
// own scan in the identical-files or a media pool, the program's readers and
// media services, the FFmpeg libraries, and the grid's real metadata thread,
// whose report the test waits for before it builds the rows.

#include "decode/AVcodecTestSupport.h"
#include "decode/AvcodecidServices.h"
#include "decode/MediaInfoRecord.h"
#include "metadata/MediaInfo.h"
#include "metadata/MediaInfoReaders.h"
#include "metadata/MetadataTestSupport.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemTestSupport.h"
#include "platform/Messages.h"
#include "settings/Lang.h"
#include "similarity/ScanItemMediaServices.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGrid2Properties.h"
#include "ui/results/ScanGrid2Workers.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace gridreaderstest {

// The rows as "Name=Value" joined by "; ".
inline QString RowsText(const TItemProperties& rows)
{
    QStringList list;
    for (qsizetype i = 0; i < rows.Names.size(); ++i)
        list << rows.Names[i] + u'=' + rows.Values[i];
    return list.join(QStringLiteral("; "));
}

// The first of the tools the setup script installs that cannot be found.
inline QString MissingTool(const QStringList& tools)
{
    for (const QString& tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    return {};
}

// ffmpeg quietly, overwriting; false when it fails.
inline bool Ffmpeg(const QStringList& arguments)
{
    return avcodectest::RunTool(QStringLiteral("ffmpeg"),
                                QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-y")} +
                                    arguments)
               .exitCode == 0;
}

class RealReadersFixture : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        ASSERT_TRUE(ffmpeg.Loaded());
        InstallCodecFamilies();
        ConnectMediaInfoReaders();
        gScanItemServices.store(ScanItemMediaServices());
        for (int8_t kind = 0; kind < int8_t(pools.size()); ++kind)
            pools[size_t(kind)].Kind = kind;
        auto lang = std::make_shared<TLang>(langFolder.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
        target = std::make_unique<platform::MessageTarget>(
            [this](uint32_t message, uintptr_t wParam, intptr_t, std::unique_ptr<platform::MessagePayload>) {
                if (message == WM_GridMetadataReady)
                    reports.push_back(reinterpret_cast<TScanItem*>(wParam));
            });
        thread = std::make_unique<TStackExtractSGExifTh>(std::make_shared<TItemInfoLoader>());
        thread->Start();
    }

    void TearDown() override
    {
        thread.reset();
        target.reset();
        items.clear();
        SetMediaMetadataReader(nullptr);
        SetLang(nullptr);
        ScanItemFixture::TearDown();
    }

    QString Path(const QString& name) const { return files.filePath(name); }

    // The scan's item of the file `name` in the pool of `kind`; a media
    // pool's item is claimed for the metadata thread to load its
    // information, as the grid does before queueing it.
    TScanItem& Add(const QString& name, int8_t kind)
    {
        TFoundFile found = Found(files.path(), name, uint64_t(QFileInfo(Path(name)).size()));
        items.push_back(std::make_unique<TScanItem>(pools[size_t(kind)], found, false));
        TScanItem& item = *items.back();
        item.CreateGroupState(false);
        if (kind != 0) {
            EXPECT_TRUE(ClaimItemInfo(item));
        }
        return item;
    }

    // Queues the item's metadata job and waits for its report; the record
    // the job stored, null when none came.
    const MediaInfoRecord* Read(TScanItem& item)
    {
        const size_t before = reports.size();
        EXPECT_FALSE(thread->PushItem(&item, target->handle()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reports.size() > before; }, 120000)) << item.Name->toStdString();
        if (reports.size() <= before || reports.back() != &item)
            return nullptr;
        return item.GroupState->MediaInfo.load(std::memory_order_acquire);
    }

    // The list's rows once the item's job is done, dates year first.
    TItemProperties Rows(TScanItem& item, const MediaInfoRecord& record) const
    {
        return BuildItemProperties(ItemPropertiesInput(item, record, 1));
    }

    avcodectest::ScopedFfmpeg ffmpeg;
    QTemporaryDir files;
    QTemporaryDir langFolder;
    std::array<scanitemtest::FakeDevice, 4> pools;
    std::vector<std::unique_ptr<TScanItem>> items;
    std::unique_ptr<platform::MessageTarget> target;
    std::unique_ptr<TStackExtractSGExifTh> thread;
    std::vector<TScanItem*> reports;
};

} // namespace gridreaderstest
