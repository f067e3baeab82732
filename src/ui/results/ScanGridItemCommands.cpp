#include "ui/results/ScanGridItemCommands.h"

#include "foundation/Logs.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemPaths.h"
#include "platform/FileNames.h"
#include "settings/Lang.h"
#include "ui/results/ScanGridFileCommands.h"
#include "ui/results/ScanGridModel.h"

#include <set>

void TScanGridModel::DefineMaster(TScanItem* item)
{
    TGroupItems* group = item && item->GroupState ? item->GroupState->Group : nullptr;
    if (group == nullptr || group->Items().front() == item)
        return;
    const TScanItem* former = group->SetMaster(item);
    m_masterVolume += item->Size;
    m_masterVolume -= former->Size;
}

TGridItemCommands::TGridItemCommands(TScanGridModel& model, TGridCommandSite& site, TGridDesktop& desktop)
    : m_model(model)
    , m_site(site)
    , m_desktop(desktop)
{
}

void TGridItemCommands::OpenItem(TScanItem& item, bool associatedProgram)
{
    const QString path = item.GetAnalysisPath();
    if (m_desktop.OpenFile(path, associatedProgram))
        ZT_LOG(QStringLiteral("ShellExecute succeeded"), LOG_VERBOSE, platform::displayName(path), -1);
    else
        ZT_LOG(QStringLiteral("ShellExecute failed!"), LOG_WARNING, platform::displayName(path), -1);
}

bool TGridItemCommands::OpenSelectedItems(const QString& maxFilesText)
{
    bool number = false;
    const int32_t most = maxFilesText.trimmed().toInt(&number);
    if (!number) {
        // Input the user typed never escapes as a conversion error.
        m_site.Message(60702, GetMessageText(60702, {maxFilesText}), kMsgDlgError, nullptr);
        return false;
    }
    const std::vector<TScanItem*> items = m_model.SelectedItems();
    int32_t n = int32_t(items.size());
    if (most != 0)
        n = std::min(n, most);
    for (int32_t i = 0; i < n; ++i)
        OpenItem(*items[size_t(i)], true);
    return true;
}

void TGridItemCommands::ShowLocation(TScanItem& item)
{
    if (!m_desktop.ShowInFileManager(GetDisplayPath(item)))
        ZT_LOG(QStringLiteral("ShellExecuteEx failed!"), LOG_WARNING, item.GetLogText(2), -1);
}

void TGridItemCommands::ShowProperties(TScanItem& item)
{
    if (!m_desktop.ShowProperties(GetDisplayPath(item)))
        ZT_LOG(QStringLiteral("ShellExecuteEx failed!"), LOG_WARNING, item.GetLogText(2), -1);
}

void TGridItemCommands::CopyPathsToClipboard()
{
    QStringList paths;
    for (const TScanItem* item : m_model.SelectedItems())
        paths.append(GetItemPathFileName(*item));
    m_desktop.SetClipboardText(paths.join(u'\n'));
}

bool TGridItemCommands::Blacklist()
{
    if (m_site.Message(12216, GetMessageText(12216), kMsgDlgConfirmation, nullptr) != kModalResultYes)
        return false;
    for (const TScanItem* item : m_model.SelectedItems())
        m_desktop.AddToBlacklist(GetItemPathFileName(*item));
    return true;
}

void TGridItemCommands::DefineMaster(TScanItem& item)
{
    if (m_model.RefuseWhenBusy())
        return;
    m_model.DefineMaster(&item);
    m_desktop.RefreshCounters();
}

bool TGridItemCommands::DefineNewMasters()
{
    if (m_model.RefuseWhenBusy())
        return false;
    const std::vector<TScanItem*> items = m_model.SelectedItems();
    if (items.empty())
        return false;
    for (const TScanItem* item : items) {
        const TGroupItems* group = item->GroupState->Group;
        if (group != nullptr && group->CountSelected(true) > 1) {
            m_site.Message(11262, GetMessageText(11262), kMsgDlgError, nullptr);
            return false;
        }
    }
    for (TScanItem* item : items)
        m_model.DefineMaster(item);
    m_desktop.RefreshCounters();
    return true;
}

