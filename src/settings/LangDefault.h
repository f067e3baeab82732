#pragma once

#include <QString>

#include <cstdint>

// The language choices made before any language file is read.

// The base name of the language file for a primary language identifier:
// "LangDE" 7, "LangES" 10, "LangFR" 12, "LangIT" 16, "LangJP" 17,
// "LangKO" 18, "LangNL" 19, "LangPL" 21, "LangPT" 22, "LangRU" 25, and
// "LangEN" for every other. The sub-language does not matter.
QString GetDefaultLangDll(uint32_t primaryLanguage, uint32_t subLanguage = 0);

// The message that the program is already running, in the user's interface
// language when it is one of the languages above, else in English: two
// sentences parted by CR LF CR LF. Built in: nothing is read for it.
QString GetAlreadyRunningText();
QString AlreadyRunningTextFor(uint32_t primaryLanguage);

// The folder of the language files: the working folder, then
// Exe/<version>/Lang/x32.
QString GetLangDllDir();

// The package the start-up installs the language files from: the install
// folder's Lang_x32.lib.
QString GetLangLibPath();

// "LangDE" <-> "LangDEx32.lng".
QString LangFileNameOf(const QString& baseName);
QString LangBaseNameOf(const QString& fileName);
