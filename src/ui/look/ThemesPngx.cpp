#include "ui/look/ThemesPngx.h"

#include "foundation/CharCryptBuffers.h"
#include "platform/RegularFile.h"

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

QImage DecodePngxBytes(QByteArray bytes)
{
    const QByteArray& key = PngxKey();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    return QImage::fromData(bytes, "PNG");
}

QImage ReadPngxImage(const QString& path)
{
    QByteArray bytes;
    QString problem;
    if (platform::readRegularFile(path, kMaxThemePictureBytes, bytes, problem) != platform::RegularFileRead::Read)
        return {};
    return DecodePngxBytes(std::move(bytes));
}

int32_t WritePngxFile(const QString& sourcePath, const QString& pngxPath)
{
    sByteBuffer buffer;
    if (ReadFileToBuffer(buffer, sourcePath) != 0)
        return 1;
    XorBuffer(buffer, PngxKey());
    return WriteBufferToFile(buffer, pngxPath) == 0 ? 0 : 1;
}
