#pragma once

#include <cstdint>

// The local time zone, as the C library knows it (TZ, else /etc/localtime).
namespace platform {

// Seconds to add to a UTC time to get the local wall-clock time at that
// moment: the offset in force on that date, daylight saving included. 0 when
// the C library cannot tell.
int64_t localOffsetAt(int64_t utcSeconds);

// The UTC time of a local wall-clock time, with the offset in force on that
// date. A wall-clock time that a daylight-saving change skips or repeats takes
// one of the offsets around the change.
int64_t utcFromLocal(int64_t localSeconds);

// localOffsetAt for many times asked in a row on one thread, as a folder walk
// asks for each file's date: the C library's conversion takes a process-wide
// lock, which walk threads would queue on. It remembers a span of at most
// kMaxSpanSeconds whose two ends were asked and gave one offset, and answers
// times inside the span without asking; a time outside is asked and widens
// the span when it gives the same offset and stays within the limit.
//
// That relies on no two offset changes that undo each other lying within the
// limit; daylight-saving periods last weeks at the least. The zone is read as
// it was when the span was seen: an object lives for one walk, so that a zone
// changed between scans is followed. One object belongs to one thread.
class LocalOffsetCache {
public:
    static constexpr int64_t kMaxSpanSeconds = 6 * 3600;

    int64_t offsetAt(int64_t utcSeconds);

private:
    bool known_ = false;
    int64_t first_ = 0;
    int64_t last_ = 0;
    int64_t offset_ = 0;
};

} // namespace platform
