#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// How a JPEG is decoded: Quality uses the accurate integer DCT with smooth
// chroma upsampling; Speed the fast DCT with plain pixel replication.
enum class JpegPerformance { Quality, Speed };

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

    // The picture decoded straight into the rows of one 32-bit picture
    // (Format_RGB32), several rows a call, with no copy in between: the
    // viewer's way to a large photograph. `chooseScale` gets the full width
    // and height from the header and answers the denominator 1, 2, 4 or 8
    // to decode at. Grey, CMYK and YCCK pictures as LoadFromMemory. Throws
    // PlatformError as LoadFromMemory does.
    static QImage DecodeToImage(const uint8_t* data, size_t size, const std::function<int(int, int)>& chooseScale,
                                JpegPerformance performance = JpegPerformance::Quality);

    // A baseline JPEG (not progressive) of `height` rows of `width` pixels
    // of 3 (B, G, R) or 4 (B, G, R, unused) bytes; `topRow` is the first
    // row and `rowStep` the distance to the next, negative for rows stored
    // bottom-up. `quality` 1 to 100. Throws PlatformError.
    static QByteArray Encode(const uint8_t* topRow, ptrdiff_t rowStep, int width, int height,
                             int bytesPerPixel, int quality);
};

} // namespace platform
