#pragma once

// A run killed while it wrote a file may leave a hidden partial file beside
// it; the next file the program writes in that folder removes it, and each
// removal is written in the log, so that a file the user might look for is
// never gone without a word.

// Sends each removal to the log once it exists; those made before (the
// settings folder's first save) wait for it.
void LogPartialFileRemovals();

// Writes the removals that waited for the log; called once the log exists.
void WriteWaitingPartialFileRemovals();
