#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The program's own text scrambler. It hides texts from a casual look (log
// records, words the program keeps in its data); it is no protection against
// anyone who has the table below.
namespace CharCrypt {

// Shared by Encode and Descramble. Changing any value makes every stored
// record and every scrambled log unreadable.
extern const std::array<uint16_t, 255> kScrambleTable;
// Hides the key in the header of an encoded text.
constexpr uint16_t kKeyMask16 = 0x0577;
// Hides the key in the header word of a stored record.
constexpr uint8_t kKeyMask8 = 0x24;

// The longest text Encode takes, in UTF-16 code units.
constexpr qsizetype kMaxEncodedLength = 65535;

// Scrambles a text under a fresh random key. The result is two header units,
// (key ^ kKeyMask16) ^ length and key ^ kKeyMask16, then the scrambled text,
// as long as the text. Throws ExceptionEx for a text longer than
// kMaxEncodedLength.
QString Encode(const QString& text);
// The same for `count` code units at `text`; a count of -1 reads up to the
// terminating zero.
QString Encode(const char16_t* text, qsizetype count = -1);

} // namespace CharCrypt

// Unscrambles a stored record: a little-endian header word (high byte the
// record key ^ kKeyMask8, low byte the high byte ^ count), then count
// scrambled bytes. The 8-bit text is Windows-1252.
QString Descramble(const uint8_t* record);
