#pragma once

// Called first thing in main, before Qt makes any global of its own: at the
// process's very end, after the global destructors (one of them stops Qt's
// D-Bus connection thread), the process waits, up to 10 s, until it is down
// to its main thread, so that no thread is cut off on its way out, in the
// middle of its last clean-up. A thread still there then is named on
// standard error: the log is closed by that time.
void WaitAtExitForTheLastThreads();
