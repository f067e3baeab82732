#pragma once

#include "foundation/FileHasher.h"
#include "foundation/HashSettings.h"

#include <QString>

#include <cstdint>
#include <optional>

// The content hashes that tell files of equal size apart without reading
// them whole: the first 4096 bytes, the whole file continued from that, and
// a sample of chunks continued from it. The algorithm, chunk size and gap
// ramp come from `settings`; MurmurHash3 keeps its first 64-bit word.
//
// A file of size 0 is never opened: its hashes are 0. Failures raise
// ExceptionEx (a file shortened while it is read among them). The answer is
// empty when `cancel` is set at the end of the call, since a stopped walk's
// value means nothing.

// A file that a first-block hash left open for the whole-file hash that may
// follow: that hash reads it without opening and examining its path again.
// Closed when the object goes.
struct TFileKeptOpen {
    platform::FileHandle File;
    // The file's size at its open.
    int64_t SizeAtOpen = 0;
};

// What a listing saw of a file. Given one, a hash that opens the path
// compares what the open reached: another file (Device and Inode, when not
// 0), or the file with another size or last-write time, raises ExceptionEx
// with kErrorFileChanged before a byte is read, so that no hash describes
// content that the listed size does not.
struct TListedFile {
    uint64_t Size = 0;
    uint64_t LastWriteTime = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;
};

// With `keep`, the file is left open in it after the hash (a file of size 0
// is never opened).
std::optional<uint64_t> HashFirstBlock(const QString& path, uint64_t fileSize, const THashSettings& settings,
                                       const TCancelFlag* cancel, TFileKeptOpen* keep = nullptr,
                                       const TListedFile* listed = nullptr);

// Continues `firstBlock` from offset 4096 when it is known, else hashes the
// file from its start. When `kept` holds the file open, that is read (and
// then closed) in place of opening the path.
std::optional<uint64_t> HashWholeFile(const QString& path, uint64_t fileSize, std::optional<uint64_t> firstBlock,
                                      const THashSettings& settings, const TCancelFlag* cancel,
                                      TFileKeptOpen* kept = nullptr, const TListedFile* listed = nullptr);

std::optional<uint64_t> HashSampled(const QString& path, uint64_t fileSize, uint64_t firstBlock,
                                    const THashSettings& settings, const TCancelFlag* cancel,
                                    const TListedFile* listed = nullptr);

// Bytes skipped between the sampled hash's chunks: 0 up to the first ramp
// point, the straight line to the second, then the second point's gap;
// a multiple of 1024.
uint32_t SampledHashGap(uint64_t fileSize, const THashSettings& settings);
