#pragma once

// How a run that the session or a terminal ended says that its work was not
// done: the code a script or a session sees, and one line on standard error.

// Once the window is gone: 128 + the signal's number, with its line, when a
// termination signal cut the run short (an unattended run before its
// exports were written, or a file task of the results before its last
// file); 0 when no signal came or it cut nothing short.
int InterruptedRunExitCode();
