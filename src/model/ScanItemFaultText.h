#pragma once

#include <QString>

#include <cstdint>

// Why a file job left a file alone, in the words a Linux user meets: the
// item keeps the Windows error code the job computed with, and the codes the
// jobs give most are worded here rather than by the Windows texts.
QString FaultText(uint16_t code);
