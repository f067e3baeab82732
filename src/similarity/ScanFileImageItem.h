#pragma once

struct TScanFileImageWork;
class TScanItem;

namespace ScanFileImage {

// Brings a comparable image item of the worker's batch up to date: its
// fingerprint's sub-hashes (the work's variant count of them) from its cache
// row, else from the row of a file with the same content, else by decoding
// the file; the row then holds all ten and the picture's information. An
// item whose row holds them is read without taking the row. The row is
// otherwise held by this thread while the item is worked on and given back
// on every exit. A user Stop leaves the row as it was and the item without
// sub-hashes, quietly. Failures leave as ExceptionEx.
void RetrieveData(TScanFileImageWork& work, TScanItem& item);

// Decodes and fingerprints the item into its buffer of ten sub-hashes, then
// stores them and the picture's information in the item and its row, which
// the caller holds. A file that cannot be decoded is stored as having no
// fingerprint (process state 1) and raises ExceptionEx. The file is marked
// in the crash bookkeeping while it is decoded.
void CalculateHash(TScanFileImageWork& work, TScanItem& item);

} // namespace ScanFileImage
