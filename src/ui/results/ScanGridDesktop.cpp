#include "ui/results/ScanGridDesktop.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecAudio.h"
#include "engine/Scan.h"
#include "engine/Scan2ForceSimilarity.h"
#include "foundation/ExceptionEx.h"
#include "foundation/LibGenLinks.h"
#include "foundation/LibclassPlayer.h"
#include "foundation/Logs.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItem.h"
#include "platform/FileFacts.h"
#include "platform/FileManagerShow.h"
#include "platform/FileOps.h"
#include "platform/Locations.h"
#include "ui/results/ScanGridProperties.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// A copy for each call: a service may clear itself while it runs.
TGridDesktopServices Services()
{
    return GridDesktopServices();
}

// The windows the grid has no builder for yet: the menu entry is there, the
// log says why nothing opens.
void LogNotAvailable(const QString& what)
{
    ZT_LOG(what + QStringLiteral(" is not available in this version."), LOG_INFO, QString(), -1);
}

} // namespace

TGridDesktopServices& GridDesktopServices()
{
    static TGridDesktopServices services;
    return services;
}

TScanGridDesktop::TScanGridDesktop(TScan& scan, QWidget* window)
    : m_scan(scan)
    , m_window(window)
{
}

bool TScanGridDesktop::OpenFile(const QString& path, bool associatedProgram)
{
    // The library's answer is true on failure.
    return !ExeDefaultProgramForFile(path, associatedProgram);
}

bool TScanGridDesktop::ShowInFileManager(const QString& path)
{
    return platform::showInFileManager(path);
}

bool TScanGridDesktop::ShowProperties(const QString& path)
{
    ShowItemProperties(path, m_window ? m_window->window() : nullptr);
    return true;
}

void TScanGridDesktop::SetClipboardText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void TScanGridDesktop::AddToBlacklist(const QString& path)
{
    if (const TGridDesktopServices services = Services(); services.AddToBlacklist)
        services.AddToBlacklist(path);
}

QString TScanGridDesktop::AddNeverSimilarPairs(const std::vector<const TScanItem*>& first,
                                               const std::vector<const TScanItem*>& second)
{
    if (!m_scan.ForceSimilarity)
        return QString();
    return m_scan.ForceSimilarity->AddPairs(first, second);
}

void TScanGridDesktop::RefreshCounters()
{
    m_scan.AddResultGroups(nullptr);
}

bool TScanGridDesktop::IsPlaying(const QString& key) const
{
    return IsMediaPlaying() && gMediaPlayer != nullptr && gMediaPlayer->Tag == key;
}

void TScanGridDesktop::StopPlayer()
{
    StopMediaPlayer();
}

bool TScanGridDesktop::Play(const QString& source, const QString& key)
{
    return PlayMediaFile(source, key) == 0;
}

bool TScanGridDesktop::DecodeToWav(TScanItem& item, const QString& wavPath)
{
    try {
        TAVcodec codec;
        sWavBuffer buffer;
        sAudioStreamInfo info{};
        if (codec.ProcessAudio(item, info, false, &buffer) != 0)
            return false;
        const qsizetype slash = wavPath.lastIndexOf(u'/');
        if (slash > 0 && platform::createFolders(wavPath.left(slash)) != 0)
            return false;
        // The writer answers true when it failed.
        return !WriteWavFile(buffer, wavPath);
    } catch (const ExceptionEx& error) {
        // Without the FFmpeg libraries there is no decoder.
        ZT_LOG_EXCEPTION(error);
        return false;
    }
}

QString TScanGridDesktop::PlayerCacheFolder() const
{
    return platform::workingCacheDir(QStringLiteral("Player"));
}

bool TScanGridDesktop::FileExists(const QString& path) const
{
    platform::FileFacts facts;
    return platform::readFileFacts(path, facts, true) == 0 && facts.isRegular;
}

bool TScanGridDesktop::IsNeverSimilarPair(const TScanItem& a, const TScanItem& b) const
{
    return m_scan.ForceSimilarity && m_scan.ForceSimilarity->IsForced(a, b);
}

QString TScanGridDesktop::RemoveNeverSimilarPair(const TScanItem& a, const TScanItem& b)
{
    return m_scan.ForceSimilarity ? m_scan.ForceSimilarity->RemovePair(a, b) : QString();
}

int32_t TScanGridDesktop::RenameItem(TScanItem& item)
{
    if (const TGridDesktopServices services = Services(); services.RenameItem)
        return services.RenameItem(m_scan, item);
    LogNotAvailable(QStringLiteral("Renaming"));
    return 2;
}

void TScanGridDesktop::RenameItems(const std::vector<TGroupItems*>& groups,
                                   const std::function<void()>& clearFailedMarks)
{
    if (const TGridDesktopServices services = Services(); services.RenameItems)
        services.RenameItems(m_scan, groups, clearFailedMarks);
    else
        LogNotAvailable(QStringLiteral("Renaming"));
}
