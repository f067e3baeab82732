#include "platform/PictureReader.h"

#include "platform/ImageFileBytes.h"
#include "platform/PlatformError.h"

#include "platform/FileNames.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <fcntl.h>
#include <unistd.h>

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

namespace {

// Qt's reading of the stored orientation back into its EXIF code.
uint8_t OrientationCode(QImageIOHandler::Transformations t)
{
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

} // namespace

namespace {

PictureHeader headerFrom(QIODevice& device)
{
    PictureHeader header;
    QImageReader reader(&device);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid())
        return header;
    header.bValid = true;
    header.Format = reader.format();
    header.Width = size.width();
    header.Height = size.height();
    if (reader.supportsOption(QImageIOHandler::ImageTransformation))
        header.Orientation = OrientationCode(reader.transformation());
    return header;
}

} // namespace

PictureHeader ReadPictureHeader(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return headerFrom(buffer);
}

PictureHeader ReadPictureFileHeader(const QString& path)
{
    const int fd = ::open(nameToBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return headerFrom(file);
}

} // namespace platform
