#pragma once

struct TScanFileImageWork;
class TScanItem;

// Decodes the item's picture by the route its card names, samples it into
// the work's grid and writes sub-hashes 0 to 9 into the item's buffer (which
// holds ten). The sampler keeps the picture's information for the caller.
// Raises ExceptionEx when the picture cannot be decoded or its size is
// unusable; a side too short for the grid marks it with
// ScanMediaItem::kPictureTooSmallFlag.
void File2Hash(TScanFileImageWork& work, TScanItem& item);
