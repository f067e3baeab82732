#pragma once

// A similar-images worker's decoding parts over real files: the built-in
// cards, the FFmpeg and HEIF libraries, the metadata readers connected, and
// pictures made by the tools the setup script installs.

#include "decode/AVcodecTestSupport.h"
#include "decode/Heif.h"
#include "engine/ScanParams.h"
#include "foundation/ExceptionEx.h"
#include "metadata/MediaInfoReaders.h"
#include "model/ScanItemTestSupport.h"
#include "platform/PngImage.h"
#include "settings/Settings.h"
#include "similarity/ScanFileImageDecode.h"
#include "similarity/ScanFileImageWork.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <bit>
#include <memory_resource>

namespace decodetest {

using avcodectest::RunTool;

inline int Distance(uint64_t a, uint64_t b)
{
    return std::popcount(a ^ b);
}

class DecodeFixture : public scanitemtest::ScanItemFixture {
protected:
    static void SetUpTestSuite()
    {
        ffmpeg = new avcodectest::ScopedFfmpeg;
        heif::LoadRessources();
        ConnectMediaInfoReaders();
    }
    static void TearDownTestSuite()
    {
        delete ffmpeg;
        ffmpeg = nullptr;
    }

    void SetUp() override
    {
        ScanItemFixture::SetUp();
        ASSERT_TRUE(ffmpeg->Loaded());
        ASSERT_TRUE(folder.isValid());
        Settings.ImagePixelSizeMin.store(8);
        Settings.ImageResolutionMax.store(50000000);
        Settings.JpegAlt.store(0);
        device.Kind = skImage;
        device.Heap = std::pmr::new_delete_resource();
        work = std::make_unique<TScanFileImageWork>(params, 10, std::pmr::new_delete_resource(), &terminated);
        ASSERT_TRUE(work->CreateAVcodec());
    }
    void TearDown() override
    {
        work.reset();
        Settings.ImagePixelSizeMin.store(savedMin);
        Settings.ImageResolutionMax.store(savedMax);
        Settings.JpegAlt.store(savedJpegAlt);
        ScanItemFixture::TearDown();
    }

    QString PathOf(const QString& name) const { return folder.path() + u'/' + name; }

    // ImageMagick's picture of `arguments`, written as `name` (with an
    // output variant such as "PNG32:" in `format`).
    QString Convert(const QString& name, const QStringList& arguments, const QString& format = {})
    {
        const QString path = PathOf(name);
        EXPECT_EQ(RunTool(QStringLiteral("convert"), arguments + QStringList{format + path}).exitCode, 0)
            << name.toStdString();
        return path;
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = PathOf(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // White above, black below, `width` x `height`: the arguments for Convert.
    static QStringList HalfWhiteHalfBlack(int width, int height)
    {
        const QString half = QStringLiteral("%1x%2").arg(width).arg(height / 2);
        return {QStringLiteral("-size"), half, QStringLiteral("xc:white"), QStringLiteral("-size"), half,
                QStringLiteral("xc:black"), QStringLiteral("-append")};
    }
    // A seeded cloudy picture with detail at every scale.
    static QStringList Photograph(int width, int height)
    {
        return {QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("-size"),
                QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("plasma:fractal"),
                QStringLiteral("-blur"), QStringLiteral("0x1")};
    }

    // An item of the file with room for the ten hashes.
    std::unique_ptr<TScanItem> ItemOf(const QString& path)
    {
        auto item = Make(folder.path(), path.mid(folder.path().size() + 1), uint64_t(QFileInfo(path).size()));
        item->CreateSubHash();
        item->AllocSubHashBuffer(10);
        return item;
    }

    // The ten hashes of the file; a failure is reported with its message.
    std::vector<uint64_t> Hash(const QString& path)
    {
        const auto item = ItemOf(path);
        try {
            File2Hash(*work, *item);
        } catch (const ExceptionEx& e) {
            ADD_FAILURE() << path.toStdString() << ": " << e.Message.toStdString() << " " << e.Dump.toStdString();
            return {};
        }
        EXPECT_FALSE(work->Picture);
        EXPECT_FALSE(work->Png);
        const std::span<const uint64_t> hashes = std::as_const(*item->SubHashBuffer()).Hashes();
        return {hashes.begin(), hashes.end()};
    }
    // The message File2Hash raises for the file; empty when it raises none.
    // The exception decoding the file raised; an empty message when none.
    ExceptionEx Raised(const QString& path)
    {
        const auto item = ItemOf(path);
        ExceptionEx raised(QString(), 0, QString(), QString(), 0, QString(), -1);
        try {
            File2Hash(*work, *item);
        } catch (const ExceptionEx& e) {
            raised = e;
        }
        EXPECT_FALSE(work->Picture);
        EXPECT_FALSE(work->Png);
        return raised;
    }
    QString Failure(const QString& path) { return Raised(path).Message; }

    // Whether the grid's bottom row is dark and its top row bright.
    testing::AssertionResult DarkBelow() const
    {
        const sMatrixI& grid = work->Hasher.Grid();
        for (int32_t j = 0; j < 24; ++j)
            if (!(int64_t(grid[0][j]) * 4 < int64_t(grid[23][j])))
                return testing::AssertionFailure() << "column " << j << ": bottom " << grid[0][j] << ", top "
                                                   << grid[23][j];
        return testing::AssertionSuccess();
    }

    static inline avcodectest::ScopedFfmpeg* ffmpeg = nullptr;
    int32_t savedMin = Settings.ImagePixelSizeMin.load();
    int32_t savedMax = Settings.ImageResolutionMax.load();
    int32_t savedJpegAlt = Settings.JpegAlt.load();
    ScanParams params;
    std::atomic<bool> terminated{false};
    std::unique_ptr<TScanFileImageWork> work;
    QTemporaryDir folder;
};

} // namespace decodetest
