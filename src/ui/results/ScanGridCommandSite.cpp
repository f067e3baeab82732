#include "ui/results/ScanGridCommandSite.h"

#include "engine/Scan.h"
#include "engine/ScanCompare2CRCBytes.h"
#include "foundation/LibGenLinks.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItemGroupState.h"
#include "settings/Lang.h"
#include "ui/look/MsgDlg.h"
#include "ui/results/ScanGrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

TScanGridCommandSite::TScanGridCommandSite(TScan& scan, TScanDrawGrid& grid)
    : m_scan(scan)
    , m_grid(&grid)
{
}

TScanGridCommandSite::~TScanGridCommandSite()
{
    EndJob();
}

void TScanGridCommandSite::EndJob()
{
    if (m_job.Joinable()) {
        StopTasks();
        m_job.Join();
    }
}

template <class T>
T* TScanGridCommandSite::Control(const char* name) const
{
    return m_grid ? m_grid->window()->findChild<T*>(QLatin1String(name)) : nullptr;
}

bool TScanGridCommandSite::IsCmdLineScan() const
{
    return m_scan.bAutoStarted;
}

int32_t TScanGridCommandSite::Message(int32_t, const QString& text, int32_t kind, const char* remembered)
{
    return ShowMsgDlg(text, kind, -1, -1, remembered ? Control<QComboBox>(remembered) : nullptr);
}

int32_t TScanGridCommandSite::RememberedIndex(const char* remembered) const
{
    const QComboBox* combo = Control<QComboBox>(remembered);
    return combo ? combo->currentIndex() : 0;
}

QString TScanGridCommandSite::StorageFolder() const
{
    const QLineEdit* edit = Control<QLineEdit>("eTrash");
    return edit ? edit->text() : QString();
}

bool TScanGridCommandSite::AlsoDeleteEmptySystemDirs() const
{
    const QAbstractButton* box = Control<QAbstractButton>("cbAlsoDeleteEmptySystemDirs");
    return box && box->isChecked();
}

bool TScanGridCommandSite::AutoHideEmptyGroups() const
{
    return gAutoHideEmptyGroups.load();
}

QStringList TScanGridCommandSite::FoldersToScan() const
{
    return m_scan.Paths;
}

bool TScanGridCommandSite::IdenticalContent() const
{
    const TScanCriteria& criteria = m_scan.Criteria();
    return criteria.Mode == smIdentical && criteria.bCompareContent;
}

uint32_t TScanGridCommandSite::TestSymbolicLinks(const QString& folder)
{
    return TestSymbolicLinkCreation(folder, 0);
}

void TScanGridCommandSite::ShowWaitPanel(const QString& text)
{
    m_cancel = false;
    if (m_scan.Page)
        m_scan.Page->ShowWaitPanel(true, text, &m_cancel);
}

void TScanGridCommandSite::HideWaitPanel()
{
    if (m_scan.Page)
        m_scan.Page->ShowWaitPanel(false, QString(), nullptr);
}

void TScanGridCommandSite::SetWaitProgress(int32_t done, int32_t total)
{
    // Called on the job's thread: the bar is changed on the main thread.
    if (m_grid)
        QMetaObject::invokeMethod(
            m_grid.data(),
            [this, done, total] {
                if (m_scan.Page)
                    m_scan.Page->SetWaitProgress(done, total);
            },
            Qt::QueuedConnection);
}

void TScanGridCommandSite::AddVolume(uint64_t bytes)
{
    m_scan.AddVolume(bytes);
}

void TScanGridCommandSite::Relayout()
{
    if (m_grid)
        m_grid->Relayout();
}

void TScanGridCommandSite::Repaint()
{
    if (!m_grid)
        return;
    m_grid->viewport()->update();
    m_grid->RefreshStatusItem();
}

void TScanGridCommandSite::ReplaceDeletedMasters()
{
    if (!m_grid)
        return;
    const int32_t remembered = RememberedIndex("cbConfirmMasterFileReplacement");
    if (m_grid->Model().ReplaceDeletedMasters(nullptr, IdenticalContent(), remembered, [this](int32_t textId) {
            return Message(textId, GetMessageText(textId), kMsgDlgConfirmation, nullptr) == kModalResultYes;
        }) > 0)
        Repaint();
}

void TScanGridCommandSite::StartThread(std::function<void()> work, std::function<void()> done)
{
    // The last job's thread had told its end before this one could start.
    m_job.Join();
    m_job.Start("Grid job", [work = std::move(work), done = std::move(done), grid = m_grid] {
        work();
        // The end runs on the main thread, and only while the grid lives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done, grid] {
                if (grid)
                    done();
            },
            Qt::QueuedConnection);
    });
}

bool TScanGridCommandSite::SameBytes(const TJobEntry& entry)
{
    return entry.Item != nullptr && entry.MasterItem != nullptr &&
           CompareItemBytes(*entry.Item, *entry.MasterItem, nullptr) == TByteCompare::Identical;
}
