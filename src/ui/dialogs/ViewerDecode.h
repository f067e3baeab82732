#pragma once

// What the full-screen viewer shows of a file, made on the viewer's worker:
// the picture of an image, the cached thumbnail of a video (made first when
// missing), the cover of an audio file. The worker has copies of what it
// reads of the item, taken on the main thread, where files are renamed.

#include "filekinds/IdCardsCard.h"
#include "ui/dialogs/ViewerPicture.h"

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
    // The picture at its full size whatever the setting Resize says: the
    // user zoomed past the reduced one.
    bool FullSize = false;
    // For the viewer's scaler, in place of a file: the shown picture, to be
    // scaled to `ScaleTo`.
    QImage Source;
    QSize ScaleTo;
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

// The file's picture, reduced to the screen (unless the job asks for the
// full size) and upright; a null picture when there is none. A large JPEG
// is decoded straight at a fraction of its size near the screen's. What a
// decoder throws passes on.
TViewerPicture LoadViewerPicture(const TViewerJob& job, TViewerCodec& codec);

// The job's Source scaled to ScaleTo by one smooth scaling, as the viewer
// draws it in place of scaling the picture at each paint; its FullSize is
// the Source's size, which tells the copy of a reduced picture from the
// copy of the same file's full-size one.
TViewerPicture ScaleViewerPicture(const TViewerJob& job, TViewerCodec& codec);

// A decoded picture as it is shown and cached: with the setting Resize on,
// shrunk to fit the screen upright, by one smooth scaling; then turned by
// its EXIF orientation (6 right, 8 left, 3 half a turn, others as it is).
// `uprightFull` is the size the file's picture has upright when `picture`
// was decoded smaller than that; the fit is the full picture's, so that a
// reduced decode is shown at the size a full one would be.
QImage FinishViewerPicture(QImage picture, uint8_t orientation, QSize screen, QSize uprightFull = QSize());
