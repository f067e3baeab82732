#pragma once

#include <QByteArray>

#include <cstdint>

// Base64 with the standard alphabet and '=' padding (RFC 4648), for the
// parameters of web requests and the pictures stored in audio comments.
// Decoding never fails: it stops at the first '=' or at the first character
// outside the alphabet (line breaks included) and keeps what it decoded so
// far. Byte strings and 8-bit texts are both QByteArray.

QByteArray Base64EncodeBuffer(const void* bytes, int32_t count);
QByteArray Base64DecodeBuffer(const char* characters, int32_t count);
QByteArray Base64DecodeString(const QByteArray& text);

QByteArray Base64EncodeAnsi(const QByteArray& text);
QByteArray Base64DecodeAnsi(const QByteArray& text);

// '+' becomes '-', '/' becomes '_', and every '=' goes. The decoders above
// do not read this form back: they stop at its first '-' or '_'.
QByteArray Base64ToUrlSafe(const QByteArray& text);
