#pragma once

// Sends FFmpeg's own messages (what it would print on the console: errors,
// warnings, information) to the program's log at Verbose, one record per
// line. Called once the libraries are bound.
void InstallFfmpegLogBridge();
