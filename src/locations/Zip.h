#pragma once

#include "locations/ZipListing.h"
#include "locations/ZipRunner.h"
#include "platform/ArchiveTool.h"

#include <QList>
#include <QString>

#include <cstdint>

class ZipRunObserver;

// An entry's size that its listing did not give.
constexpr uint64_t kZipUnknownSize = UINT64_MAX;

// One archive file, looked into through the archive tool. One object serves
// one archive on one thread: a listing, lookups in it, and extractions of
// single entries. Every operation answers a result code (kZipOk, the tool's
// exit code, or one of the codes of ZipRunner.h).
class TZip {
public:
    // `observer` (may be null) is asked whether to stop and told how runs go;
    // it must outlive the object.
    explicit TZip(const QString& archivePath, ZipRunObserver* observer = nullptr,
                  const QString& toolPath = platform::archiveToolPath());

    // Lists the archive's entries (files only) into the item list. The
    // capture mode kZipCaptureNone cannot list: kZipFailed without a run.
    // A run that fails leaves the previous list; output that holds no
    // listing table is a failure too (kZipFailed), never an empty archive.
    int32_t List(int32_t mode);

    // The entries of the last successful listing, in listing order.
    int32_t GetItemCount() const;
    // Null when the index is not below the count.
    const TZipItem* GetItem(int32_t index) const;
    // The first entry whose inner path is exactly the one given; failing
    // that, the first that differs only in the case of the letters A to Z.
    // Null when none matches or nothing was listed.
    const TZipItem* FindItem(const QString& innerPath) const;

    // Extracts one entry, without its folders, into the destination folder
    // (the tool's own folder when empty), replacing a file of that name. An
    // entry whose path could lead outside the folder is refused (kZipFailed);
    // kZipLowSpace when the cache folder's disk is nearly full, or would be
    // once the entry's stated size (kZipUnknownSize: none) is written. Waits
    // for one of the slots of the extraction limit. With a capturing mode the
    // output must say that the entry was extracted ("Everything is Ok" and
    // not "No files to process"), else kZipFailed; an entry the tool could
    // not decrypt answers kZipEncrypted, one whose data is damaged kZipDamaged.
    int32_t Extract(const QString& innerPath, const QString& destinationFolder, int32_t mode,
                    uint64_t statedSize = kZipUnknownSize);
    // Extract, run again after 200 and 400 ms while it answers kZipRetry.
    int32_t ExtractWithRetry(const QString& innerPath, const QString& destinationFolder, int32_t mode,
                             uint64_t statedSize = kZipUnknownSize);
    // Extracts the entry to destination folder + "/" + its file name, and
    // answers kZipOk only once a regular file (not a link) stands there: up
    // to three passes of ExtractWithRetry, 200 and 400 ms apart, until it
    // shows. A run that fails leaves no file behind; whatever else stood
    // under that name before is removed first, a folder excepted. The entry
    // is found by its exact name, bytes that are not UTF-8 included; as the
    // listing shows a line feed in a name as "_", an entry not found under
    // its listed name is looked for with a line feed in place of any "_".
    int32_t ExtractTo(const QString& innerPath, const QString& destinationFolder,
                      uint64_t statedSize = kZipUnknownSize);

    const QString& ArchivePath() const { return m_archivePath; }
    // The console output of the last run that captured it.
    const QString& CapturedOutput() const { return m_capturedOutput; }

private:
    int32_t RunTool(const QStringList& arguments, int32_t mode);
    // Extract's run: the entries that match `pattern` (literally, or with the
    // tool's wildcards), named on the command line or through a list file.
    int32_t ExtractMatching(const QString& pattern, bool literal, const QString& destinationFolder,
                            int32_t mode, uint64_t statedSize);
    // Extracts into a folder of its own the one entry the pattern matches
    // and moves it to `expected`, whose file name it must read as.
    int32_t ExtractThroughPrivateFolder(const QString& pattern, bool literal, const QString& destinationFolder,
                                        const QString& expected, uint64_t statedSize);
    bool RefuseUnsafePath(const QString& innerPath, const char* function);
    void ReportExtractFailure(const char* function, const QString& detail);
    // Waits, unless the observer asks to stop: false then.
    bool Pause(int milliseconds) const;

    QString m_archivePath;
    QString m_toolPath;
    ZipRunObserver* m_observer;
    QString m_capturedOutput;
    QList<TZipItem> m_items;
};
