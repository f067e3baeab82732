#pragma once

#include <QString>

#include <cstdint>

// One line that names the running program: name or abbreviation, version,
// package kind and bit width, joined by `separator`.
//   type 1: "ZTV", type 2: "Zentrovo", any other value: no name.
//   flags bit 0: add the package kind; the other bits mean nothing.
//   withBits: add the bit width, "x64" when compact, else "(64 bits)".
// Examples: the log's first line (1, true, " ", 3, true) gives
// "ZTV v13.004 SRC x64"; the main window's caption (2, false, "  ", 2, true)
// gives "Zentrovo  v13.004  (64 bits)".
QString GetProductText(int32_t type, bool compact, const QString& separator, int32_t flags, bool withBits);
