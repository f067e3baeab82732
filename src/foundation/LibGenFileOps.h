#pragma once

#include "foundation/LibGenFindData.h"
#include "platform/FileFacts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Removing files and folders, moving, copying and trashing lists of files,
// and setting file times. Every function answers 0 or a Windows error code
// (or the small result codes given below); none throws. Paths reach the
// system as they are: Linux needs no long-path form.

// Operation flags of the file-list operations, as their callers pass them.
enum : uint16_t {
    FOF_MULTIDESTFILES = 0x1,
    FOF_SILENT = 0x4,
    FOF_RENAMEONCOLLISION = 0x8,
    FOF_NOCONFIRMATION = 0x10,
    FOF_ALLOWUNDO = 0x40,
    FOF_NOCONFIRMMKDIR = 0x200,
};

// A network path: it starts with "//".
bool IsUncPath(const QString& text);

// Removes the empty folder.
uint32_t RemoveDirLong(const QString& path);

// Deletes a file or a link (a link to a folder goes, its target stays); a
// read-only file is deleted too. A folder gives 5.
uint32_t DeleteFileLong(const QString& path);

// True when no folder is there (links followed) or it holds no entry.
bool IsFolderEmptyOrMissing(const QString& path);

// Deletes the file, trying again after a failure up to `tries` more times,
// sleeping tries × delayMs milliseconds before each new try. Answers 0 or the
// last error.
uint32_t DeleteFileRetry(const QString& path, int tries, int delayMs);

// Deletes every path in list order: to the trash with `toRecycleBin` or with
// FOF_ALLOWUNDO among the flags, else for good (a folder with everything
// below it, links never followed). A path that cannot be trashed is never
// deleted for good instead. Goes on after a failure and answers the first
// failure's code, 0 when every item is gone; `itemErrors`, when given,
// receives one code per path.
uint32_t ShellDeleteItems(const QStringList& paths, bool toRecycleBin, uint32_t flags,
                          QList<uint32_t>* itemErrors = nullptr);

// What ShellMoveOrCopyFiles did with each pair.
struct TFileOpOutcome {
    uint32_t FirstError = 0; // the code of the first pair that failed or was left out
    QList<uint32_t> Errors;  // one per pair, 0 when done
    QStringList Targets;     // one per pair: the name the file got
};

// Moves (copy = false) or copies source i to target i, never replacing or
// truncating an existing file, making missing target folders. A move leaves
// read-only sources where they are (code 5, or the code of an unreadable
// source). With FOF_RENAMEONCOLLISION a taken target gives way to the first
// free "name (k).ext" (UniqueFileName); without it the pair fails (183 for a
// move, 80 for a copy). A move across file systems keeps times and mode.
// Answers 0 when every pair was done, 1 when any failed or was left out (the
// lists of different lengths included: nothing is done then, code 87).
uint32_t ShellMoveOrCopyFiles(bool copy, const QStringList& sources, const QStringList& targets, uint16_t flags,
                              TFileOpOutcome* outcome = nullptr);

// Sets the given times of the file (links followed); an absent time stays.
// A creation time cannot be set on Linux: it is ignored (logged at Verbose).
uint32_t SetFileTimes(const QString& path, std::optional<platform::FileTime> creation,
                      std::optional<platform::FileTime> lastAccess, std::optional<platform::FileTime> lastWrite);

// Fills the find record from attribute data and a name (none: empty); the
// reserved words and the short name are cleared.
void FindDataFromAttributeData(WIN32_FIND_DATAW& findData, const WIN32_FILE_ATTRIBUTE_DATA& data,
                               const QString& name = QString());
