#pragma once

#include "foundation/FileHasher.h"

class TGroupItems;
class TScanItem;

// Byte-by-byte comparison of files found identical by their content hashes.
// A 32-bit hash (HashAlgo 1, CRC-32) leaves collisions plausible among many
// files of one size, so the groups it made are marked (bNeedsByteCheck) and
// confirmed here before any job that deletes, moves or replaces a file.

enum class TByteCompare {
    Identical,
    Different, // sizes or bytes differ now
    Failed,    // a file could not be read (logged)
    Stopped,   // the stop flag was set
};

// Reads both files as they are now (a link's target, a local copy for an
// archive entry or a device object) and compares them byte for byte.
TByteCompare CompareItemBytes(TScanItem& a, TScanItem& b, const TCancelFlag* stop);

// Compares every other item of the group with its master. When all are
// identical the group's mark is cleared; otherwise it stays and the answer
// is the first failing comparison's.
TByteCompare ConfirmGroupBytes(TGroupItems& group, const TCancelFlag* stop);
