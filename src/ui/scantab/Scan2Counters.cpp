// The page's counters: files to analyse, groups, duplicate files and their
// volume, the recovered volume, and how durations read.

#include "engine/Scan.h"
#include "engine/ScanMakers.h"
#include "foundation/LibGenSizes.h"
#include "settings/Lang.h"
#include "ui/look/ThemeValues.h"
#include "ui/scantab/ScanViewDurations.h"
#include "ui/scantab/ScanViewPage.h"

#include <QLabel>
#include <QTabWidget>

namespace {

const QString kSeparator = QStringLiteral(" ");
constexpr int32_t kFoldersTab = 3;

template <typename Count>
QString countText(Count count)
{
    return GroupThousands(QString::number(count), kSeparator);
}

QString volumeText(uint64_t bytes)
{
    return FormatByteSize(int64_t(bytes), 2, kSeparator) + GetLangText(11041);
}

} // namespace

void TScanPage::RefreshFilesToScan()
{
    lNumFiles2ScanValue->setText(countText(Scan.ItemsToCompare));
}

void TScanPage::RefreshCounters()
{
    const TScanGridView* grid = Scan.Grid.get();
    const uint32_t groups = grid != nullptr ? grid->GroupsAdded() : 0;
    const uint32_t files = grid != nullptr ? grid->FilesInGroups() : 0;
    const uint64_t volume = grid != nullptr ? grid->VolumeOfGroups() : 0;
    const uint64_t masters = grid != nullptr ? grid->VolumeOfMasters() : 0;
    lNumGroupsFilesValue->setText(countText(groups));
    // Compared by content, each group's master is the file kept: the rest
    // are the duplicates, unless the label shows every file.
    const bool duplicatesOnly = Scan.Criteria().bCompareContent;
    const bool filesAll = !duplicatesOnly || FilesValueMode() != 0;
    const bool volumeAll = !duplicatesOnly || VolumeValueMode() != 0;
    lNumFilesDuplValue->setText(countText(filesAll ? files : files - std::min(files, groups)));
    lVolumeFilesDuplValue->setText(volumeText(volumeAll ? volume : volume - std::min(volume, masters)));
    // The duplicate-folders search hands its results over as a batch too.
    RefreshDuplicateFoldersInfo();
}

void TScanPage::RefreshDuplicateFoldersInfo()
{
    const TScanFoldersFinder* finder = Scan.FoldersFinder.get();
    if (finder == nullptr || !finder->IsDone())
        return;
    pcStats->setTabVisible(kFoldersTab, true);
    const TDuplicateFoldersFigures figures = finder->Figures();
    lNumFolders2ScanValue->setText(countText(figures.FoldersToAnalyse));
    lNumGroupsFoldersValue->setText(countText(figures.Groups));
    lNumFoldersDuplValue->setText(countText(figures.DuplicateFolders));
    lVolumeFoldersDuplValue->setText(volumeText(uint64_t(std::max<int64_t>(figures.DuplicateVolume, 0))));
    lDurationFoldersValue->setText(DurationText(figures.DurationMs));
}

void TScanPage::RefreshVolume()
{
    lVolumeRecovValue->setText(volumeText(Scan.Volume));
}

QString TScanPage::DurationText(int64_t ms) const
{
    return DurationToText(ms, ThemeValues().StatsDurationFormat);
}
