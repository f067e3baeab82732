#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class TCrashFiles;
class TfMain;

// What the start tells of the crash bookkeeping: one log record and the
// expert page's crash group.
struct TCrashReport {
    QString Message;     // "Crash files defense:On" or ":Off"
    QString Detail;      // the crash lines, then the excluded files or "Empty list"
    QString ExcludedFiles; // the memo's new text; empty leaves the memo as it is
    bool CrashMode = false;
    bool CrashCounted = false;
};

// `countCrash` counts one application crash and answers the new total; it
// runs only when the last run ended during a scan. A counter that cannot be
// stored is logged and the report goes on with the count in memory.
TCrashReport CrashReportOf(TCrashFiles& crashFiles, const std::function<int32_t()>& countCrash);

// The creation's steps: the crash report, then the storage folder in eTrash
// when the stored one is empty.
void ManageCrashFiles(TfMain& form);
void PrepareWorkingDirectoryStep3(TfMain& form);
