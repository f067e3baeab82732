#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// The pictures that no linked library decodes, through Qt's image readers.

// The first frame of a GIF, composed over white: transparent pixels become
// white, as the platform's GIF image draws them. Format_RGB888. Throws
// PlatformError for data that is no readable GIF.
QImage ReadGifFirstFrame(const QByteArray& data);

// Any picture format Qt reads (the system's imaging component), as stored:
// no EXIF turn is applied. Throws PlatformError when it cannot be read.
QImage ReadPicture(const QString& path);
QImage ReadPicture(const QByteArray& data);

} // namespace platform
