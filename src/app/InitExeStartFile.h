#pragma once

#include <QString>

#include <cstdint>

// The diagnostics start file: one section of numeric keys that switch on
// support and debugging behaviour for every start.
struct TStartFileParams {
    bool StartFileFound = false; // the file exists (also when it cannot be read)
    bool ValidSection = false;   // it holds this version's section with at least one key
    QString FileContent;         // the whole file as text, for the log
    uint32_t ReadError = 0;      // why a file that exists could not be read, 0 when it could
    bool RegistryDelete = false; // 7196: delete the program's registry key now
    bool PgmDataDelete = false;  // 7263: delete the working folder now (its Storage stays)
    bool AppDataDelete = false;  // 7319: delete the media-library folder now
    bool LogNoCrypt = false;     // 3960: plain log lines
    int32_t LogLevel = -1;       // 3483: the log's level index 0..3; -1 (the default, 2) otherwise
    bool DebugMode = false;      // 5397
    bool CrashMode = false;      // 9620
};

// The process's record, filled once by ReadStartFile. Main thread.
TStartFileParams& StartFileParams();

// Reads the file at `path` into a fresh record; the deletions are not done.
// A file larger than kMaxStartFileBytes counts as unreadable.
constexpr int64_t kMaxStartFileBytes = 4 << 20;
TStartFileParams ReadStartFileAt(const QString& path, const QString& section);

// Carries out the record's deletion keys: registry key, working folder (its
// Storage folder stays), media-library folder. Nothing is reported.
void ApplyStartFileDeletions(const TStartFileParams& params);

// Reads GetStartFilePath() with GetStartFileSection() into the process's
// record and carries out its deletions.
void ReadStartFile();

// The record as the start-up's log shows it.
QString GetStartFileReport(const TStartFileParams& params);
