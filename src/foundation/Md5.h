#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// MD5 digests (RFC 1321) as 32 lower-case hexadecimal digits, or as a 64-bit
// number read from half of them: machine identifiers and the section name of
// the diagnostics start file. Texts are hashed as their Windows-1252 bytes,
// so a digest is the same whatever the system's locale.

// Holds nothing: every digest builds its own context, so one object may
// serve any number of threads.
class TMd5 {};

void Md5Create(TMd5*& md5);
// Frees the object; the pointer keeps its (now invalid) value.
void Md5Free(TMd5*& md5);

QByteArray Md5Digest(const TMd5* md5, const void* bytes, int32_t count);
// A character outside Windows-1252 is hashed as "?".
QByteArray Md5DigestText(const TMd5* md5, const QString& text);

// Digits 17 to 32 of the digest text, or 1 to 16 with `firstHalf`, as a
// signed 64-bit number: the high eight digits are the high word and the low
// eight the low word, the low word counting as signed. A group of digits that
// is missing or not hexadecimal counts as 0.
int64_t Md5HexToNumber(const QByteArray& digest, bool firstHalf);
int64_t Md5DigestNumber(const TMd5* md5, const QString& text, bool firstHalf);
