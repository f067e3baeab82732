#pragma once

#include <QString>

#include <cstdint>

// The program's callers test Windows error codes; on Linux every errno is
// turned into one of them here, and nowhere else.
namespace platform {

enum WinError : uint32_t {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorAccessDenied = 5,
    kErrorOutOfMemory = 14,
    kErrorNotSameDevice = 17,
    kErrorSharingViolation = 32,
    kErrorHandleEof = 38,
    kErrorFileExists = 80,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
    kErrorDirNotEmpty = 145,
    kErrorInvalidName = 123,
    kErrorAlreadyExists = 183,
    kErrorFilenameExcedRange = 206,
    kErrorFileInvalid = 1006,
    kErrorPrivilegeNotHeld = 1314,
    kErrorCantResolveFilename = 1921,
    kErrorErrnoBase = 0xE000,
    // The program's own, below the errno range: an open reached another file,
    // or the file with another size or time, than the listing found.
    kErrorFileChanged = 0xDF00,
};

// What the failing call was doing: some errno values mean different codes.
enum class ErrnoContext {
    General,
    CreateFile,   // exclusive create, fail-if-exists copy: EEXIST -> 80
    CreateFolder, // mkdir: EEXIST -> 183
    MoveOrRename, // EEXIST -> 183
    HardLink,     // EXDEV -> 17
    SymbolicLink, // EPERM -> 1314
};

// `path` is the file the call was about; ENOENT gives 2 when its parent
// folder exists, else 3. An empty path gives 2.
uint32_t winErrorFromErrno(int err, ErrnoContext context = ErrnoContext::General, const QString& path = {});

// "<strerror in the C locale>" of an errno, for log lines.
QString errnoText(int err);

// The errno text of a code of the table above, for texts that name a
// failure's cause ("No space left on device"); "error N" for the others.
QString winErrorText(uint32_t code);

} // namespace platform
