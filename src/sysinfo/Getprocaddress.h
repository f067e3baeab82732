#pragma once

#include <cstdint>

// Facilities that not every system offers, behind wrappers that answer a
// fixed value where they are missing.

// The primary screen's scale factor as a percentage (100, 125, 150, ...); 0
// when there is no screen (no graphical session, or before the application
// object exists).
int32_t ScaleFactorOfPrimaryDevice();

// 1 BIOS, 2 UEFI: the machine started through UEFI when the kernel shows
// /sys/firmware/efi.
int32_t FirmwareTypeOfMachine();
