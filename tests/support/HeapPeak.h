#pragma once

#include <cstdint>
#include <functional>

// The most heap memory a piece of a test held at once beyond what was held
// as it started, counted exactly by the sanitizer allocator's hooks on every
// block taken and given back: a picture-sized block shows however briefly it
// lives, which no sampling of the resident size can promise, and address
// space limits cannot bound a sanitized process, which reserves terabytes.
// Blocks of the process's other threads count as well: a bound set far
// above their few kilobytes decides only a fault.
namespace zt::test {

// False in a build without a sanitizer's allocator, whose hooks this needs.
bool heapPeakMeasurable();

// Bytes; 0 when the piece never held more than at its start. One piece at
// a time.
int64_t heapPeakDuring(const std::function<void()>& piece);

} // namespace zt::test
