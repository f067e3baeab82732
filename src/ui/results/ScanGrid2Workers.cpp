#include "ui/results/ScanGrid2Workers.h"

TStackExtractGridTh::TStackExtractGridTh(int32_t capacity, platform::WindowHandle grid, uint32_t doneMessage)
    : TStackTh(capacity)
    , m_grid(grid)
    , m_doneMessage(doneMessage)
{
}

TStackExtractGridTh::~TStackExtractGridTh()
{
    Shutdown();
}

bool TStackExtractGridTh::PushItem(TScanItem* item)
{
    return Push(item, false, true) == PUSH_QUEUED;
}

void TStackExtractGridTh::ProcessItem(void* job)
{
    platform::postMessage(m_grid, m_doneMessage, reinterpret_cast<uintptr_t>(job), 0);
}
