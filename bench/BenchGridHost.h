#pragma once

// The page around a results grid for the benchmarks: a finished scan of the
// default look that asks nothing of the user.

#include "ui/results/ScanGridModel.h"

#include <vector>

class BenchGridHost : public TScanGridHost {
public:
    int32_t Order = 0;
    bool SearchFilesMode() const override { return false; }
    int32_t DuplicatesOrder() const override { return Order; }
    bool IdenticalContent() const override { return false; }
    float DpiScale() const override { return 1.0f; }
    int32_t ScanStatus() const override { return 7; }
    bool IsWaitPanelShown() const override { return false; }
    bool IsShowHintChecked() const override { return false; }
    bool IsCellHintChecked() const override { return false; }
    void ScheduleFirstResultsTip() override {}
    void StopSearchingAnimation() override {}
    void ShowBusyWarning() override {}
    void HideMetadataGrid() override {}
    TScanPageView* Page() const override { return nullptr; }
    std::vector<TUngrouped> CollectUngrouped() const override { return {}; }
};
