#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

// A piece of a test run in a child process, so that limits, identities and
// mounts changed there, or a crash, stay out of the test process.
//
// The child is a fresh start of the test executable that runs the same test
// and, at this same call, the piece itself (the calls before it answer as
// passed without running their pieces again). A fork of the running test
// would not do: its other threads (a loopback server's, the sanitizer's,
// Qt's) are gone in the child with whatever locks they held at that moment,
// and the child hung on them at its next allocation, at random.
//
// The test must come to each call the same way each time it runs: its steps
// up to here are taken again in the child.
namespace zt::test {

// Runs `body` in a child and answers its exit code (0..255); a child killed
// by a signal answers 128 + the signal, one that could not be started or
// never came to this call -1.
int runInChild(const std::function<int()>& body);

// As above, with `handed` given to `body` in the child as the test process
// wrote it: what only the test process knows, such as its own temporary
// paths (the child's steps make their own elsewhere). Text without NUL.
int runInChild(const std::string& handed, const std::function<int(const std::string&)>& body);

// The child of one call, for a caller that watches it while it runs.
struct StartedChild {
    bool Earlier = false; // in a child, a call before its own: the parent ran this piece
    pid_t Pid = -1;       // -1 when no child could be started
    // Read end of a pipe: the child of a call writes its resident size in
    // KiB (a long) on it as its piece starts (non-blocking); a helper what
    // it reports.
    int Report = -1;
    // The child's temporary folder: its temporary home is left where its
    // piece ended, so it is removed here once the child has ended.
    std::string Scratch;
};

// In the test process: starts the child of this call. In a child, at its own
// call: runs `body` and ends with its answer; at an earlier call: answers
// Earlier.
StartedChild startInChild(const std::function<int()>& body);
StartedChild startInChild(const std::string& handed, const std::function<int(const std::string&)>& body);

// A helper of the running test that must run beside it rather than in its
// place (a writer the test kills, say): a disabled test of this executable,
// `helper` ("Suite.DISABLED_Name"), started alone in a fresh start of the
// executable and handed `handed` as runInChild's body is. The helper writes
// to helperReport(); the test reads that from Report, here blocking.
StartedChild startHelper(const std::string& helper, const std::string& handed);

// In a helper: what the test process handed it, and the descriptor it
// reports on (-1 when it was not started by startHelper).
std::string handedToHelper();
int helperReport();

// Once the child has ended and its report been read: closes the report and
// removes the child's temporary folder.
void cleanUpAfter(StartedChild& child);

// The resident memory of a process in KiB, 0 when it cannot be read.
long residentKiB(pid_t pid);

} // namespace zt::test
