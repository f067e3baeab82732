#pragma once

#include "platform/FileFacts.h"

#include <QString>

#include <cstdint>

// The file operations of the results grid's file jobs, in one place so that a
// test can stand in for the few failures a real tree cannot produce (a link
// call that fails after the rename, a trash that refuses). Every method has
// the real behaviour; a stand-in overrides only what it must. Each answers 0
// or a Windows error code.
namespace platform {

class FileJobOps {
public:
    virtual ~FileJobOps() = default;

    // The entry itself, or with `followLinks` what it leads to.
    virtual uint32_t Facts(const QString& path, FileFacts& facts, bool followLinks);
    // The absolute path without links of an existing entry, with its facts.
    virtual uint32_t RealPath(const QString& path, QString& realPath, FileFacts& facts);
    // To the trash of the entry's own file system; never a silent delete.
    virtual uint32_t Trash(const QString& path);
    // For good: a file or a link (never what it leads to).
    virtual uint32_t DeleteFile(const QString& path);
    // For good: a folder with everything below it, links never entered.
    virtual uint32_t DeleteTree(const QString& path);
    virtual uint32_t RemoveEmptyFolder(const QString& path);
    // Never replaces a target; across file systems the copy is synced before
    // the source goes.
    virtual uint32_t Move(const QString& source, const QString& target);
    // A complete copy with mode and times; never replaces a target.
    virtual uint32_t Copy(const QString& source, const QString& target);
    // Puts `source` in the place of `target`, replacing it: only for a link
    // that takes the place of a file the job has just read again.
    virtual uint32_t RenameOver(const QString& source, const QString& target);
    // Reads both files (links followed) byte for byte: 0 when their contents
    // are the same, 1006 when they differ, else the code of the failed read.
    virtual uint32_t CompareContent(const QString& first, const QString& second);
    virtual uint32_t CreateFolders(const QString& path);
    virtual uint32_t CreateSymbolicLink(const QString& target, const QString& link);
    virtual uint32_t CreateHardLink(const QString& existing, const QString& link);
    // A desktop link entry of Type=Link, made only where no file is.
    virtual uint32_t CreateDesktopLink(const QString& linkFile, const QString& target, const QString& name);
    // The file system that would hold `path` refuses the characters Windows
    // forbids in names.
    virtual bool RefusesWindowsNameChars(const QString& path);
};

// The real operations.
FileJobOps& realFileJobOps();

// The operations of the results grid's jobs: the real ones, or a test's
// stand-in from setFileJobOpsStandIn on (test seam: null puts the real ones
// back). A stand-in outlives every job that was started with it.
FileJobOps& gridJobOps();
void setFileJobOpsStandIn(FileJobOps* standIn);

} // namespace platform
