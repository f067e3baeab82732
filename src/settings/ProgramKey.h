#pragma once

#include <QString>

// The program's key below the current user's registry root, "Software\Zentrovo",
// without a leading or trailing backslash. Every module keeps its values
// below it; the start-up's own location helper gives the same text.
QString ProgramRegistryKey();

// The program key, a backslash and `subKey` ("Stats", "Misc\WinCharReplacement").
QString ProgramSubKey(const QString& subKey);

// The program's version as its folders and texts write it: "13.004".
QString ProgramVersionText();
