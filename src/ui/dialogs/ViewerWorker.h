#pragma once

// The full-screen viewer's worker: one thread of the viewer's own that
// decodes the pictures, makes a missing video thumbnail and reads covers,
// so that the window answers keys, zoom and paints meanwhile. It owns the
// viewer's FFmpeg wrapper.
//
// One job runs at a time and one waits: a newer job takes the waiting one's
// place. Each result goes to the main thread through the receiver, by a
// queued call that dies with the receiver.
//
// A viewer that the user closes does not wait: its worker is abandoned, the
// abort flag stops an FFmpeg decode early, and the thread frees what it
// holds and ends on its own once the job in hand is over; its result is
// dropped, and the program's end joins the thread. A viewer that goes with
// its grid waits for that end, since the grid's files go next.

#include "platform/ProgramThread.h"
#include "ui/dialogs/ViewerDecode.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

class QObject;

class TViewerWorker {
public:
    // Runs on the worker; LoadViewerPicture unless a test or bench puts its own.
    using TDecode = std::function<TViewerPicture(const TViewerJob& job, TViewerCodec& codec)>;
    // Runs on the main thread with each job's item, picture (null: none
    // could be had, the reason logged) and whether it asked for the full size.
    using TDone = std::function<void(TScanItem* item, const TViewerPicture& picture, bool fullSize)>;

    TViewerWorker(QObject* receiver, TDone done, TDecode decode = LoadViewerPicture);
    // Abandons the worker.
    ~TViewerWorker();
    // Abandons the worker and joins its thread.
    void StopAndWait();
    TViewerWorker(const TViewerWorker&) = delete;
    TViewerWorker& operator=(const TViewerWorker&) = delete;

    // Queues the job in place of the waiting one, which is answered (its
    // Item null when none waited): that job will never run.
    TViewerJob Submit(TViewerJob job);

    // Workers whose thread has not ended yet, abandoned ones included.
    static int32_t Running();
    // Waits up to `ms` for every worker's thread to end; whether they did.
    // For tests and benchmarks: the program's end joins them.
    static bool WaitAllEnded(int32_t ms);

private:
    struct TShared;
    static void Run(std::shared_ptr<TShared> shared);

    std::shared_ptr<TShared> m_shared;
    platform::ProgramThread m_thread;
};
