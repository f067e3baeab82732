#pragma once

#include "settings/LangTable.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <set>

// A language file ("LangDEx32.lng"): a table of texts by number, data only.
// Little-endian layout:
//   "ZLNG"            4 bytes, the mark of the format
//   version           uint16, 1
//   count             uint32, the number of entries
//   count entries     uint16 id, uint32 length, `length` bytes of UTF-8
// Ids are unique; nothing may follow the last entry.

inline constexpr char kLangFileSuffix[] = "x32.lng";

// The file's bytes for these entries.
QByteArray EncodeLangFile(const std::map<uint16_t, QByteArray>& entries);

// The table in `bytes`, or null with the reason in `error` when they are not
// a well-formed language file (every length is checked against the data).
TLangTablePtr DecodeLangFile(const QByteArray& bytes, QString& error);

// The same for a file; also null when it cannot be read or is too large to be
// one.
TLangTablePtr ReadLangFile(const QString& path, QString& error);

// Only the `wanted` entries of a file, for a caller that needs a few texts of
// many files: the entries are walked from the start, every length checked
// against the file's size, and the walk ends once each wanted entry is found,
// so that what follows is neither read nor judged. Of a long text only what
// the table keeps is read. Null with the reason when the file cannot be
// read, is too large to be a language file, or is damaged where it is walked.
TLangTablePtr ReadLangFileEntries(const QString& path, const std::set<uint16_t>& wanted, QString& error);
