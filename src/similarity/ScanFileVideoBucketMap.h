#pragma once

#include "similarity/ScanFileImageBucketMap.h"

// The video grouping's buckets, keyed by a masked 32-bit frame hash.
using VideoBucketMap = TBucketMap<uint32_t>;
