#pragma once

#include <memory>

class TfMain;

// The cache operations of the maintenance page, which the page's commands
// and the configuration page's shortcuts reach through the window
// (TfMain::Maintenance) so that tests can follow them.
class TMainMaintenance {
public:
    virtual ~TMainMaintenance() = default;
    // Forgets the pairs the user forced to count as similar.
    virtual void ClearCacheForceSimilarity() = 0;
    // Empties every list of excluded files and shows the lists again.
    virtual void ExcludedFilesClearAll() = 0;
};

// The operations on the program's registry and crash bookkeeping.
std::unique_ptr<TMainMaintenance> MakeMainMaintenance(TfMain& form);

// The excluded-files page shows the three lists as read again from the
// registry (which also renews the exclusions the scans test).
void RefreshExcludedFiles(TfMain& form);

// Every cache: with `ask` only after Yes to the confirmation. The cache
// database only when it is ready and no scan holds it (the user is told
// otherwise); the forced similarities and the excluded files in any case.
void ClearCacheAll(TfMain& form, bool ask);
