#include "locations/DiskViewListing.h"

#include "foundation/LibGenDateTexts.h"
#include "platform/DirWalker.h"
#include "platform/FileNames.h"
#include "platform/MountPoints.h"
#include "platform/Trash.h"

#include <algorithm>
#include <map>

bool IsRecycleBinFolder(bool folderIsMountRoot, const QString& name)
{
    return folderIsMountRoot && platform::isTrashName(name);
}

bool ListFolderContent(const QString& path, bool withFolders, bool withFiles, const TFolderListingOptions& options,
                       TFolderListing& listing)
{
    listing = {};
    platform::DirWalker walker(path, platform::DirWalker::RootLink::Follow);
    if (walker.openError() != 0)
        return false;
    // Asked only when a trash-like name turns up, so ordinary folders cost no
    // extra call.
    int mountRoot = -1;
    std::map<QString, TFileRow> files; // QString's operator< compares code units
    while (walker.next() == platform::DirWalker::Event::Entry) {
        const QString name = platform::nameFromBytes(walker.name());
        const platform::FileFacts& facts = walker.facts();
        if (walker.isFolder()) {
            if (!withFolders)
                continue;
            if (options.SkipHiddenFolders && (facts.attributes & platform::kAttrHidden) != 0)
                continue;
            if (!options.ListLinkedFolders && walker.isReparsePoint())
                continue;
            if (mountRoot < 0 && IsRecycleBinFolder(true, name))
                mountRoot = platform::isMountRoot(path) ? 1 : 0;
            if (IsRecycleBinFolder(mountRoot == 1, name))
                continue;
            listing.Folders.append(name);
        } else if (withFiles) {
            TFileRow row;
            row.Name = name;
            row.SizeText = FileRowSizeText(facts.size);
            row.DateText = FileTimeText(facts.lastWriteTime, nullptr, nullptr, options.DateFormatIndex);
            files.emplace(name, std::move(row));
        }
    }
    std::sort(listing.Folders.begin(), listing.Folders.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    listing.Files.reserve(files.size());
    for (auto& [name, row] : files)
        listing.Files.push_back(std::move(row));
    return true;
}
