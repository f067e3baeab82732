#pragma once

// Lets the program close its windows as a user would when the session or a
// terminal asks it to end (SIGTERM, SIGINT, SIGHUP), so that the settings
// are written and the log archived. Signals are not blocked: child processes
// inherit the usual dispositions through exec.
namespace platform {

// From the call on, such a signal makes the returned descriptor readable in
// place of ending the process. Once per process, on the main thread. -1
// when the descriptor cannot be made (the signals then keep their effect).
int catchTerminationSignals();

// Empties the descriptor once it was found readable.
void drainTerminationSignals(int fd);

// True once such a signal came, for the work that runs before any event
// loop would see the descriptor (the start-up's steps).
bool terminationRequested();

// The first such signal that came, 0 before any.
int terminationSignal();

// The exit code of a run that such a signal cut short, as a shell gives for
// a program the signal ended: 128 + the signal's number.
int interruptedExitCode();

// A file task of the results (a deletion, copy, move or link replacement)
// that such a signal stopped before its last file: the run's end says it
// was interrupted.
void noteFileTaskCutShort();
bool fileTaskCutShort();

} // namespace platform
