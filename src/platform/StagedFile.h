#pragma once

#include <QByteArray>

#include <sys/types.h>

// A file that takes its name only once it is whole: how exports, copies,
// moves across file systems and the program's own files are written. The
// bytes go to an unnamed file in the target's folder (O_TMPFILE), synced and
// then linked into place, so a run killed at any moment leaves nothing
// behind. A name is needed only on a file system without unnamed files and,
// to replace an existing target, for the moment between linking the finished
// file and renaming it over the old one: a hidden ".zentrovo-<hex>.partial"
// beside the target, which the writer keeps locked and the next file staged
// in that folder removes if the run died first (PartialFiles.h).
namespace platform {

class StagedFile {
public:
    enum class Placement {
        // The name must be free: EEXIST when it is taken, and nothing is
        // replaced.
        NoReplace,
        // Whatever entry stands at the name is replaced in one step (a link
        // itself, not the file it names).
        Replace,
    };

    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Starts the file for `target`, a byte path taken as it is (no link
    // resolved), created with `mode` less the umask. 0 or an errno.
    int open(const QByteArray& target, mode_t mode);
    // Where the bytes, the mode and the times go; -1 when nothing is open.
    int fd() const { return m_fd; }
    // Syncs the file, puts it at the target's name and syncs the folder. 0
    // or an errno; after a failure nothing of the file stays.
    int place(Placement placement);
    // Drops the file unplaced, as the destructor does.
    void discard();

private:
    int placeUnnamed(Placement placement);
    int placeNamed(Placement placement);

    QByteArray m_target;
    // The hidden name of a file the file system could not leave unnamed.
    QByteArray m_partial;
    int m_fd = -1;
};

// Test seam: stands in for the open(folder, O_TMPFILE | ...) system call
// (answering a descriptor, or -1 with errno set). Null restores the system
// call.
using TOpenUnnamedCall = int (*)(const char* folder, int flags, mode_t mode);
void setOpenUnnamedCall(TOpenUnnamedCall call);

} // namespace platform
