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

// How far a walk for a few entries goes. The entries that name a language
// are numbered 1 to 10, and the encoder writes entries in the order of their
// numbers, so entry 8 is at the latest the ninth of a file it wrote: the
// language file the build makes ends its entry 8 at byte 100, and nine
// entries as long as the table keeps (4096 bytes) would end before 37 KiB.
// A file that does not name its language within these bounds is not walked
// further: one of millions of empty entries would cost seconds at every
// start.
inline constexpr uint32_t kLangHeadEntries = 64;
inline constexpr qint64 kLangHeadBytes = 64 * 1024;

// Only the `wanted` entries among the first kLangHeadEntries entries and
// kLangHeadBytes bytes of a file, for a caller that needs a few texts of many
// files: the entries are walked from the start, every length checked against
// the file's size, and the walk ends once each wanted entry is found, so
// that what follows is neither read nor judged. Of a long text only what the
// table keeps is read. `stoppedAtBound` tells whether the walk ended at those
// bounds with a wanted entry not found. Null with the reason when the file
// cannot be read, is too large to be a language file, or is damaged where it
// is walked.
TLangTablePtr ReadLangFileEntries(const QString& path, const std::set<uint16_t>& wanted, bool& stoppedAtBound,
                                  QString& error);
