#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// How a JPEG is decoded: Quality uses the accurate integer DCT with smooth
// chroma upsampling; Speed the fast DCT with plain pixel replication.
enum class JpegPerformance { Quality, Speed };

// What JpegImage::DecodeToImage makes of a picture of the size its header
// gives: the DCT scale's denominator (1, 2, 4 or 8) and, when not empty, a
// size at most the decoded one that the rows are shrunk to as they come
// (PictureShrink), so that the decoded size is never kept whole.
struct JpegDecodeTarget {
    int ScaleDenom = 1;
    QSize Shrunk;
};

// A JPEG picture through libjpeg-turbo: decoded into top-down rows of
// blue, green, red bytes, width * 3 bytes each with no padding.
class JpegImage {
public:
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Bgr;

    // `scaleDenom` 1, 2, 4 or 8 decodes at that fraction of the size, as
    // libjpeg rounds it (up). Grey pictures come out as grey B = G = R;
    // CMYK and YCCK pictures are converted. Throws PlatformError for data
    // that is no JPEG or cannot be decoded to its end of rows; the picture
    // is then empty.
    void LoadFromMemory(const uint8_t* data, size_t size, int scaleDenom = 1,
                        JpegPerformance performance = JpegPerformance::Quality);
    void LoadFromFile(const QString& path, int scaleDenom = 1,
                      JpegPerformance performance = JpegPerformance::Quality);

    // The size the frame header states, read without decoding a pixel; an
    // invalid size when the data holds no readable header.
    static QSize FrameSize(const uint8_t* data, size_t size);

    // The picture decoded straight into the rows of one 32-bit picture
    // (Format_RGB32, PictureMemory's), several rows a call: the viewer's way
    // to a large photograph. `choose` gets the full width and height from
    // the header and answers the scale to decode at and the size to shrink
    // to; shrunk, the rows pass through one small band instead. Grey, CMYK
    // and YCCK pictures as LoadFromMemory. Throws PlatformError as
    // LoadFromMemory does, and for a shrunk size larger than the decoded.
    static QImage DecodeToImage(const uint8_t* data, size_t size,
                                const std::function<JpegDecodeTarget(int, int)>& choose,
                                JpegPerformance performance = JpegPerformance::Quality);

    // A baseline JPEG (not progressive) of `height` rows of `width` pixels
    // of 3 (B, G, R) or 4 (B, G, R, unused) bytes; `topRow` is the first
    // row and `rowStep` the distance to the next, negative for rows stored
    // bottom-up. `quality` 1 to 100. Throws PlatformError.
    static QByteArray Encode(const uint8_t* topRow, ptrdiff_t rowStep, int width, int height,
                             int bytesPerPixel, int quality);
};

} // namespace platform
