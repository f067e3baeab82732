#pragma once

// A settings folder that takes no file (full, read-only) costs the run its
// saved settings, never its work: the registry store's warnings go to the
// log, and the end of the run reports the save that failed.

// Sends the registry store's warnings (its first failed save among them) to
// the log once the log exists, and to standard error before.
void LogRegistryWarnings();

// The exit code of the run once its settings were written back: when the
// store could not save them, a failure code, told by one line on standard
// error in a run nobody watches or that a signal ends, and by the error box
// (through the start's messages) in one that somebody does; a run that has
// failed already keeps its code and its own words.
int SettingsSaveExitCode(int exitCode);
