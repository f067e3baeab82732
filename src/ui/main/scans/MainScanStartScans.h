#pragma once

#include "engine/ScanList.h"
#include "engine/ScanMakers.h"
#include "engine/ScanViews.h"
#include "ui/main/lifecycle/MainCreateHooks.h"
#include "ui/scantab/ScanViewGrid.h"
#include "ui/scantab/ScanViewHosts.h"
#include "ui/scantab/ScanViewRefs.h"

#include <functional>
#include <memory>

class TfMain;

// The look as the scans use it: the program's message dialog, the screen's
// scale and the hint window.
class TMainScanLook : public TScanLook {
public:
    int32_t ShowMsgDlg(const QString& text, int32_t kind) override;
    float GetDpiScale() const override;
    void ShowHintWindow(const QString& text, const QRect& area, int32_t offset, int32_t showAfterMs,
                        int32_t hideAfterMs, bool fade) override;
    void CancelHintWindow() override;
};

// The engine's exact pools and duplicate-folders finder; the similar-media
// pools come from the maker the similarity search installs. Until one is
// installed the media kinds get empty pools and the scan start refuses the
// media modes.
class TMainScanMakers : public TExactScanMakers {
public:
    using TMediaPoolMaker = std::function<std::unique_ptr<TGroupPool>(TScan&, int8_t)>;
    std::unique_ptr<TGroupPool> MakeMediaPool(TScan& scan, int8_t kind) override;
    static TMediaPoolMaker& MediaPools();
};

// What the main window holds for its scans: the list of open scans with the
// results area, the strip of tabs and the services it hands each scan, and
// what building a scan's page needs.
class TMainScans : public TMainOwned {
public:
    explicit TMainScans(TfMain& form);
    ~TMainScans() override;

    ScanList& List() { return *m_list; }
    // Builds the scan's page and tab in the main window.
    void CreateTab(TScan& scan);

private:
    TScanPageRefsUnder m_refs;
    TScanPageHostWidget m_pageHost;
    TScanTabStripWidget m_tabStrip;
    TMainScanLook m_look;
    TMainScanMakers m_makers;
    std::unique_ptr<TScanGridMaker> m_grids;
    std::unique_ptr<ScanList> m_list;
};
