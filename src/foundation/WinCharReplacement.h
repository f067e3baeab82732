#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The characters that a file name may not hold on Windows file systems (vfat,
// NTFS, SMB shares), and the process-wide settings that replace them in the
// names the program makes. Only the first character of each text is used.
struct TWinCharReplacement {
    QString Slash;        // "/"
    QString BackSlash;    // "\"
    QString Colon;        // ":"
    QString Pipe;         // "|"
    QString Star;         // "*"
    QString QuestionMark; // "?"
    QString DoubleQuote;  // '"'
    QString Sup;          // ">"
    QString Inf;          // "<"
};

// One setting: its registry value name, the character it stands for, its
// built-in default and its place in the record.
struct TWinCharReplacementValue {
    const char* Name;
    char16_t Forbidden;
    char16_t Default;
    QString TWinCharReplacement::*Field;
};

// The registry key of the nine values, below the program's key.
inline constexpr char kWinCharReplacementKey[] = "Misc\\WinCharReplacement";

extern const std::array<TWinCharReplacementValue, 9> kWinCharReplacementValues;

TWinCharReplacement WinCharReplacementDefaults();

// The values in force; safe from any thread.
TWinCharReplacement GetWinCharReplacement();
void SetWinCharReplacement(const TWinCharReplacement& values);

// The registry keeps the texts as 8-bit Windows-1252; a character outside
// that code page is written as "?".
QByteArray WinCharReplacementToRegistry(const QString& text);
QString WinCharReplacementFromRegistry(const QByteArray& bytes);
