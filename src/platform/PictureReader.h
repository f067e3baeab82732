#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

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

// What a picture's header tells without decoding its pixels.
struct PictureHeader {
    bool bValid = false; // the header was read
    QByteArray Format;   // "jpeg", "png", ...
    int32_t Width = 0;
    int32_t Height = 0;
    // The EXIF orientation code 1 to 8 as the picture stores it (1 when it
    // stores none); 0 when the format has no orientation.
    uint8_t Orientation = 0;
};

// Never throws: a header that cannot be read gives bValid false.
PictureHeader ReadPictureHeader(const QByteArray& data);
// The same from a file, opened by its name's bytes and read only as far as
// its header; bValid false too when it cannot be opened.
PictureHeader ReadPictureFileHeader(const QString& path);

} // namespace platform
