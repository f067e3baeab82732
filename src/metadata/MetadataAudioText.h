#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// Helpers shared by the audio tag readers.
namespace audiotag {

// A whole text read as one decimal integer, as the year and track fields
// need: leading blanks and a sign are allowed, anything after the digits
// fails ("5/12", "2004-05-01"). Answers nothing on failure or overflow of
// 32 bits.
std::optional<int32_t> WholeInteger(const QString& text);

// 8-bit tag text (ID3v1 fields, APE numbers): UTF-8 when valid, else
// Windows-1252. The field is whole, so a UTF-8 sequence left open at its end
// ("Caf\xE9") makes it Windows-1252 rather than a cut text.
QString WholeFileText(QByteArrayView bytes);

// Removes trailing NUL characters.
QString WithoutTrailingNuls(QString text);

// ASCII-only case mapping for format keys, whatever the locale.
QString AsciiUpper(const QString& text);
QString AsciiLower(const QString& text);

// Position of the first zero byte in [from, end), or `end` when none.
size_t FindZeroByte(const uint8_t* data, size_t from, size_t end);
// Position of the first 16-bit zero at from, from + 2, ... wholly before
// `end`; `end` when none.
size_t FindZeroUnit(const uint8_t* data, size_t from, size_t end);

} // namespace audiotag
