#pragma once

#include "foundation/CharCryptBuffers.h"

#include <QImage>

#include <cstdint>

// Pictures held in a byte buffer (theme pictures once unmasked). Both answer
// 0 when the picture loaded and 1 when the bytes are no such picture; the
// buffer never changes, and the image only on success.

// `format` names the one format to accept ("PNG"...).
int32_t LoadGraphicFromBuffer(const sByteBuffer& buffer, QImage& graphic, const char* format);
// The format is recognised from the bytes.
int32_t LoadPictureFromBuffer(const sByteBuffer& buffer, QImage& picture);
