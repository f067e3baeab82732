/*
 * Implements TMainMaintenance for the running program, along with the free functions the
 * maintenance commands share. TfMain::Maintenance creates the program's implementation on first
 * use, and SetMaintenance puts another in its place. ClearCacheAll asks once when requested, then
 * runs the three clearings in order. A refusal of the database step is only shown to the user and
 * does not stop the other two.
 */
#include "ui/main/config/MainMaintenance.h"

#include "engine/Scan2ForceSimilarity.h"
#include "foundation/Crashfiles.h"
#include "foundation/Logs.h"
#include "platform/RegistryError.h"
#include "settings/Lang.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/Main.h"
#include "ui/main/config/MainImmediateSettings.h"

#include <QPlainTextEdit>

namespace {

class TProgramMaintenance : public TMainMaintenance {
public:
    explicit TProgramMaintenance(TfMain& form)
        : m_form(form)
    {
    }

    void ClearCacheForceSimilarity() override
    {
        // A registry that cannot be written must not take the window down.
        try {
            TForceSimilarity pairs(true);
            pairs.Clear();
        } catch (const RegistryError& error) {
            // The error text goes into the log detail, and return skips the success entry.
            ZT_LOG(QStringLiteral("Similarity cache not erased"), LOG_ERROR, QString::fromUtf8(error.what()), -1);
            return;
        }
        ZT_LOG(QStringLiteral("Similarity cache erased"), LOG_INFO, QString(), -1);
    }

    void ExcludedFilesClearAll() override
    {
        if (TCrashFiles* crashFiles = m_form.CrashFiles())
            crashFiles->ClearLists(TCrashFiles::AllLists);
        ZT_LOG(QStringLiteral("Excluded files cache erased (Crash + Processing + BlackList)"), LOG_INFO, QString(), -1);
        // The memo is reread after clearing so the page shows the emptied lists.
        RefreshExcludedFiles(m_form);
    }

private:
    TfMain& m_form;
};

} // namespace

std::unique_ptr<TMainMaintenance> MakeMainMaintenance(TfMain& form)
{
    return std::make_unique<TProgramMaintenance>(form);
}

TMainMaintenance& TfMain::Maintenance()
{
    if (!m_maintenance)
        m_maintenance = MakeMainMaintenance(*this);
    return *m_maintenance;
}

void TfMain::SetMaintenance(std::unique_ptr<TMainMaintenance> maintenance)
{
    m_maintenance = std::move(maintenance);
}

void RefreshExcludedFiles(TfMain& form)
{
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("mExcludedFiles"));
    TCrashFiles* crashFiles = form.CrashFiles();
    if (!memo)
        return;
    // The memo is cleared first, so it stays empty when there is no crash bookkeeping.
    memo->clear();
    if (crashFiles)
        memo->setPlainText(crashFiles->GetReport(true, false));
}

void ClearCacheAll(TfMain& form, bool ask)
{
    if (ask && ShowMsgDlg(GetMessageText(12216), mkConfirmation) != mrYes)
        return;
    // The result is not checked: a refusal is already shown to the user by the call itself.
    form.CacheCommands().ClearCacheDbLiteWhenReady();
    form.Maintenance().ClearCacheForceSimilarity();
    form.Maintenance().ExcludedFilesClearAll();
}
