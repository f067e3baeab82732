#pragma once

#include "platform/RegistryTree.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The registry file's text. Every key, the root included, is
//   {"name": ..., "values": [{"name", "type", "data"}, ...], "keys": [...]}
// in insertion order. "type" is the Windows type name; REG_DWORD data is a
// number 0..4294967295, REG_QWORD a decimal string, REG_SZ and REG_EXPAND_SZ
// a string, REG_MULTI_SZ an array of strings and REG_BINARY base64. A lone
// surrogate (an escaped file-name byte) is written as \uDCxx, so it comes
// back unchanged.
namespace platform {

QByteArray registryToJson(const RegistryKey& root);

// The tree of a registry file, or null with the reason in `error` when the
// text is not one.
std::shared_ptr<RegistryKey> registryFromJson(const QByteArray& json, QString& error);

} // namespace platform
