#include "locations/Zip.h"

#include "locations/ZipCacheSpace.h"
#include "locations/ZipEntryPath.h"
#include "locations/ZipExtractLimit.h"
#include "locations/ZipLog.h"
#include "locations/ZipRunObserver.h"
#include "locations/ZipNameList.h"
#include "platform/DirWalker.h"
#include "platform/FileFacts.h"
#include "platform/FileJobOps.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "platform/Locations.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

const QString kExtractFailed = QStringLiteral("Zip file extract failed!");

// A file of the run's own, removed when the run ends however it ends.
struct RemovedAtEnd {
    QString path;
    RemovedAtEnd() = default;
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;
    ~RemovedAtEnd()
    {
        if (!path.isEmpty())
            platform::deleteEntry(path);
    }
};

// Letters A to Z match either case; every other character must be equal.
bool equalFoldingAsciiLetters(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

QString pathInFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Removes what stands under the name unless it is a folder; 0 when nothing
// (or a folder) is left there.
uint32_t clearName(const QString& path)
{
    platform::FileFacts facts;
    if (platform::readFileFacts(path, facts, false) != 0 || facts.isDirectory)
        return 0;
    return platform::deleteEntry(path);
}

// What the tool said of an entry it could not extract: it asked for the
// password that is never given, or found the entry's data damaged. Other
// failures keep their code.
int32_t entryFailureOf(int32_t result, const QString& output)
{
    if (output.contains(QStringLiteral("Enter password")) || output.contains(QStringLiteral("Wrong password")))
        return kZipEncrypted;
    for (const char* damage : {"CRC Failed", "Data Error", "Headers Error", "Unexpected end of data",
                               "Unsupported Method"}) {
        if (output.contains(QLatin1String(damage)))
            return kZipDamaged;
    }
    return result;
}

} // namespace

TZip::TZip(const QString& archivePath, ZipRunObserver* observer, const QString& toolPath)
    : m_archivePath(archivePath), m_toolPath(toolPath), m_observer(observer)
{
}

int32_t TZip::RunTool(const QStringList& arguments, int32_t mode)
{
    ZipToolRun run = RunZipTool(m_toolPath, arguments, mode, m_archivePath, m_observer);
    m_capturedOutput = std::move(run.output);
    return run.result;
}

bool TZip::Pause(int milliseconds) const
{
    constexpr int kSliceMs = 20;
    for (int waited = 0; waited < milliseconds; waited += kSliceMs) {
        if (ZipStopRequested(m_observer))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSliceMs, milliseconds - waited)));
    }
    return !ZipStopRequested(m_observer);
}

void TZip::ReportExtractFailure(const char* function, const QString& detail)
{
    ZIP_LOG(function, kExtractFailed, LOG_ERROR, m_archivePath + QStringLiteral(" => ") + detail);
    if (m_observer)
        m_observer->RunFailed(m_archivePath, kZipFailed, kExtractFailed);
}

bool TZip::RefuseUnsafePath(const QString& innerPath, const char* function)
{
    if (IsInnerPathSafe(innerPath))
        return false;
    ReportExtractFailure(function, innerPath + QStringLiteral(" Entry path leads outside the folder"));
    return true;
}

int32_t TZip::List(int32_t mode)
{
    if (mode == kZipCaptureNone)
        return kZipFailed;
    ZIP_LOG("List", QStringLiteral("TZip::List enter"), LOG_VERBOSE, m_archivePath);
    m_capturedOutput.clear();
    // UTF-8 names, no progress display, and an empty password so that the
    // tool never asks for one.
    int32_t result = RunTool({QStringLiteral("l"), QStringLiteral("-sccUTF-8"), QStringLiteral("-bd"),
                              QStringLiteral("-p"), QStringLiteral("--"), m_archivePath},
                             mode);
    if (result == kZipOk) {
        ZipListing listing = ParseListing(m_capturedOutput);
        for (const QString& line : listing.malformedLines)
            ZIP_LOG("List", QStringLiteral("TZip::List line skipped!"), LOG_WARNING,
                    m_archivePath + QStringLiteral("\r\n") + line);
        if (listing.hasTable) {
            m_items = std::move(listing.items);
        } else {
            // Without its table the output says nothing of the entries: an
            // archive must not pass for empty because its listing was lost.
            result = kZipFailed;
            const QString message = QStringLiteral("TZip::List failed! No listing!");
            ZIP_LOG("List", message, LOG_ERROR, m_archivePath);
            if (m_observer)
                m_observer->RunFailed(m_archivePath, result, message);
        }
    }
    ZIP_LOG("List", QStringLiteral("TZip::List exit"), LOG_VERBOSE, m_archivePath);
    return result;
}

