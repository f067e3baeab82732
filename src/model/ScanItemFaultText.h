#pragma once

#include <QString>

#include <cstdint>

// Why a file job left a file alone, in the words a Linux user meets: the
// item keeps the Windows error code the job computed with, and the codes the
// jobs give most are worded here rather than by the Windows texts.
QString FaultText(uint16_t code);

// The job's own code for a duplicate left alone because its master, the
// file in column 1, is no longer the file the search compared: the
// duplicate itself did not change. Below the errno range, beside the
// platform's own 0xDF00.
inline constexpr uint16_t kFaultMasterChanged = 0xDF01;
