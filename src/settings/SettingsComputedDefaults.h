#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The defaults that are worked out each time the defaults are set.

// The base name of the language library for the user's interface language
// ("LangDE", ...; "LangEN" for a language without one).
QString DefaultLangDll();

// The theme of a first start, which also stands in for a stored theme name
// that names no theme.
QString DefaultThemeName();

// Where a copy or move to separate folders starts: the user's home folder.
QString DefaultLastDestPath();

// The installation's time stamp (a Windows file time), 0 when there is none.
// The start-up knows where the install marker lies and hands its reader in;
// until then the time is 0.
uint64_t DefaultInstallTS();
void SetInstallTimeSource(std::function<uint64_t()> source);
