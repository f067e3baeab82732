#pragma once

// A file's picture for showing on a screen, decoded straight into the one
// picture that is kept: no bitmap in between and no full-size copy. With a
// box, JPEG files are decoded by the library's scaled DCT at the smallest
// of 1/8, 1/4 and 1/2 that still covers the picture fitted in the box
// (turned as its EXIF orientation says), their rows shrunk as they come to
// the exact size the viewer shows; embedded previews are decoded at such a
// fraction too, through the EXIF reader's decoder installed below, and the
// caller shrinks them; HEIF pictures, decoded whole by the library, are
// shrunk likewise as their rows are converted. PNG, FFmpeg's stills and the
// formats of Qt's readers are decoded whole by their libraries' fastest
// way, rows converted in bulk; the decoder codes without such a way go
// through GetImage.

#include "decode/GetImage.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

struct IdCard;

struct TScreenPicture {
    // GetImage's status: 1 loaded, others none (Picture null).
    int32_t Status = 0;
    // 32-bit (Format_RGB32, or premultiplied with alpha), as stored: not
    // turned. At least the box's fit of the picture (a JPEG file's exactly
    // that), or at full size.
    QImage Picture;
    // The stored picture's own size, which Picture may be a reduction of.
    QSize FullSize;
    // GetImage's rotation of the picture (90 for EXIF orientation 8, 180
    // for 3, 270 for 6).
    int32_t Rotation = 0;
};

// The EXIF reader sits above decoding: the start-up installs its decoder of
// embedded previews for a box, which answers as LoadScreenPicture (status 2:
// no suitable preview, 3: failed; FullSize the preview's own size). Without
// one, previews go through GetImage's preview decoder at their full size.
using TExifPreviewScreenDecoder = TScreenPicture (*)(const QString& path, const sGetImageOptions& options,
                                                     QSize box);
void SetExifPreviewScreenDecoder(TExifPreviewScreenDecoder decoder);

// The picture of a file of kind `card` by the decoder code of `options`,
// as GetImage would load it, with its fall-backs. `box` (the screen) may let
// the decoder stop short of the full size; an empty box asks for the full
// size. What GetImage's decoders let pass, passes.
TScreenPicture LoadScreenPicture(const QString& path, const IdCard& card, const sGetImageOptions& options, QSize box);

// The denominator (1, 2, 4 or 8) a JPEG of `full` size is decoded at so
// that it still covers its fit in `box`: the largest whose size, rounded up
// as libjpeg rounds it, is at least the fitted size. `quarterTurn` when the
// picture is shown turned by a quarter, which fits it the other way round.
// An empty box, or a picture that fits in it, gives 1.
int ScreenJpegScale(QSize full, QSize box, bool quarterTurn);

// The size, as stored, that a picture of `full` size (as stored) is shown
// at in `box` with Resize on (ViewerFitSize of the upright picture); `full`
// itself for an empty box.
QSize ScreenFitSize(QSize full, QSize box, bool quarterTurn);
