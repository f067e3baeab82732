#pragma once

#include <QByteArray>

// The byte-path steps that moves, copies and the trash share. Each answers an
// errno value (0 on success); the callers turn it into the Windows code that
// fits what they were doing.
namespace platform {

// Renames without ever replacing an existing entry. File systems without
// RENAME_NOREPLACE fall back to link()+unlink() for files, then to a test
// followed by a plain rename. A name that differs only in letter case on a
// case-insensitive mount names the source itself: the rename then goes
// through a temporary name beside it.
int renameNoReplace(const QByteArray& from, const QByteArray& to);

// Test seam: stands in for the renameat2(RENAME_NOREPLACE) system call of
// renameNoReplace (answering 0 or an errno, as the call sets it). Null
// restores the system call.
using TRenameNoReplaceCall = int (*)(const char* from, const char* to);
void setRenameNoReplaceCall(TRenameNoReplaceCall call);

// Copies every byte from the current offsets to the end (copy_file_range,
// else plain reads and writes).
int copyFileData(int fromFd, int toFd);

// Copies the regular file `from` to `to`, which must not exist (EEXIST): the
// data goes to a staged file beside `to` (StagedFile.h), gets the source's
// mode and times, is synced, and is put in place without replacing anything,
// so no half-written file ever carries the target's name and a killed run
// leaves none behind. `followLinks` copies what a link points to; without it
// a link is refused (ELOOP).
int copyRegularFile(const QByteArray& from, const QByteArray& to, bool followLinks);

// The same copy (links followed) put in place of whatever entry stands at
// `to`: a link there is replaced itself, not the file it names.
int copyRegularFileReplacing(const QByteArray& from, const QByteArray& to);

// Gives `to` the contents of the regular file `from` (links followed) in one
// step: the bytes go to a staged file beside `to`, are synced and put in its
// place, and the folder is synced. A crash leaves the old file or the new
// one, never a mix. `from` and `to` naming one file is refused (EINVAL): the
// copy would empty it.
int copyFileOver(const QByteArray& from, const QByteArray& to);

} // namespace platform
