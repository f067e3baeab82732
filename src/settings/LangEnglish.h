#pragma once

#include "settings/LangTable.h"

// The program's own texts, in English, built into the program. Entries 1 to
// 10 identify the table as the others do: 1 "<LANGUAGE>", 2 "<Zentrovo>",
// 4 the language's name, 5 to 7 the texts' version, revision and date, 8 the
// code page they were once written for (kept as data), 10 the primary
// language identifier.
const TLangTablePtr& EnglishLangTable();
