#pragma once

// The pictures the full-screen viewer shows for a file without one of its
// own: images and files of other kinds, videos, audio. Decoded once, on
// whichever thread asks first: the viewer's worker asks after its first
// decode, so that the main thread finds them made.

#include <QImage>

#include <cstdint>

// The picture of the kind (FT_AUDIO, FT_VIDEO, any other); thread-safe.
const QImage& ViewerKindPicture(uint8_t kind);
