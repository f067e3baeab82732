#pragma once

// The grid's three queue-fed workers (thumbnails, media information,
// metadata). A worker never calls the grid: each finished job posts the
// grid's message with the file as wParam, and the grid repaints on the main
// thread. Until the extraction itself exists a job only reports back.

#include "foundation/ThreadPause.h"
#include "platform/Messages.h"

#include <cstdint>

class TScanItem;

class TStackExtractGridTh : public TStackTh {
public:
    // `capacity` jobs may wait; each done job posts `doneMessage` to `grid`.
    TStackExtractGridTh(int32_t capacity, platform::WindowHandle grid, uint32_t doneMessage);
    ~TStackExtractGridTh() override;

    // Queues the file; false when the queue is full or holds it already.
    bool PushItem(TScanItem* item);

protected:
    void ProcessItem(void* job) override;
    void FreeItem(void*) override {}

private:
    const platform::WindowHandle m_grid;
    const uint32_t m_doneMessage;
};
