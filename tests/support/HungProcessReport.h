#pragma once

#include <string>

#include <sys/types.h>

// What a process that passed its time bound was doing, for the failure's
// message: each thread's name and where it waits, and its stacks when gdb is
// there to take them. A hang that comes only on a loaded machine then says
// where it was the one time it came.
namespace zt::test {

std::string describeHungProcess(pid_t pid);

} // namespace zt::test
