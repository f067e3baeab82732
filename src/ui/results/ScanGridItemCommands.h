#pragma once

// The grid's commands on single files and on the selection that start no
// file job. What they hand to the desktop, the player and the scan goes
// through TGridDesktop, which tests record.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class TGridCommandSite;
class TGroupItems;
class TScanGridModel;
class TScanItem;

class TGridDesktop {
public:
    virtual ~TGridDesktop() = default;
    // Each answers true when handed over.
    virtual bool OpenFile(const QString& path, bool associatedProgram) = 0;
    virtual bool ShowInFileManager(const QString& path) = 0;
    virtual bool ShowProperties(const QString& path) = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    virtual void AddToBlacklist(const QString& path) = 0;
    // The scan's forced-similarity list: stores each pair (first[i],
    // second[i]) as never similar; one text line per pair.
    virtual QString AddNeverSimilarPairs(const std::vector<const TScanItem*>& first,
                                         const std::vector<const TScanItem*>& second) = 0;
    // The scan's tab counters after a master change.
    virtual void RefreshCounters() = 0;
    // The main window's single player: what it plays is named by a key.
    virtual bool IsPlaying(const QString& key) const = 0;
    virtual void StopPlayer() = 0;
    virtual bool Play(const QString& source, const QString& key) = 0;
    // Decodes the file's whole audio into a WAV file.
    virtual bool DecodeToWav(TScanItem& item, const QString& wavPath) = 0;
    // The program's cache folder for the player's WAV files.
    virtual QString PlayerCacheFolder() const = 0;
    virtual bool FileExists(const QString& path) const = 0;

    // Whether the scan's forced-similarity list holds the pair.
    virtual bool IsNeverSimilarPair(const TScanItem&, const TScanItem&) const { return false; }
    // Takes the pair out of the list; its key.
    virtual QString RemoveNeverSimilarPair(const TScanItem&, const TScanItem&) { return QString(); }
    // The renaming dialog of one file: its modal result (1 OK).
    virtual int32_t RenameItem(TScanItem&) { return 2; }
    // The renaming dialog of the files of the shown groups; a run starts by
    // the function given, which unmarks every file of the grid.
    virtual void RenameItems(const std::vector<TGroupItems*>&, const std::function<void()>&) {}
};

class TGridItemCommands {
public:
    TGridItemCommands(TScanGridModel& model, TGridCommandSite& site, TGridDesktop& desktop);

    void OpenItem(TScanItem& item, bool associatedProgram);
    // The first files of the selection, at most `maxFilesText` of them (0:
    // all); a text that is no number is refused with a message: false.
    bool OpenSelectedItems(const QString& maxFilesText);
    void ShowLocation(TScanItem& item);
    void ShowProperties(TScanItem& item);
    // The selected files' paths, one a line.
    void CopyPathsToClipboard();
    bool Blacklist();
    void DefineMaster(TScanItem& item);
    // Refused with Error 11262 when a group holds more than one selected
    // file in place.
    bool DefineNewMasters();
    void ResetAnomalyFlag();
    // Every pair of selected files of each group; the number of pairs stored.
    int32_t ForceAsNotSimilar();
    // Only for exactly two selected files stored as a pair: whether it was
    // taken out.
    bool CancelForceAsNotSimilar();
    // True when the dialog ended with OK.
    bool RenameItem(TScanItem* item);
    void RenameSelected();
    // The shown file of the path: the exact path first, then one that
    // differs only in letter case; Warning 11740 when none is shown.
    TScanItem* LocateItem(QString path);
    // A second call on the file it plays stops the player.
    void InternalPlayer(TScanItem* item);
    // The selection assistant, with the clicked file's name and folder
    // (ScanGridSelectItems.cpp).
    void ShowSelectionAssistant(const TScanItem* clicked);

private:
    TScanGridModel& m_model;
    TGridCommandSite& m_site;
    TGridDesktop& m_desktop;
};
