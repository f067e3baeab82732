#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Questions about paths as texts: the program's own file, folder matching,
// protected system places, trash folders, leading levels, the nearest
// existing folder, and the characters a file name may not hold. Paths use
// "/" and carry no trailing separator, except the root "/".

// The running program's file, every "/./" reduced to "/".
QString GetExeFileName();
// The folder of GetExeFileName, without a trailing separator ("/" for the root).
QString GetExeFolder();

// The text before the count-th separator; the whole text when it holds fewer;
// "" for a count of 0 or less. LeadingPathLevels("/home/ann/x", 2) = "/home".
QString LeadingPathLevels(const QString& path, int count);

// Mode 0: the path is the folder; 1: the folder or below it; 2: strictly
// below it. Other modes: false. Without `exact` the platform's path policy
// decides about case (paths are case-sensitive on Linux). A folder that ends
// with the separator (the root) contains every path that starts with it.
bool MatchPathToFolder(const QString& folder, const QString& path, int mode, bool exact);

// 0 when equal ignoring case; else the difference of the first pair of
// characters that differ once both are lowered, or of the lengths when one
// text begins the other.
int CompareTextNoCase(const QString& a, const QString& b);

// True when the path lies in a protected system place. The folder table is
// taken from the environment once per run.
bool IsSystemLocation(const QString& path);

// True when the path is a trash folder: the home trash, or at the root of a
// mounted file system ".Trash", ".Trash-<uid>" or "$Recycle.Bin" (any case).
bool IsRecycleBinPath(const QString& path);
// The same for the entry `child` of the folder `parent` (a trailing separator
// on the parent is allowed).
bool IsRecycleBinFolder(const QString& parent, const QString& child);

// The path when it is an existing folder (links followed), else the nearest
// existing folder above it; "" when none is found.
QString NearestExistingFolder(const QString& path);

// Every item becomes `text` followed by the item's characters from the
// 1-based `position` on.
void ReplaceListItemsPrefix(QStringList& list, int position, const QString& text);

// The 0-based position of the first character that a file name may not hold
// (NUL, '"', '*', '/', ':', '<', '>', '?', '\', '|'); -1 when there is none.
int FindForbiddenChar(const QString& text);

// Replaces every NUL, '"', '*', ':', '<', '>', '?', '|' and '\' with the given
// character; with `alsoSeparator` the path separator "/" too, so a folder path
// keeps its levels without it.
void ReplaceForbiddenChars(QString& text, QChar replacement, bool alsoSeparator);

// A copy of the text with each of the nine forbidden characters replaced by
// the first character of its WinCharReplacement setting (a setting that is
// empty, or whose character could not stand in a name itself, gives way to
// its built-in default). Replacements are not replaced again.
QString ApplyWinCharReplacement(const QString& text);

// Whether a name the program makes can be one entry of a folder: 0, or 123
// for "", ".", "..", a separator or NUL in it, or 206 when its bytes on disk
// exceed 255.
uint32_t CheckNewFileName(const QString& name);
