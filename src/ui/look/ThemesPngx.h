#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Theme pictures stored scrambled (".pngx"): a PNG file XOR-ed with a fixed
// key of 991 bytes, the key repeated from the file's first byte. The same
// key serves the program and the tool that writes theme pictures; changing
// it makes every shipped .pngx unreadable.
const QByteArray& PngxKey();

// Far beyond any picture a theme ships: no theme picture is read further.
inline constexpr qsizetype kMaxThemePictureBytes = 32 << 20;

// The picture of a .pngx file's bytes: a null image when they are not a PNG
// once unscrambled.
QImage DecodePngxBytes(QByteArray bytes);
// The same of a file: also null when it is missing, unreadable or no
// regular file.
QImage ReadPngxImage(const QString& path);

// The theme tool's side: writes the scrambled copy of a picture file. 0 on
// success, 1 when the source cannot be read or the target written.
int32_t WritePngxFile(const QString& sourcePath, const QString& pngxPath);
