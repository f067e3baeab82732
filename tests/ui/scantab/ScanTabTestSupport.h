#pragma once

// A scan page's surroundings for tests: the engine's recording fakes and
// scripted pools, a results area and tab strip, and a set of reference
// controls like the main form's.

#include "engine/ScanList.h"
#include "engine/ScanTestSupport.h"
#include "foundation/widgets/Shape.h"
#include "settings/Settings.h"
#include "support/ScanGridStandIn.h"
#include "ui/scantab/Scan2Tab.h"
#include "ui/scantab/ScanViewCreateTab.h"
#include "ui/scantab/ScanViewGrid.h"
#include "ui/scantab/ScanViewHosts.h"
#include "ui/scantab/ScanViewPage.h"
#include "ui/scantab/ScanViewRefs.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace scantabtest {

// Identical files, compared by their content or not.
inline TScanCriteria ByContentCriteria(bool content)
{
    TScanCriteria criteria;
    criteria.Mode = smIdentical;
    criteria.CritAllFilesCRC = content;
    criteria.Update();
    return criteria;
}

// The reference controls of a scan page, hidden under one container, with
// captions as the main form's texts give them.
inline void MakeRefControls(QWidget* root)
{
    const auto named = [](QWidget* control, const char* name) {
        control->setObjectName(QLatin1String(name));
        return control;
    };
    const auto label = [&](const char* name, const QString& text) {
        auto* made = new QLabel(text, root);
        named(made, name);
        return made;
    };
    for (const char* name : {"pRightRef", "pJobRunningRef", "pCellHintRef", "pJobRunningRightRef", "pLeftRef",
                             "pProgressRef"})
        named(new QFrame(root), name);
    named(new QStatusBar(root), "sbRef");
    for (const char* name : {"imJobRunningRef", "imCellHintRef", "imCellHintLinkRef", "imCellHintVisibleRef",
                             "imCellHintReadOnlyRef", "imCellHintZipRef", "imLeftRef", "imProgressRef",
                             "imStatsFilesRef", "imNumFiles2ScanRef", "imStatsFoldersRef"})
        label(name, QString());
    for (const char* name : {"sJobRunningBackRef", "sJobRunningFrontRef", "sCellHintBackgroundRef",
                             "sCellHintVideoStripeRef"})
        named(new TShape(root), name);
    named(new TPaintBox(root), "pbCellHintIconRef");
    named(new QPushButton(root), "bJobRunningRef");
    for (const char* name : {"lJobRunningRef", "lCellHintFilenameRef", "lCellHintFolderRef", "lCellHintSizeRef",
                             "lCellHintTimeRef", "lCellHintAnomalyCodeRef", "lDebugRef", "lHistoTitleRef"})
        label(name, QString());
    // The chart's bar and labels, in the fonts of the main form's design.
    named(new TShape(root), "sHistoRef");
    QFont extFont(QStringLiteral("Lucida Console"));
    extFont.setPixelSize(11);
    label("lHistoExtRef", QStringLiteral("XXXX"))->setFont(extFont);
    QFont valueFont(QStringLiteral("Arial"));
    valueFont.setPixelSize(11);
    label("lHistoValRef", QStringLiteral("1888GB"))->setFont(valueFont);
    label("lNumThreadsRef", QString())->hide();
    auto* exif = new QTableWidget(root);
    named(exif, "sgExifRef")->hide();
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"sbPauseContinueRef", "Pause"}, {"sbStopRef", "Stop"},        {"sbFilterFTimageRef", "Img"},
                   {"sbFilterFTvideoRef", "Vid"},   {"sbFilterFTaudioRef", "Aud"}, {"sbFilterFilesRef", "Files"},
                   {"sbFilterFoldersRef", "Dirs"}};
    for (const auto& b : buttons) {
        auto* made = new QToolButton(root);
        made->setText(QLatin1String(b.caption));
        made->setCheckable(true);
        named(made, b.name);
    }
    auto* cells = new QSlider(Qt::Horizontal, root);
    cells->setRange(0, 4);
    cells->setValue(2);
    named(cells, "tbCellsSizeRef");
    named(new QProgressBar(root), "pbPausingRef")->hide();
    label("lProgressRef", QStringLiteral("100%"));
    auto* stats = new QTabWidget(root);
    stats->setTabPosition(QTabWidget::South);
    named(stats, "pcStatsRef");
    for (const char* name : {"tsStatsFilesRef", "tsStatsHistoRef", "tsStatsFoldersRef"})
        named(new QWidget(root), name);
    named(new QScrollArea(root), "sbStatsHistoRef");
    const struct {
        const char* caption;
        const char* text;
    } pairs[] = {{"lNumFiles2ScanRef", "Files to analyze"}, {"lNumGroupsFilesRef", "Groups"},
                 {"lNumFilesDuplRef", "Duplicated files"},   {"lVolumeFilesDuplRef", "Duplicated Volume"},
                 {"lVolumeRecovRef", "Recovered volume"},    {"lDurationFilesRef", "Search duration"},
                 {"lNumFolders2ScanRef", "Folders"},         {"lNumGroupsFoldersRef", "Groups"},
                 {"lNumFoldersDuplRef", "Duplicated folders"}, {"lVolumeFoldersDuplRef", "Duplicated Volume"},
                 {"lDurationFoldersRef", "Search duration"}};
    for (const auto& pair : pairs) {
        label(pair.caption, QLatin1String(pair.text));
        QString value = QLatin1String(pair.caption);
        value.insert(value.size() - 3, QStringLiteral("Value"));
        label(value.toLatin1().constData(), QStringLiteral("0"));
    }
}

