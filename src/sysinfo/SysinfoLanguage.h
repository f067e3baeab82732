#pragma once

#include <QString>

#include <cstdint>

// The user's interface language as Windows numbers it: a primary language
// identifier (7 German, 9 English, 25 Russian, ...) and a sub-language
// identifier. Texts and defaults that depend on the user's language pick
// them by the primary identifier.

// The primary identifier of a language tag ("de-DE", "pt_BR", "zh-Hans-CN",
// "C"); 0 (neutral) for a language without one here.
int32_t PrimaryLanguageIdOf(const QString& languageTag);

// The first of the user's interface languages (LANGUAGE, else LC_ALL,
// LC_MESSAGES or LANG, as Qt reads them). `primary` gets its primary
// identifier; `sub` gets 1 (the language's default) for a known language
// and 0 otherwise, since Linux locales carry no Windows sub-language. The text
// is "0x" and the primary identifier in at least two upper-case hexadecimal
// digits, " 0x" and the sub-language the same way: "0x09 0x01" for English.
QString GetUILanguageText(int32_t* primary = nullptr, int32_t* sub = nullptr);
