#pragma once

#include <cstdint>

namespace platform {

// The number of processors the system has online, whatever this process may
// use; at least 1. The fallback when the processor topology cannot be read.
int32_t onlineProcessorCount();

} // namespace platform
