#pragma once

#include "settings/LangTable.h"

#include <QByteArray>

#include <cstdint>
#include <map>

// The program's own texts, in English, built into the program. Entries 1 to
// 10 identify the table as the others do: 1 "<LANGUAGE>", 2 "<Zentrovo>",
// 4 the language's name, 5 to 7 the texts' version, revision and date, 8 the
// code page they were once written for (kept as data), 10 the primary
// language identifier.
const TLangTablePtr& EnglishLangTable();

// The same texts as entries of UTF-8 bytes: the build writes them into the
// English language file of the language package.
std::map<uint16_t, QByteArray> EnglishLangEntries();
