#include "platform/PictureReader.h"

#include "platform/ImageFileBytes.h"
#include "platform/PlatformError.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace platform {

namespace {

// Larger pictures are refused before their pixels are allocated.
constexpr int kLargestPictureMegabytes = 1024;

QImage readFrom(const QByteArray& data, const QByteArray& format, const char* what)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(kLargestPictureMegabytes);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw PlatformError(std::string(what) + ": " + reader.errorString().toStdString());
    return image;
}

} // namespace

QImage ReadGifFirstFrame(const QByteArray& data)
{
    const QImage frame = readFrom(data, QByteArrayLiteral("gif"), "GIF");
    QImage composed(frame.size(), QImage::Format_RGB888);
    composed.fill(Qt::white);
    QPainter painter(&composed);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, frame);
    painter.end();
    return composed;
}

QImage ReadPicture(const QString& path)
{
    return readFrom(readImageFileBytes(path), QByteArray(), "picture");
}

QImage ReadPicture(const QByteArray& data)
{
    return readFrom(data, QByteArray(), "picture");
}

} // namespace platform
