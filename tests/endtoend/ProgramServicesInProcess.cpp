#include "ProgramServicesInProcess.h"

#include "app/InitExeScanStart.h"
#include "foundation/Stringsbank.h"
#include "platform/Locations.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/Tip.h"
#include "ui/main/config/MainDefaultConfiguration.h"
#include "ui/main/folders/MainLocationWindow.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/main/form/MainTexts.h"

#include <QPushButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>

#include <memory>
#include <utility>

namespace endtoend {

bool RunUntil(const std::function<bool()>& done, int boundMs)
{
    QDeadlineTimer deadline(boundMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void Settle(int ms)
{
    QDeadlineTimer pause(ms);
    while (!pause.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int32_t ProgramServicesInProcess::AnswerOk(TfMsgDlg&)
{
    return mrOk;
}

int32_t ProgramServicesInProcess::AnswerYesWhereOffered(TfMsgDlg& dialog)
{
    const QPushButton* yes = dialog.Button(mrYes);
    return yes != nullptr && !yes->isHidden() ? mrYes : mrOk;
}

ProgramServicesInProcess::ProgramServicesInProcess(Answer answer, const MoreHooks& moreHooks)
    : m_store(platform::configDir() + QStringLiteral("/registry.json"))
    , m_tables(m_folders.db(), 7)
{
    platform::RegistryStore::setGlobalForTests(&m_store);
    SetDefaultSettings(true);
    // Nothing here may reach the machine's network.
    Settings.ScanOnStart.store(0);
    Settings.EnumNetEnabled.store(0);
    Settings.EnumIpScanEnabled.store(0);
    // As a scan tool starts: FFmpeg, then the scan services and the other
    // media libraries, without which a media search refuses to start.
    m_mediaLibraries = StartHeadlessScanServices();
    gStringsBank = new TStringsBank(true);
    auto lang = std::make_shared<TLang>(m_home.path(), QStringLiteral("<Zentrovo>"));
    lang->SetSource(3);
    SetLang(lang);
    m_tables.StartOpenDb(0, false);
    m_cacheOpened = zt::test::waitForOpening(m_tables) == DBLiteTableSet::kOpenReady;
    gDBLiteTableSet.store(&m_tables);
    SetMsgDlgExecHook([this, answer = std::move(answer)](TfMsgDlg& dialog) {
        m_shown << dialog.Message()->text();
        return answer(dialog);
    });
    // A tip waits for its OK as a modal window; the run goes on as after one.
    SetTipExecHook([](TfTip&) {});
    // The steps the program's start installs, but for those that need its
    // unpacked packages (themes, fonts) or a person (crash reports).
    MainCreateHooks() = {};
    MainCreateHooks().LocationView = [](TfMain& form) { return MakeMainLocationView(form); };
    MainCreateHooks().DefaultConfiguration = [](TfMain& form) { DefaultConfiguration(form); };
    MainCreateHooks().SetMainTexts = [](TfMain& form) { SetMainTexts(form); };
    if (moreHooks)
        moreHooks(MainCreateHooks());
}

ProgramServicesInProcess::~ProgramServicesInProcess()
{
    MainCreateHooks() = {};
    SetMsgDlgExecHook(nullptr);
    SetTipExecHook(nullptr);
    gDBLiteTableSet.store(nullptr);
    SetLang(nullptr);
    delete std::exchange(gStringsBank, nullptr);
    StopHeadlessScanServices();
    TMainScanMakers::MediaPools() = nullptr;
    platform::RegistryStore::setGlobalForTests(nullptr);
}

} // namespace endtoend
