#include "ui/results/ScanGridContentPass.h"

#include "model/ScanGroupItems.h"
#include "settings/Lang.h"
#include "ui/results/ScanGridFileCommands.h"
#include "ui/results/ScanGridModel.h"

namespace {

// Posted by the worker to its own target; wParam 1 when it went to its end.
constexpr uint32_t kContentPassEnded = 1;
constexpr int32_t kCollectingDataText = 11314;

int32_t visibleFiles(const std::vector<TGroupItems*>& groups)
{
    int32_t files = 0;
    for (const TGroupItems* group : groups)
        files += group->CountVisible();
    return files;
}

} // namespace

TScanGridContentPass::TScanGridContentPass(TScanGridModel& model, std::function<void(bool)> done)
    : m_model(model)
    , m_done(std::move(done))
    , m_target([this](uint32_t message, uintptr_t wParam, intptr_t, std::unique_ptr<platform::MessagePayload>) {
        if (message == kContentPassEnded)
            Finish(wParam != 0);
    })
{
}

TScanGridContentPass::~TScanGridContentPass()
{
    if (m_worker.joinable()) {
        m_cancel = true;
        m_worker.join();
        m_model.SetJobRunning(false);
    }
}

bool TScanGridContentPass::Start(bool showPanel)
{
    if (m_worker.joinable() || m_model.RefuseWhenBusy())
        return false;
    m_cancel = false;
    m_filesDone = 0;
    // Busy until the end is handled on the main thread: nothing changes the
    // groups the worker walks.
    m_model.SetJobRunning(true);
    const std::atomic<bool>* panelCancel = nullptr;
    int32_t total = 0;
    m_panelShown = showPanel && m_panel != nullptr;
    if (m_panelShown) {
        total = visibleFiles(m_model.Groups());
        m_panel->ShowWaitPanel(GetLangText(kCollectingDataText));
        m_panel->SetWaitProgress(0, total);
        panelCancel = m_panel->CancelFlag();
    }
    const platform::WindowHandle target = m_target.handle();
    m_worker = std::thread([this, target, panelCancel, total] {
        const bool finished = m_model.HighlightContent(m_cancel, [&](int32_t files) {
            const int32_t done = m_filesDone.fetch_add(files) + files;
            if (m_panelShown)
                m_panel->SetWaitProgress(done, total);
            if (panelCancel != nullptr && panelCancel->load())
                m_cancel = true;
        });
        platform::postMessage(target, kContentPassEnded, finished ? 1 : 0, 0);
    });
    return true;
}

void TScanGridContentPass::Finish(bool finished)
{
    if (m_worker.joinable())
        m_worker.join();
    if (m_panelShown)
        m_panel->HideWaitPanel();
    m_panelShown = false;
    m_model.SetJobRunning(false);
    if (m_done)
        m_done(finished);
}
