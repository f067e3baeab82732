#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class TScanItem;

// Reads a file's media information at most once while its cache row keeps
// it. Returns at once for an item whose row holds it; otherwise takes the
// item's TF row (made when it has none), locked for this thread, reloads the
// item from it and runs `read` unless the row held the information already,
// with the locked row id (0 without a cache). The row is given back on every
// exit. A failure marks the item's information failed and leaves as
// ExceptionEx: one of `read` unchanged, any other as "RetrieveInfo" of the
// module `source`.
void ReadInfoOnceUnderRowLock(TScanItem& item, const QString& source, const std::function<void(uint64_t)>& read);
