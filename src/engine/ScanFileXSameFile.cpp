/*
 * Before the identical-files comparison, keeps one path for each file the scan reached more than
 * once and sets the others aside. Items with a nonzero inode are collected as (device, inode,
 * item) and sorted so that each file's paths sit together. Each stretch of two or more goes to
 * SetAsideInFile, which orders it with StandsBefore and marks all but the kept paths as not
 * processable.
 */
#include "engine/ScanFileXSameFile.h"

#include "engine/ScanFileXLog.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupDevice.h"
#include "model/ScanItem.h"
#include "model/ScanItemPaths.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// One item's file identity with the item it came from; sorting by device and inode brings a file's
// paths together.
struct PathOfFile {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    TScanItem* Item = nullptr;
};

// Whether `a` stands for its file before `b`: an own path before another,
// then the lesser path.
bool StandsBefore(const TScanItem* a, const QString& pathA, const TScanItem* b, const QString& pathB)
{
    const bool otherA = ReachesFileThroughOther(*a);
    const bool otherB = ReachesFileThroughOther(*b);
    if (otherA != otherB)
        return !otherA;
    return pathA < pathB;
}

void SetAside(TScanItem& item, const QString& path, const QString& keptPath)
{
    item.SetProcessError();
    if (LogLevelOn(LOG_VERBOSE))
        SCANFILEX_LOG("StartScan", QStringLiteral("Another path of a file in the scan: set aside"), LOG_VERBOSE,
                      QStringLiteral("Filename=") + path + QStringLiteral(" File=") + keptPath, -1);
}

// One file's paths, two or more: sets aside all but the one (or, for names of
// a hard-linked file, all but those) that stand for it.
int32_t SetAsideInFile(std::vector<PathOfFile>::iterator first, std::vector<PathOfFile>::iterator last)
{
    std::vector<std::pair<TScanItem*, QString>> paths;
    bool anyName = false;
    bool hardLinked = false;
    for (auto it = first; it != last; ++it) {
        paths.emplace_back(it->Item, GetItemPathFileName(*it->Item));
        // Own names beyond the first stay only when both hold: at least one path is an own name,
        // and any path's identity is a hard link.
        anyName = anyName || !ReachesFileThroughOther(*it->Item);
        hardLinked = hardLinked || it->Item->Identity().IsHardLink();
    }
    std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
        return StandsBefore(a.first, a.second, b.first, b.second);
    });
    // After the sort the first path stands for the file; e.g. a symbolic link /a/ln and an own
    // path /z/f sort with /z/f first, since an own path wins over a lesser other path.
    const QString& kept = paths.front().second;
    int32_t setAside = 0;
    for (size_t i = 1; i < paths.size(); ++i) {
        TScanItem& item = *paths[i].first;
        // Names of a hard-linked file are files of their own to the scan.
        if (anyName && hardLinked && !ReachesFileThroughOther(item))
            continue;
        SetAside(item, paths[i].second, kept);
        ++setAside;
    }
    return setAside;
}

} // namespace

bool ReachesFileThroughOther(const TScanItem& item)
{
    return item.Link() != nullptr || item.WpdRef() != nullptr;
}

int32_t SetAsideOtherPathsOfOneFile(TGroupPool& pool)
{
    std::vector<PathOfFile> files;
    for (const auto& device : pool.Devices)
        for (const auto& item : device->Items)
            if (item->Identity().Inode != 0)
                files.push_back({item->Identity().Device, item->Identity().Inode, item.get()});
    std::sort(files.begin(), files.end(), [](const PathOfFile& a, const PathOfFile& b) {
        return std::tie(a.Device, a.Inode) < std::tie(b.Device, b.Inode);
    });
    int32_t setAside = 0;
    for (auto first = files.begin(); first != files.end();) {
        // The stretch ends at the first entry with another device or inode; a stretch of one is a
        // file reached once and is left alone.
        auto last = std::find_if(first + 1, files.end(), [first](const PathOfFile& p) {
            return p.Device != first->Device || p.Inode != first->Inode;
        });
        if (last - first > 1)
            setAside += SetAsideInFile(first, last);
        first = last;
    }
    return setAside;
}
