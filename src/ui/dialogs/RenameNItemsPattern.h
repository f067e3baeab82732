#pragma once

// The renaming pattern: tags in angle brackets that stand for values of one
// file (name parts, file date and time, size, counter, group number, media
// tags, picture size and codec), each with at most one modifier. A name is
// built again every time one is needed; nothing is cached.
//
// A pattern is untrusted input of any length: the builder never throws and
// never loops without end. A value that brings its own tag is searched again,
// at most kMaxTagSubstitutions times per name, after which the rest of the
// pattern is taken literally. At the end every "<", ">" and double quote is
// removed; nothing else is, so a built name still has to pass the rename's
// own check of one valid name.

#include <QString>

#include <cstdint>

class TScanItem;

// Recognised tags per name before the rest is taken as it stands.
constexpr int32_t kMaxTagSubstitutions = 256;
// No value grows past this many UTF-16 units (a name holds at most 255 bytes).
constexpr int32_t kMaxTagValueLength = 65536;

// Outcome of one file's rename, with the symbol the preview shows.
enum : int32_t {
    kRenameNotProcessed = 0,
    kRenameDone = 1,
    kRenameSkipped = 2,
    kRenameDoneWithSuffix = 3,
    kRenameFailed = 4,
};

// One selected file: its texts computed once from the item, when the
// dialog builds its list, plus the outcome of the rename run.
struct RenameEntry {
    // `item` may be renamed later; the entry's texts stay as they were.
    RenameEntry(TScanItem& item, int32_t seqIndex, int32_t groupNumber);

    TScanItem* Item;
    int32_t SeqIndex;
    int32_t GroupNumber;
    QString Folder;
    QString Name;
    QString NewName;
    int32_t Status = kRenameNotProcessed;
    uint32_t ErrorCode = 0;
    QString BaseName;
    QString Extension;
    QString ParentFolder;
    QString Year, Month, Day;
    QString Hour, Minute, Second;
    QString SizeB, SizeKB, SizeMB, SizeGB;

    QString GetStatusSymbol() const;
};

enum class TRenameTagCode : uint8_t {
    None,
    FileName, Extension, ParentFolder,
    Date, Year, Month, Day,
    Time, Hour, Minute, Second,
    SizeB, SizeKB, SizeMB, SizeGB,
    Counter, GroupNumber,
    Title, Album, Artist, Genre, Comment, MetaYear, Track, Model, MetaDate, MetaTime, Latitude, Longitude,
    Width, Height, Codec, CodecFamily,
};

struct RenameTag {
    TRenameTagCode Code = TRenameTagCode::None;
    QString Text;
    int32_t Digits = 0;
    int32_t Start = 0;
    int32_t Step = 0;
    int32_t PadWidth = 0;
    QString PadChar;
    QString OldText;
    QString NewText;
    int32_t SubStart = 0;
    int32_t SubLength = 0;
};

struct TTagSpan {
    qsizetype Start = -1;
    qsizetype End = -1;
};

// The new name (no folder) of one entry; may be empty or invalid.
QString BuildNewName(const QString& pattern, const RenameEntry& entry);
// The first ">" from `from` on, with the last "<" before it: (-1, -1) when
// there is none.
TTagSpan FindNextTag(const QString& text, qsizetype from = 0);
// The tag from text[start] ("<") to text[end] (">"). A number beyond 32 bits
// leaves the tag unrecognised.
RenameTag ParseTag(const QString& text, qsizetype start, qsizetype end);
// The tag's value in the entry, with its modifier applied.
QString TagValue(const RenameTag& tag, const RenameEntry& entry);
QString ApplyTagModifier(const RenameTag& tag, const QString& value);
