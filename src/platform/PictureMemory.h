#pragma once

// Memory for pictures of tens of megabytes. Written for the first time, a
// picture costs the kernel one fault per 4 KiB page, and on some machines
// (virtual ones above all) those faults take longer than decoding the
// picture; memory that may be backed by huge pages takes one per 2 MiB.
// Smaller pictures are Qt's own.

#include <QImage>

namespace platform {

// A new picture of that size and format, its pixels not yet written; null
// when the memory cannot be had, as QImage's own constructor answers.
QImage newPicture(int width, int height, QImage::Format format);

// Advice that the whole huge pages inside memory Qt allocated itself (a
// window's backing store) be backed by huge pages when first written; what
// lies outside them keeps small ones. Whether the kernel took the advice:
// false for memory below one huge page, or where it allows none.
bool preferHugePages(const uchar* start, qsizetype bytes);

} // namespace platform
