#pragma once

// What the full-screen viewer shows of a file, made on the viewer's worker:
// the picture of an image, the cached thumbnail of a video (made first when
// missing), the cover of an audio file. The worker has copies of what it
// reads of the item, taken on the main thread, where files are renamed.

#include "filekinds/IdCardsCard.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class TAVcodec;
class TScanItem;

struct TViewerJob {
    // Only the video thumbnail and a local copy use the item itself.
    TScanItem* Item = nullptr;
    // The file's path; empty for archive entries and device objects, whose
    // local copy the worker makes.
    QString Path;
    IdCard Card;
    // The screen in device pixels, taken on the main thread.
    QSize Screen;
};

// The viewer's own FFmpeg wrapper, made on the worker at its first use, so
// that missing FFmpeg libraries fail only the files that need them.
class TViewerCodec {
public:
    explicit TViewerCodec(const std::atomic<bool>* abort);
    ~TViewerCodec();
    // Throws ExceptionEx while the FFmpeg libraries are not loaded.
    TAVcodec& Get(QSize screen);
    const std::atomic<bool>* AbortFlag() const { return m_abort; }

private:
    const std::atomic<bool>* m_abort;
    std::unique_ptr<TAVcodec> m_codec;
};

// The file's picture, reduced to the screen and upright; a null image when
// there is none. What a decoder throws passes on.
QImage LoadViewerPicture(const TViewerJob& job, TViewerCodec& codec);

// A decoded picture as it is shown and cached: with the setting Resize on,
// shrunk to fit the screen; then turned by its EXIF orientation (6 right,
// 8 left, 3 half a turn, others as it is).
QImage FinishViewerPicture(QImage picture, uint8_t orientation, QSize screen);
