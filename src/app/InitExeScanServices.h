#pragma once

#include <cstdint>

// Hands the scan model what it asks of the subsystems above it: the codec
// tables, the archive tool for listings, local copies and entry lookups,
// and the similarity library's pair tests. Once, before the first scan.
void InstallScanServices();

// The package step's HEIF check: whether the system's libheif loads with
// every function the decoder needs. Logged; 0 when it does. The decoder
// itself loads it later in the start.
int32_t CheckHeifLibrary();
