#pragma once

#include <cstdint>

class TGroupPool;

// One file reached through several paths (symbolic links to it, a link
// followed into a folder, a bind mount): only one path stands for the file in
// the comparison, chosen from the paths alone so that neither the order of the
// checked folders nor the timing of the identification threads changes it:
// - a path that is not a link wins over every link; among such paths the least
//   one in code-point order; when the file has further names (hard links)
//   every name that is not a link stays, since hard links are grouped;
// - with links only (a target outside the scanned folders), the least link.
// Every other path is set aside for this scan (process state "cannot be
// processed", in memory only): it is never hashed, never grouped, and gets no
// one-item group either, so the file never shows twice and the pair test never
// meets one file on both sides, whichever path would have come first.
// Returns how many paths were set aside.
int32_t SetAsideOtherPathsOfOneFile(TGroupPool& pool);