void TGridItemCommands::ResetAnomalyFlag()
{
    m_model.ResetFailedMarks(true);
    m_site.Repaint();
}

int32_t TGridItemCommands::ForceAsNotSimilar()
{
    for (const TGroupItems* group : m_model.Groups()) {
        std::vector<TScanItem*> chosen;
        group->GetSelectedItems(chosen);
        if (chosen.size() == 1)
            return 0;
    }
    if (m_site.Message(12216, GetMessageText(12216), kMsgDlgConfirmation, nullptr) != kModalResultYes)
        return 0;
    std::vector<const TScanItem*> first;
    std::vector<const TScanItem*> second;
    for (const TGroupItems* group : m_model.Groups()) {
        std::vector<TScanItem*> chosen;
        group->GetSelectedItems(chosen);
        for (size_t i = 0; i < chosen.size(); ++i) {
            for (size_t j = i + 1; j < chosen.size(); ++j) {
                first.push_back(chosen[i]);
                second.push_back(chosen[j]);
            }
        }
    }
    if (first.empty())
        return 0;
    const QString lines = m_desktop.AddNeverSimilarPairs(first, second);
    ZT_LOG(QStringLiteral("Add to similarity as no similar"), LOG_INFO, lines, -1);
    return int32_t(first.size());
}

bool TGridItemCommands::CancelForceAsNotSimilar()
{
    const std::vector<TScanItem*> items = m_model.SelectedItems();
    if (items.size() != 2 || !m_desktop.IsNeverSimilarPair(*items[0], *items[1]))
        return false;
    if (m_site.Message(12216, GetMessageText(12216), kMsgDlgConfirmation, nullptr) != kModalResultYes)
        return false;
    const QString key = m_desktop.RemoveNeverSimilarPair(*items[0], *items[1]);
    ZT_LOG(QStringLiteral("Remove from similarity "), LOG_INFO,
           items[0]->GetLogText(2) + u' ' + items[1]->GetLogText(2) + QStringLiteral(" -> ") + key, -1);
    return true;
}

bool TGridItemCommands::RenameItem(TScanItem* item)
{
    if (item == nullptr || m_desktop.RenameItem(*item) != 1)
        return false;
    m_site.Repaint();
    return true;
}

void TGridItemCommands::RenameSelected()
{
    m_desktop.RenameItems(m_model.Groups(), [this] {
        m_model.ResetEveryFailedMark();
        m_site.Repaint();
    });
    // Renamed files show their new names, failed ones their mark.
    m_site.Repaint();
}

TScanItem* TGridItemCommands::LocateItem(QString path)
{
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    TScanItem* exact = nullptr;
    TScanItem* folded = nullptr;
    for (const TGroupItems* group : m_model.Groups()) {
        for (TScanItem* item : group->Items()) {
            const QString candidate = GetItemPathFileName(*item);
            if (exact == nullptr && candidate == path)
                exact = item;
            else if (folded == nullptr && candidate.compare(path, Qt::CaseInsensitive) == 0)
                folded = item;
        }
    }
    TScanItem* found = exact != nullptr ? exact : folded;
    if (found == nullptr || IsItemHidden(*found->GroupState)) {
        m_site.Message(11740, GetMessageText(11740), kMsgDlgWarning, nullptr);
        m_site.Repaint();
        return nullptr;
    }
    m_model.GoToItem(found);
    m_site.Repaint();
    return found;
}

void TGridItemCommands::InternalPlayer(TScanItem* item)
{
    if (item == nullptr)
        return;
    const QString key = GetKeyText(*item);
    const QString wav = m_desktop.PlayerCacheFolder() + u'/' + key + QStringLiteral(".wav");
    if (m_desktop.IsPlaying(key)) {
        m_desktop.StopPlayer();
        return;
    }
    const QString source = m_desktop.FileExists(wav) ? wav : item->GetAnalysisPath();
    if (m_desktop.Play(source, key))
        return;
    if (!m_desktop.DecodeToWav(*item, wav) || !m_desktop.Play(wav, key))
        ZT_LOG(QStringLiteral("Internal Player failed!!"), LOG_WARNING, item->GetLogText(2), -1);
}
