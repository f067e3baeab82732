#include "ui/look/ThemesPngx.h"

#include "foundation/CharCryptBuffers.h"
#include "foundation/widgets/CharCryptPictures.h"

const QByteArray& PngxKey()
{
    // A fixed xorshift sequence: arbitrary bytes, none of them zero, so that
    // no stretch of a picture is stored as it is.
    static const QByteArray key = [] {
        QByteArray bytes(991, '\0');
        uint32_t state = 0x5A17C3E9u;
        for (char& b : bytes) {
            do {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
            } while ((state & 0xFF) == 0);
            b = char(state & 0xFF);
        }
        return bytes;
    }();
    return key;
}

QImage ReadPngxImage(const QString& path)
{
    sByteBuffer buffer;
    if (ReadFileToBuffer(buffer, path) != 0)
        return {};
    XorBuffer(buffer, PngxKey());
    QImage image;
    if (LoadGraphicFromBuffer(buffer, image, "PNG") != 0)
        return {};
    return image;
}

int32_t WritePngxFile(const QString& sourcePath, const QString& pngxPath)
{
    sByteBuffer buffer;
    if (ReadFileToBuffer(buffer, sourcePath) != 0)
        return 1;
    XorBuffer(buffer, PngxKey());
    return WriteBufferToFile(buffer, pngxPath) == 0 ? 0 : 1;
}
