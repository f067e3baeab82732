#pragma once

// Hands the scan model what it asks of the subsystems above it: the codec
// tables, the archive tool for local copies and entry lookups, and the
// similarity library's pair tests. Once, before the first scan.
void InstallScanServices();