// Scans whose pages are built in a results area and tab strip of a window
// that is never shown, from reference controls like the main form's.
class ScanTabFixture : public scantest::ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        Settings.ModeNFDV = 0;
        Settings.ModeVFDV = 0;
        Settings.ModeDFV = 0;
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        auto* column = new QVBoxLayout(window.get());
        stripWidget = new QWidget(window.get());
        stripWidget->setMinimumHeight(24);
        column->addWidget(stripWidget);
        areaWidget = new QWidget(window.get());
        new QVBoxLayout(areaWidget);
        column->addWidget(areaWidget, 1);
        refsRoot = new QWidget(window.get());
        refsRoot->hide();
        MakeRefControls(refsRoot);
        refs = std::make_unique<TScanPageRefsUnder>(refsRoot);
        host = std::make_unique<TScanPageHostWidget>(areaWidget);
        strip = std::make_unique<TScanTabStripWidget>(stripWidget, 24);
        context.Refs = refs.get();
        context.GridMaker = &gridMaker;
    }

    void TearDown() override
    {
        // Every scan of the list counts as ended, so that closing it waits
        // for nothing.
        if (list != nullptr)
            for (const auto& scan : list->Scans)
                scan->ScanStatus = ssEnded;
        list.reset();
        window.reset();
        ScanFixture::TearDown();
    }

    std::unique_ptr<TScan> MakePagedScan(TScanCriteria criteria, int32_t searchId = 7, ScanParams params = {})
    {
        params.SearchId = searchId;
        return std::make_unique<TScan>(strip.get(), host.get(), std::move(params), std::move(criteria),
                                       QStringList(), false, services);
    }

    // The list of open scans, in the same area and strip.
    ScanList& List()
    {
        if (list == nullptr) {
            list = std::make_unique<ScanList>(host.get(), strip.get(), services);
            context.List = list.get();
        }
        return *list;
    }

    // A scan of the list, its identification over.
    TScan* AddScan(TScanCriteria criteria, int32_t searchId)
    {
        ScanParams params;
        params.SearchId = searchId;
        TScan* scan = List().Add(nullptr, std::move(params), std::move(criteria), QStringList(), false);
        List().RemoveForm(nullptr);
        return scan;
    }

    static TScanPage& PageOf(TScan& scan) { return static_cast<TScanPage&>(*scan.Page); }
    static TScanTab& TabOf(TScan& scan) { return static_cast<TScanTab&>(*scan.ScanTab); }
    static TScanGridStandIn& GridOf(TScan& scan) { return static_cast<TScanGridStandIn&>(*scan.Grid); }

    std::unique_ptr<QWidget> window;
    QWidget* stripWidget = nullptr;
    QWidget* areaWidget = nullptr;
    QWidget* refsRoot = nullptr;
    std::unique_ptr<TScanPageRefsUnder> refs;
    std::unique_ptr<TScanPageHostWidget> host;
    std::unique_ptr<TScanTabStripWidget> strip;
    TScanGridStandInMaker gridMaker;
    TScanTabContext context;
    std::unique_ptr<ScanList> list;
};

} // namespace scantabtest
