#pragma once

#include <QChar>
#include <QString>

// Cutting, comparing and joining paths as texts ("/" is the separator), and
// finding a free file name. Only UniqueFileName looks at the disk.

// The first free variant "<base> (k)<extension>" for k = 2, 3, …: the whole
// path with `fullPath`, else only its name. Any existing entry (file, folder,
// link, even a dangling one) counts as taken; the path itself is not tested.
// The extension starts at the last "." of the name that is not its first
// character, so hidden names stay hidden: ".profile" gives ".profile (2)".
QString UniqueFileName(const QString& path, bool fullPath);
// The variant k of that series, whether or not it exists.
QString NumberedFileName(const QString& path, int k);

// The path without its last n components: ParentPathLevels("/a/b/c", 2) =
// "/a". The root keeps its separator ("/a" gives "/"); nothing lies above
// the root or a name without separator: "".
QString ParentPathLevels(const QString& path, int n);

// The text after the n-th separator counted from the end; the whole path when
// there are fewer, when that separator is the first character, or for n <= 0.
QString PathTailAfterBackslash(const QString& path, int n);

// The text after the n-th separator counted from the start; "" when there are
// fewer; the whole path for n = 0.
QString PathAfterNthBackslash(const QString& path, int n);

// "//server" for a network path, "#Device" for a portable-device path, "/"
// for any other absolute path, "" for a relative one.
QString PathRoot(const QString& path);

// The last component, one trailing separator ignored: "/a/b/" gives "b",
// "/" gives "/", "abc" gives "abc".
QString ExtractLastName(const QString& path);

// Each folder gets a trailing separator, then: -1 when a contains b, 1 when b
// contains a, 3 when they are the same folder, 0 otherwise. Case follows the
// platform's path policy.
int ComparePathNesting(const QString& a, const QString& b);

// a and b with exactly one separator between them; b empty gives a, a empty
// gives "".
QString JoinWithSeparator(const QString& a, const QString& b, QChar separator);
QString JoinWithSlash(const QString& a, const QString& b);
