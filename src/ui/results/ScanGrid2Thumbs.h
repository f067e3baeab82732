#pragma once

// The results grid's thumbnail thread: takes the jobs the grid's paints
// queue (ScanGridThumbs.h), makes each file's thumbnail with the decoder its
// card names, stores it in the program's own thumbnail cache, sets the
// file's status and tells the grid by posted messages. It never touches a
// widget or a bitmap the grid holds.

#include "foundation/ThreadPause.h"
#include "ui/results/ScanGridThumbs.h"

#include <QSize>

#include <atomic>
#include <functional>
#include <memory>

class TAVcodec;
class TBitmapEx;

namespace platform {
class PngImage;
}

class TStackExtractThumbnailTh : public TStackTh {
public:
    static constexpr int32_t kCapacity = 40;

    // `screen`: the size HEIF thumbnails are kept at.
    explicit TStackExtractThumbnailTh(QSize screen);
    ~TStackExtractThumbnailTh() override;

    // Hands a job over: TStackTh's push answers. A job for a visible cell
    // (at the front) finding the queue full takes the place of the last
    // look-ahead job, which comes back through `evicted`.
    int32_t PushJob(TThumbnailJob* job, bool atFront, TThumbnailJob*& evicted);

    // The desktop's thumbnail of a file into the bitmap or the PNG: 0 made,
    // -1 still being made (ask again later), else failed. Injected by tests.
    std::function<int32_t(const QString& path, TBitmapEx* bitmap, platform::PngImage* png, int side)> Shell;
    // Run once when the worker starts; false refuses every push from then on.
    std::function<bool()> StartHook;
    // The clock of the shell's retry time.
    std::function<uint64_t()> Clock = ThumbSteadyMs;
    // Called on the thread before each decode; tests hold a job here.
    std::function<void(const TThumbnailJob&)> BeforeDecode;

protected:
    void ProcessItem(void* job) override;
    void FreeItem(void* job) override;
    int32_t InitThread() override;
    void TerminatedSet() override;

private:
    // The status the decoder leaves: 2 to 5.
    uint8_t Decode(const TThumbnailJob& job, const QString& path);
    uint8_t ShellThumbnail(const TThumbnailJob& job, const QString& path);

    const QSize m_screen;
    std::atomic<bool> m_abort{false};
    // Jobs queued and not yet taken, to tell when the queue runs empty.
    std::atomic<int32_t> m_waiting{0};
    std::unique_ptr<TAVcodec> m_avcodec;
};
