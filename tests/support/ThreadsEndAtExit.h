#pragma once

namespace zt::test {

// Every test executable's main calls this first, before anything of Qt
// exists: it registers a check that then runs at exit after the global
// destructors (Qt's D-Bus connection thread is stopped by one of them) and
// just before LeakSanitizer's own look. The check waits, up to 30 s, until
// the process is down to its main thread (the media library's device
// watchers, which Qt never stops, are stopped first), so that no thread is
// still on its way out, holding memory nothing else points to, when the
// leaks are looked for. A thread still there then fails the run: it is named
// on standard error and the process ends with code 1.
void CheckAtExitThatEveryThreadEnded();

} // namespace zt::test
