#pragma once

#include <memory>

// The cache operations the configuration page's shortcuts reach that come
// with the maintenance page. Until that page joins they are not available:
// the program's own does nothing and keeps nothing.
class TMainMaintenance {
public:
    virtual ~TMainMaintenance() = default;
    // Forgets the pairs the user forced to count as similar.
    virtual void ClearCacheForceSimilarity() = 0;
    // Empties every list of excluded files.
    virtual void ExcludedFilesClearAll() = 0;
};

// The operations as the program has them today.
std::unique_ptr<TMainMaintenance> MakeMainMaintenance();
