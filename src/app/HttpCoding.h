#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// The coding of the web exchange's parameters and payloads (the wire format
// is in HttpWire.h). Pure functions, on any thread.

// The largest payload a compressed answer may expand to.
constexpr int64_t kHttpPayloadCap = int64_t(4) << 20;

// Compress (when `zlib`), XOR with `key`, Base64, made URL-safe.
QByteArray EncodeParameter(const QByteArray& text, const QByteArray& key, bool zlib);

// "&P0=...&P1=..." or "&PZ0=..." for the texts' UTF-8; "" for none.
QString BuildQuery(const QStringList& parameters, const QByteArray& key, bool zlib);

// Base64 (up to its first character outside the alphabet), XOR with `key`,
// then decompress (when `zlib`, at most kHttpPayloadCap bytes). Raises
// ExceptionEx when the bytes are no whole zlib stream or expand too far.
QByteArray DecodePayload(const QByteArray& text, const QByteArray& key, bool zlib);
