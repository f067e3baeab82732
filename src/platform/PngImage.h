#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A PNG picture through libpng, held as the platform's PNG image holds it:
// top-down rows of blue, green, red bytes (width * 3 each, no padding) and,
// when the picture has one, an alpha row per row (width bytes).
class PngImage {
public:
    int Width = 0;
    int Height = 0;
    // The file's colour type (0 grey, 2 RGB, 3 palette, 4 grey + alpha,
    // 6 RGB + alpha) and bit depth; what was created in memory: 2 or 6, 8.
    int ColorType = 2;
    int BitDepth = 8;
    std::vector<uint8_t> Bgr;
    std::vector<uint8_t> Alpha; // empty without an alpha channel

    bool HasAlpha() const { return !Alpha.empty(); }

    // Decodes every colour type and depth to 8-bit channels (16-bit samples
    // rounded); a transparent colour or palette entry becomes an alpha
    // channel. Throws PlatformError for data that is no PNG, is damaged or
    // truncated; the picture is then empty.
    void LoadFromMemory(const uint8_t* data, size_t size);
    void LoadFromFile(const QString& path);
    // The picture decoded straight into the rows of one 32-bit picture:
    // Format_ARGB32 (straight alpha) when it has or gains an alpha channel
    // as LoadFromMemory says, else Format_RGB32. Throws as LoadFromMemory.
    static QImage DecodeToImage(const uint8_t* data, size_t size);

    // An empty picture of that size without alpha (colour type 2).
    void Create(int width, int height);
    // Adds an alpha channel, fully opaque, when there is none (type 6).
    void CreateAlpha();
    // Drops the alpha channel (type 2): the colours stay as they are.
    void RemoveTransparency();

    // The picture as an 8-bit PNG file of colour type 2 or 6. Throws
    // PlatformError.
    QByteArray Encode() const;
};

} // namespace platform