int32_t TZip::GetItemCount() const
{
    return int32_t(m_items.size());
}

const TZipItem* TZip::GetItem(int32_t index) const
{
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

const TZipItem* TZip::FindItem(const QString& innerPath) const
{
    QString folder, fileName;
    SplitInnerPath(innerPath, folder, fileName);
    for (const TZipItem& item : m_items) {
        if (item.FileName == fileName && item.Folder == folder)
            return &item;
    }
    for (const TZipItem& item : m_items) {
        if (equalFoldingAsciiLetters(item.FileName, fileName) && equalFoldingAsciiLetters(item.Folder, folder))
            return &item;
    }
    return nullptr;
}

int32_t TZip::Extract(const QString& innerPath, const QString& destinationFolder, int32_t mode,
                      uint64_t statedSize)
{
    m_capturedOutput.clear();
    ZIP_LOG("Extract", QStringLiteral("TZip::Extract enter"), LOG_VERBOSE, innerPath);
    if (RefuseUnsafePath(innerPath, "Extract"))
        return kZipFailed;
    const int32_t result = ExtractMatching(innerPath, true, destinationFolder, mode, statedSize);
    ZIP_LOG("Extract", QStringLiteral("TZip::Extract exit"), LOG_VERBOSE, innerPath);
    return result;
}

int32_t TZip::ExtractMatching(const QString& pattern, bool literal, const QString& destinationFolder, int32_t mode,
                              uint64_t statedSize)
{
    m_capturedOutput.clear();
    // e: the file lands in the folder without the entry's own folders; -y
    // replaces an existing file; -spd takes the name literally, never as a
    // wildcard. No password is given: an encrypted entry fails, and with an
    // empty standard input the tool cannot wait for one.
    QStringList arguments = {QStringLiteral("e"), QStringLiteral("-y")};
    if (!destinationFolder.isEmpty())
        arguments << QStringLiteral("-o") + destinationFolder;
    arguments << QStringLiteral("-bd");
    if (literal)
        arguments << QStringLiteral("-spd");
    // A wildcard, or a byte that is not UTF-8, reaches the tool through a
    // list file only.
    RemovedAtEnd nameList;
    if (!literal || platform::hasEscapedBytes(pattern)) {
        nameList.path = platform::createUniqueFile(platform::systemTempDir() + QStringLiteral("/zentrovo-names-"),
                                                   ZipNameListContent(pattern));
        if (nameList.path.isEmpty()) {
            ReportExtractFailure("Extract", pattern + QStringLiteral(" Name list not written"));
            return kZipFailed;
        }
        arguments << QStringLiteral("-scsUTF-16LE") << QStringLiteral("-i@") + nameList.path << QStringLiteral("--")
                  << m_archivePath;
    } else {
        arguments << QStringLiteral("--") << m_archivePath << pattern;
    }

    int32_t result = kZipBroken;
    uint32_t slotError = 0;
    platform::SlotSemaphore::Slot slot =
        ExtractionSemaphore().acquire([this] { return ZipStopRequested(m_observer); }, slotError);
    // What the entry would take is held before it is written, with what the
    // extractions running beside it will write: no entry may fill the disk.
    CacheSpaceReservation room;
    if ((slot.held() || slotError != 0) && !room.Reserve(statedSize == kZipUnknownSize ? 0 : statedSize)) {
        const QString message = QStringLiteral("TZip::Extract failed! NotEnoughMemory!");
        ZIP_LOG("Extract", message, LOG_WARNING, pattern + QStringLiteral(" Size=") + QString::number(statedSize));
        if (m_observer)
            m_observer->RunFailed(m_archivePath, kZipLowSpace, message);
        return kZipLowSpace;
    }
    if (slot.held() || slotError != 0) {
        if (slotError != 0) {
            // Better an extraction outside the limit than none at all.
            static std::atomic<bool> logged{false};
            if (!logged.exchange(true))
                ZIP_LOG("Extract", QStringLiteral("Extraction limit unavailable!"), LOG_WARNING,
                        ExtractionSemaphore().slotPath(0) + QStringLiteral(" Error=") + QString::number(slotError));
        }
        result = RunTool(arguments, mode);
        if (result == kZipOk && mode != kZipCaptureNone &&
            (m_capturedOutput.contains(QStringLiteral("No files to process")) ||
             !m_capturedOutput.contains(QStringLiteral("Everything is Ok")))) {
            result = kZipFailed;
            ReportExtractFailure("Extract", pattern + QStringLiteral(" No file extracted"));
        } else if (result != kZipOk && mode != kZipCaptureNone) {
            result = entryFailureOf(result, m_capturedOutput);
        }
        slot.release();
    }
    return result;
}

int32_t TZip::ExtractWithRetry(const QString& innerPath, const QString& destinationFolder, int32_t mode,
                               uint64_t statedSize)
{
    int32_t result = Extract(innerPath, destinationFolder, mode, statedSize);
    for (const int waitMs : {200, 400}) {
        if (result != kZipRetry || !Pause(waitMs))
            return result;
        result = Extract(innerPath, destinationFolder, mode, statedSize);
    }
    return result;
}

int32_t TZip::ExtractTo(const QString& innerPath, const QString& destinationFolder, uint64_t statedSize)
{
    if (RefuseUnsafePath(innerPath, "ExtractTo"))
        return kZipFailed;
    QString folder, fileName;
    SplitInnerPath(innerPath, folder, fileName);
    const QString expected = pathInFolder(destinationFolder, fileName);
    // Only what this extraction writes may count as its file, and a link left
    // under the name must not lead the tool's writing elsewhere.
    if (const uint32_t error = clearName(expected); error != 0) {
        ReportExtractFailure("ExtractTo", expected + QStringLiteral(" Error=") + QString::number(error));
        return kZipFailed;
    }
    for (const int waitMs : {200, 400, 0}) {
        const int32_t result = ExtractWithRetry(innerPath, destinationFolder, kZipCaptureFile, statedSize);
        if (result == kZipFailed && innerPath.contains(u'_') &&
            m_capturedOutput.contains(QStringLiteral("No files to process")))
            return ExtractThroughPrivateFolder(QString(innerPath).replace(u'_', u'?'), false, destinationFolder,
                                               expected, statedSize);
        if (result != kZipOk) {
            clearName(expected);
            return result;
        }
        platform::FileFacts facts;
        if (platform::readFileFacts(expected, facts, false) == 0) {
            if (facts.isRegular)
                return kZipOk;
            if (!facts.isDirectory)
                platform::deleteEntry(expected);
            ReportExtractFailure("ExtractTo", expected + QStringLiteral(" Not a regular file"));
            return kZipFailed;
        }
        if (waitMs > 0 && !Pause(waitMs))
            return kZipBroken;
    }
    ReportExtractFailure("ExtractTo", expected + QStringLiteral(" File not found"));
    return kZipFailed;
}

int32_t TZip::ExtractThroughPrivateFolder(const QString& pattern, bool literal, const QString& destinationFolder,
                                          const QString& expected, uint64_t statedSize)
{
    // Made as the tool would make it, and the private folder on its file
    // system, so that the file moves there without a copy.
    if (const uint32_t error = platform::createFolders(destinationFolder); error != 0) {
        ReportExtractFailure("ExtractTo", destinationFolder + QStringLiteral(" Error=") + QString::number(error));
        return kZipFailed;
    }
    const QString privateFolder = platform::createUniqueFolder(destinationFolder + QStringLiteral("/.extract-"));
    if (privateFolder.isEmpty()) {
        ReportExtractFailure("ExtractTo", destinationFolder + QStringLiteral(" Private folder not made"));
        return kZipFailed;
    }
    const QString out = privateFolder + QStringLiteral("/out");
    int32_t result = ExtractMatching(pattern, literal, out, kZipCaptureFile, statedSize);
    if (result == kZipOk) {
        const QString fileName = expected.mid(expected.lastIndexOf(u'/') + 1);
        QStringList landed;
        bool regular = true;
        platform::DirWalker walker(out, platform::DirWalker::RootLink::Refuse);
        while (walker.next() == platform::DirWalker::Event::Entry) {
            landed.append(platform::nameFromBytes(walker.name()));
            regular = regular && walker.facts().isRegular;
        }
        if (landed.size() != 1 || !regular || QString(landed[0]).replace(u'\n', u'_') != fileName ||
            platform::realFileJobOps().Move(out + u'/' + landed[0], expected) != 0) {
            ReportExtractFailure("ExtractTo", expected + QStringLiteral(" No single entry of that name"));
            result = kZipFailed;
        }
    }
    platform::deleteTree(privateFolder);
    return result;
}
