#pragma once

// The full-screen viewer's tests: a results grid model of the test's own
// files, a player that records what it plays, and a viewer whose decoder is
// the test's.

#include "ui/results/ScanGridScriptedSite.h"
#include "ui/results/ScanGridTestSupport.h"

#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "ui/dialogs/Viewer.h"
#include "ui/dialogs/ViewerPictureArea.h"
#include "ui/results/ScanGridItemCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>

namespace viewertest {

// Records what the viewer plays; its player plays the WAV files it made.
class RecordingDesktop : public TGridDesktop {
public:
    QString Playing;
    std::set<QString> Files;

    bool OpenFile(const QString&, bool) override { return true; }
    bool ShowInFileManager(const QString&) override { return true; }
    bool ShowProperties(const QString&) override { return true; }
    void SetClipboardText(const QString&) override {}
    void AddToBlacklist(const QString&) override {}
    QString AddNeverSimilarPairs(const std::vector<const TScanItem*>&, const std::vector<const TScanItem*>&) override
    {
        return QString();
    }
    void RefreshCounters() override {}
    bool IsPlaying(const QString& key) const override { return !key.isEmpty() && Playing == key; }
    void StopPlayer() override { Playing.clear(); }
    bool Play(const QString& source, const QString& key) override
    {
        if (Files.count(source) == 0)
            return false;
        Playing = key;
        return true;
    }
    bool DecodeToWav(TScanItem&, const QString& wavPath) override
    {
        Files.insert(wavPath);
        return true;
    }
    QString PlayerCacheFolder() const override { return QStringLiteral("/cache/Player"); }
    bool FileExists(const QString& path) const override { return Files.count(path) != 0; }
};

// Serves events until the test holds or the time is out.
inline bool WaitFor(const std::function<bool()>& test, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!test()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class ViewerFixture : public scangridtest::GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        auto lang = std::make_shared<TLang>(langDir.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
        Settings.CacheNumFilesMax = 25;
        Settings.CacheBytesMax = 50000000;
        Settings.Resize = 1;
    }
    void TearDown() override
    {
        delete viewer.data();
        EXPECT_TRUE(TViewerWorker::WaitAllEnded(10000));
        itemCommands.reset();
        SetLang(nullptr);
        GridFixture::TearDown();
    }

    // A group of files with the given names in `pool`.
    TGroupItems* Files(scangridtest::FakePool& pool, std::initializer_list<const char*> names)
    {
        auto group = std::make_unique<TGroupItems>(&pool, nullptr, nullptr, kGroupFound);
        for (const char* name : names) {
            items.push_back(Make(QStringLiteral("/data"), QString::fromLatin1(name), 1000));
            group->AddItem(items.back().get());
        }
        groups.push_back(std::move(group));
        return groups.back().get();
    }

    TScanItem* At(int32_t col, int32_t row) const { return model->GetCellItem(col, row); }

    // The viewer on the cell, shown full screen off screen, its first cell shown.
    void OpenAt(int32_t col, int32_t row, TViewerWorker::TDecode decode)
    {
        model->LayoutRowsCols();
        itemCommands = std::make_unique<TGridItemCommands>(*model, site, desktop);
        TViewerRequest request;
        request.Model = model.get();
        request.Items = itemCommands.get();
        request.IsMediaPlaying = [this] { return !desktop.Playing.isEmpty(); };
        request.StopMediaPlayer = [this] { desktop.StopPlayer(); };
        request.Owner = &owner;
        request.Cell = {col, row};
        viewer = new TfViewer(request, std::move(decode));
        viewer->Open();
        ASSERT_TRUE(WaitFor([&] { return viewer->CurrentItem() != nullptr || viewer->Row() != 0; }));
    }

    // Every picture asked for has come back.
    bool Settled() { return WaitFor([&] { return viewer && viewer->Outstanding() == 0; }); }

    QTemporaryDir langDir;
    QWidget owner;
    RecordingDesktop desktop;
    scangridtest::ScriptedSite site;
    std::unique_ptr<TGridItemCommands> itemCommands;
    QPointer<TfViewer> viewer;
};

// The mean difference of the channels, alpha included, of two pictures of
// one size; 255 for different sizes.
inline double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const uint8_t*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const uint8_t*>(y.constScanLine(row));
        for (int i = 0; i < x.width() * 4; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 4);
}

// A decoder that answers a plain picture of the given size at once.
inline TViewerWorker::TDecode PlainPictures(QSize size)
{
    return [size](const TViewerJob&, TViewerCodec&) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        return picture;
    };
}

} // namespace viewertest
