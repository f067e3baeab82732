#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The program's own reader of INI texts (the diagnostics start file, theme
// settings). Sections in square brackets, lines "name=value". Section and
// value names compare without case (ASCII); the first occurrence of a
// section or of a name inside it wins. Values are trimmed, lose one pair of
// enclosing double or single quotes, and are cut at kMaxIniValueLength
// characters. Lines starting with ";" are comments; lines without "=" and
// lines before the first section are ignored. There are no escapes. Lines
// may end in CR, LF or CR LF.
constexpr qsizetype kMaxIniValueLength = 2047;

class TIniFile {
public:
    TIniFile() = default;
    explicit TIniFile(const QString& text);

    bool HasSection(const QString& section) const;
    // How many distinct names the section holds; 0 for a missing section.
    int32_t KeyCount(const QString& section) const;
    // The value, or none when the section or the name is missing.
    std::optional<QString> Value(const QString& section, const QString& name) const;
    // The value as a strict integer: an optional sign and decimal digits
    // only, within 64 bits; none otherwise.
    std::optional<int64_t> Integer(const QString& section, const QString& name) const;

private:
    struct Entry {
        QString Name; // folded
        QString Value;
    };
    struct Section {
        QString Name; // folded
        std::vector<Entry> Entries;
    };
    const Section* find(const QString& section) const;

    std::vector<Section> m_sections;
};

// A strict decimal integer (see TIniFile::Integer).
std::optional<int64_t> ParseStrictInteger(const QString& text);
