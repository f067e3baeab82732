#pragma once

#include <cstdint>

class TGroupPool;
class TScanItem;

// A path that reaches its file through something else: a symbolic link, or a
// portable device read through a folder (a declared device, a mount). It is
// never one of the file's own names.
bool ReachesFileThroughOther(const TScanItem& item);

// One file reached through several paths (symbolic links to it, a link
// followed into a folder, a bind mount, a device read through a folder that
// is searched too): only one path stands for the file in the comparison,
// chosen from the paths alone so that neither the order of the checked
// folders nor the timing of the identification threads changes it:
// - a path of the file's own (not through another, ReachesFileThroughOther)
//   wins over every other; among such paths the least one in code-point
//   order; when the file has further names (hard links) every own path
//   stays, since hard links are grouped;
// - with other paths only (a target outside the scanned folders), the least.
// Every other path is set aside for this scan (process state "cannot be
// processed", in memory only): it is never hashed, never grouped, and gets no
// one-item group either, so the file never shows twice and the pair test never
// meets one file on both sides, whichever path would have come first.
// Returns how many paths were set aside.
int32_t SetAsideOtherPathsOfOneFile(TGroupPool& pool);
