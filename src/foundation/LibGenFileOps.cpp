/*
 * Maps platform file calls to Windows-style codes for deleting, trashing, moving and copying lists
 * of files and for setting times. ShellMoveOrCopyFiles passes each pair to moveOrCopyPair. That
 * function checks a move's source, makes the target folder and tries new names after a collision,
 * and the name finally used is written back into the outcome. The list operations go on after a
 * failure and keep the first code.
 */
#include "foundation/LibGenFileOps.h"

#include "foundation/LibGenPathTexts.h"
#include "foundation/Logs.h"
#include "platform/FileMove.h"
#include "platform/FileOps.h"
#include "platform/Trash.h"
#include "platform/WinErrors.h"

#include <chrono>
#include <thread>

namespace {

// Names tried after a collision before the pair is given up.
constexpr int kMaxCollisionTries = 1000;

// Why a move leaves the source where it is: read-only, or unreadable.
uint32_t moveRefusal(const QString& source)
{
    platform::FileFacts facts;
    const uint32_t err = platform::readFileFacts(source, facts);
    if (err != 0)
        return err;
    // A readable but read-only source gives access denied; an error reading the source is passed
    // on as the refusal itself.
    return (facts.attributes & platform::kAttrReadOnly) ? uint32_t(platform::kErrorAccessDenied) : 0u;
}

uint32_t moveOrCopyPair(bool copy, const QString& source, QString& target, bool renameOnCollision)
{
    // Only moves are refused for read-only sources; a copy reads them as they are.
    if (!copy) {
        if (const uint32_t refusal = moveRefusal(source); refusal != 0)
            return refusal;
    }
    if (const QString folder = ParentPathLevels(target, 1); !folder.isEmpty()) {
        if (const uint32_t err = platform::createFolders(folder); err != 0)
            return err;
    }
    const uint32_t taken = copy ? platform::kErrorFileExists : platform::kErrorAlreadyExists;
    // Kept so that every replacement name is derived from the name first asked for, not from an
    // earlier candidate.
    const QString asked = target;
    for (int attempt = 0;; ++attempt) {
        const uint32_t err =
            copy ? platform::copyFileNoReplace(source, target) : platform::moveNoReplace(source, target);
        // Counting from 0, up to 1000 new names are tried after the first collision, 1001 calls in
        // all; target holds the last name tried.
        if (err != taken || !renameOnCollision || attempt >= kMaxCollisionTries)
            return err;
        // Another entry may take the free name before we do: then the next.
        target = UniqueFileName(asked, true);
    }
}

} // namespace

bool IsUncPath(const QString& text)
{
    // Only forward slashes count: "//server/share" matches, and a backslash form does not.
    return text.startsWith(QLatin1String("//"));
}

uint32_t RemoveDirLong(const QString& path)
{
    return platform::removeFolder(path);
}

uint32_t DeleteFileLong(const QString& path)
{
    return platform::deleteEntry(path);
}

bool IsFolderEmptyOrMissing(const QString& path)
{
    return platform::isFolderEmptyOrMissing(path);
}

uint32_t DeleteFileRetry(const QString& path, int tries, int delayMs)
{
    // Widening to 64 bits before multiplying keeps large values from overflowing int. Example:
    // tries 3 and delayMs 100 give up to four attempts with 300 ms sleeps between them.
    const auto pause = std::chrono::milliseconds(int64_t(tries) * delayMs);
    for (int failed = 0;;) {
        const uint32_t err = platform::deleteEntry(path);
        if (err == 0)
            return 0;
        if (++failed > tries)
            return err;
        std::this_thread::sleep_for(pause);
    }
}

uint32_t ShellDeleteItems(const QStringList& paths, bool toRecycleBin, uint32_t flags, QList<uint32_t>* itemErrors)
{
    // Either flag sends items to the trash; an item that fails to trash is recorded and never
    // deleted for good instead.
    const bool toTrash = toRecycleBin || (flags & FOF_ALLOWUNDO);
    uint32_t first = 0;
    if (itemErrors != nullptr)
        itemErrors->clear();
    for (const QString& path : paths) {
        const uint32_t err = toTrash ? platform::moveToTrash(path) : platform::deleteTree(path);
        if (first == 0)
            first = err;
        if (itemErrors != nullptr)
            itemErrors->append(err);
    }
    return first;
}

uint32_t ShellMoveOrCopyFiles(bool copy, const QStringList& sources, const QStringList& targets, uint16_t flags,
                              TFileOpOutcome* outcome)
{
    TFileOpOutcome local;
    // Results go into a local outcome when the caller passes none, so the code below writes
    // through one reference either way.
    TFileOpOutcome& result = outcome != nullptr ? *outcome : local;
    result = TFileOpOutcome{};
    if (sources.size() != targets.size()) {
        result.FirstError = platform::kErrorInvalidParameter;
        // With mismatched lists no pair is tried, and the outcome lists stay empty.
        return 1;
    }
    for (qsizetype i = 0; i < sources.size(); ++i) {
        QString target = targets[i];
        // Any non-zero bit test becomes true; a failing pair does not stop the later ones.
        const uint32_t err = moveOrCopyPair(copy, sources[i], target, flags & FOF_RENAMEONCOLLISION);
        if (result.FirstError == 0)
            result.FirstError = err;
        result.Errors.append(err);
        result.Targets.append(target);
    }
    return result.FirstError == 0 ? 0 : 1;
}

uint32_t SetFileTimes(const QString& path, std::optional<platform::FileTime> creation,
                      std::optional<platform::FileTime> lastAccess, std::optional<platform::FileTime> lastWrite)
{
    if (creation) {
        ZT_LOG_AT(QStringLiteral("LibGen"), QStringLiteral("SetFileTimes"),
                  QStringLiteral("Creation time cannot be set, ignored"), LOG_VERBOSE, path);
    }
    return platform::setFileTimes(path, lastAccess, lastWrite);
}

void FindDataFromAttributeData(WIN32_FIND_DATAW& findData, const WIN32_FILE_ATTRIBUTE_DATA& data, const QString& name)
{
    findData.dwFileAttributes = data.dwFileAttributes;
    findData.ftCreationTime = data.ftCreationTime;
    findData.ftLastAccessTime = data.ftLastAccessTime;
    findData.ftLastWriteTime = data.ftLastWriteTime;
    findData.nFileSizeHigh = data.nFileSizeHigh;
    findData.nFileSizeLow = data.nFileSizeLow;
    findData.dwReserved0 = 0;
    findData.dwReserved1 = 0;
    findData.cFileName = name;
    findData.cAlternateFileName.clear();
}
