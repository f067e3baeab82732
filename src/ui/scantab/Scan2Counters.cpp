// The page's counters: files to analyse, groups, duplicate files and their
// volume, the recovered volume, and how durations read.

#include "engine/Scan.h"
#include "foundation/LibGenSizes.h"
#include "settings/Lang.h"
#include "ui/look/ThemeValues.h"
#include "ui/scantab/ScanViewDurations.h"
#include "ui/scantab/ScanViewPage.h"

#include <QLabel>

namespace {

const QString kSeparator = QStringLiteral(" ");

QString countText(uint64_t count)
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
    lNumFiles2ScanValue->setText(GroupThousands(QString::number(Scan.ItemsToCompare), kSeparator));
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
}

void TScanPage::RefreshVolume()
{
    lVolumeRecovValue->setText(volumeText(Scan.Volume));
}

QString TScanPage::DurationText(int64_t ms) const
{
    return DurationToText(ms, ThemeValues().StatsDurationFormat);
}
