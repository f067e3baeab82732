#include "ui/results/ScanGridContentPass.h"

#include "ui/results/ScanGridModel.h"

namespace {

// Posted by the worker to its own target; wParam 1 when it went to its end.
constexpr uint32_t kContentPassEnded = 1;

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

bool TScanGridContentPass::Start()
{
    if (m_worker.joinable() || m_model.RefuseWhenBusy())
        return false;
    m_cancel = false;
    m_filesDone = 0;
    // Busy until the end is handled on the main thread: nothing changes the
    // groups the worker walks.
    m_model.SetJobRunning(true);
    const platform::WindowHandle target = m_target.handle();
    m_worker = std::thread([this, target] {
        const bool finished
            = m_model.HighlightContent(m_cancel, [this](int32_t files) { m_filesDone.fetch_add(files); });
        platform::postMessage(target, kContentPassEnded, finished ? 1 : 0, 0);
    });
    return true;
}

void TScanGridContentPass::Finish(bool finished)
{
    if (m_worker.joinable())
        m_worker.join();
    m_model.SetJobRunning(false);
    if (m_done)
        m_done(finished);
}
