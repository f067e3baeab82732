#pragma once

// The grid's desktop in the real window: the desktop's programs and file
// manager, the properties window, the clipboard, the main window's player
// and blacklist, and the scan's forced-similarity list.

#include "ui/results/ScanGridItemCommands.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class TScan;

// What the windows built above the grid lend every grid while they live:
// the main window's blacklist and the renaming dialogs. Each owner sets its own function and clears it when it goes;
// an empty one leaves its command without effect (logged). Main thread.
struct TGridDesktopServices {
    std::function<void(const QString& path)> AddToBlacklist;
    // The modal result of the renaming dialog of one file (1 OK).
    std::function<int32_t(TScan& scan, TScanItem& item)> RenameItem;
    // The batch renaming dialog of the shown groups; `clearFailedMarks`
    // unmarks every file of the grid when a run starts.
    std::function<void(TScan& scan, const std::vector<TGroupItems*>& groups,
                       const std::function<void()>& clearFailedMarks)>
        RenameItems;
};
TGridDesktopServices& GridDesktopServices();

class TScanGridDesktop : public TGridDesktop {
public:
    // `window`: the parent of the windows it opens.
    TScanGridDesktop(TScan& scan, QWidget* window);

    bool OpenFile(const QString& path, bool associatedProgram) override;
    bool ShowInFileManager(const QString& path) override;
    bool ShowProperties(const QString& path) override;
    void SetClipboardText(const QString& text) override;
    void AddToBlacklist(const QString& path) override;
    QString AddNeverSimilarPairs(const std::vector<const TScanItem*>& first,
                                 const std::vector<const TScanItem*>& second) override;
    void RefreshCounters() override;
    bool IsPlaying(const QString& key) const override;
    void StopPlayer() override;
    bool Play(const QString& source, const QString& key) override;
    bool DecodeToWav(TScanItem& item, const QString& wavPath) override;
    QString PlayerCacheFolder() const override;
    bool FileExists(const QString& path) const override;
    bool IsNeverSimilarPair(const TScanItem& a, const TScanItem& b) const override;
    QString RemoveNeverSimilarPair(const TScanItem& a, const TScanItem& b) override;
    int32_t RenameItem(TScanItem& item) override;
    void RenameItems(const std::vector<TGroupItems*>& groups, const std::function<void()>& clearFailedMarks) override;

private:
    TScan& m_scan;
    QPointer<QWidget> m_window;
};
