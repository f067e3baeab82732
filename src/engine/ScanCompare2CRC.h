#pragma once

#include "db/DBLiteDescTables.h"
#include "foundation/ExceptionEx.h"
#include "foundation/FileHasher.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TScanItem;
struct TFileKeptOpen;

// The content hashes of a scan item, by the numbers callers ask for them
// with: CRC1 the first 4096 bytes, CRC2 the whole file, CRC3 sampled chunks,
// and CRC1 with CRC2 together. Any other number computes nothing. Each hash
// is kept in the item's row image and its file row, with the algorithm of
// the item's scan (HashAlgo); a hash made by another algorithm counts as
// absent.
enum : int32_t {
    kHashFirstBlock = 1,
    kHashWholeFile = 2,
    kHashSampled = 3,
    kHashFirstAndWhole = 12,
};

// A stop flag is a worker's termination flag: every operation here tests it
// after each hashing step and, once it is set, stores nothing more and
// reports no identity. It may be null.

// An ExceptionEx about one item's file, with the item, so that a catcher can
// tell which file failed. Catchers of ExceptionEx catch it too.
class ExceptionExOfItem : public ExceptionEx {
public:
    ExceptionExOfItem(const ExceptionEx& raised, TScanItem* item) : ExceptionEx(raised), Item(item) {}
    TScanItem* Item = nullptr;
};

// Two paths that reach one and the same name of one file: a link and the
// file it points to (or another link to it), one file seen twice through a
// bind mount or through a device read from a folder. Deleting either would
// delete the other's content, so such items are never paired. Two hard links
// are two names of one file and stay pairable, unless one side reached its
// file through a link or a device (ReachesFileThroughOther). The exact pool
// keeps one path per file before it compares anything
// (SetAsideOtherPathsOfOneFile); this test is the pair test's own guard.
bool AreTwoPathsOfOneFile(const TScanItem& a, const TScanItem& b);

// Whether the item holds that hash now, made by its scan's algorithm: from
// its row; for an item without a row (no cache, or no row could be made),
// as computed in this scan.
bool HasContentHash(const TScanItem& item, int32_t kind);
// The value of hash 1, 2 or 3 while HasContentHash answers true; else 0.
uint64_t ContentHashValue(const TScanItem& item, int32_t kind);

// The identity test: equal compared sizes, then equal CRC1, and, above 4096
// bytes, equal CRC2. Without `sampledFirst` an existing difference of CRC3 is
// a fast reject when CRC2 is not known on both sides. With `sampledFirst`,
// two known CRC2 decide at once; otherwise CRC3 is computed as a fast reject
// and equal CRC3 is confirmed by CRC2, since a sample never proves identity.
// Hashing failures raise (RetreiveData); a stop answers false.
bool Compare2CRC(TScanItem& a, TScanItem& b, bool sampledFirst, const TCancelFlag* stop);

// The file rows that RetreiveData makes for a worker's items hashed without
// one. Each worker waited for each row, in a queue with every other worker's;
// given a batch it queues the row and hashes its next file meanwhile. Until
// `Finish` (or the destructor) has waited for them, the batch's items are
// the caller's alone: their row images hold their hashes and their rows may
// not be made yet. A row that another thread made meanwhile gets the hashes
// as a held row would.
//
// A batch made with `postLater` queues nothing until `Post`: an item whose
// whole file is hashed next is then left out (`Forget`), and that hash makes
// its row with both hashes at once, instead of a row made with the first
// and written again with the second.
class TRowCreations {
public:
    explicit TRowCreations(bool postLater = false);
    ~TRowCreations();
    TRowCreations(const TRowCreations&) = delete;
    TRowCreations& operator=(const TRowCreations&) = delete;

    // Queues the row of an item just hashed without one (RetreiveData's).
    void Add(TScanItem& item);
    // Rows not made here: a later hash of these items makes them.
    void Forget(std::vector<const TScanItem*> items);
    // Queues every row not yet queued; later ones are queued at once.
    void Post();
    // Posts, then waits for every row.
    void Finish() noexcept;

private:
    static constexpr size_t kMaxPending = 256;
    struct Pending;
    void Start(Pending& pending);

    std::vector<std::unique_ptr<Pending>> pending_;
    bool postLater_;
};

// Makes sure the item has the hash of `kind`, from its row or by computing
// it. The item's file row is held from before it is read until after the
// hash is written, so that threads hashing one file wait for each other and
// then find the hash in the row. Any failure marks the item as not
// processable in this scan and gives the row back. A file that vanished or
// cannot be opened or read is left out quietly (SkipItemOnReadFailure logs
// and counts it); any other failure raises ExceptionEx: one from below comes
// back as ExceptionExOfItem with the item's log text added to its dump.
// `file` (may be null) keeps the item's file open between its hashes: a
// first-block hash leaves the file open there, a whole-file hash reads the
// file open there instead of opening the path.
// With `creations`, the row of an item that had none is queued there and
// made while the caller goes on (see TRowCreations).
void RetreiveData(TScanItem& item, int32_t kind, const TCancelFlag* stop, TFileKeptOpen* file = nullptr,
                  TRowCreations* creations = nullptr);

// Computes the missing hashes of `kind` and stores them in the row image and,
// when the item has a row, in its file row. The caller holds the row when it
// has one. Files of at most 4096 bytes get CRC2 = CRC1 without a second read.
void CalculateItemCRC(TScanItem& item, int32_t kind, const TCancelFlag* stop);

// Hashes the item's file (a link's target, an archive entry's or device
// object's local copy) with the scan's algorithm: kind 1 its first 4096
// bytes; kind 2 the whole file, continuing `seed` (CRC1) from offset 4096
// when given; kind 3 the sampled chunks from offset 4096 continuing `seed`.
// Empty when stopped; raises ExceptionEx when the file cannot be read.
// `file` as for RetreiveData.
std::optional<uint64_t> HashItemFile(TScanItem& item, int32_t kind, std::optional<uint64_t> seed,
                                     const TCancelFlag* stop, TFileKeptOpen* file = nullptr);
