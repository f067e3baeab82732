#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// The 8-bit texts that the program makes itself and then hashes, scrambles or
// compares are Windows-1252, read and written through this one table, so they
// give the same bytes whatever the system's locale.
namespace cp1252 {

// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// read as the C1 controls of the same number, as Windows does.
QChar toUnicode(uint8_t byte);
QString toUnicode(QByteArrayView bytes);

// A character outside Windows-1252 becomes "?".
QByteArray fromUnicode(const QString& text);

} // namespace cp1252
