#pragma once

class ScanList;
class TScan;
class TScanGridMaker;
class TScanPageRefs;

// What building a scan's page needs besides the scan.
struct TScanTabContext {
    // The main form's reference controls.
    const TScanPageRefs* Refs = nullptr;
    // The maker of the results grid.
    TScanGridMaker* GridMaker = nullptr;
    // The open scans, which the tab button's click and popup act on; may be
    // null.
    ScanList* List = nullptr;
    // The screen's pixels per inch over 96, as the look answers it.
    float Scale = 1.0f;
};

// Builds the scan's page and tab button, once, when its file identification
// has ended and before its comparison starts: the identification time is
// closed, the tab button, the page with its grid, side panel, panels and
// statistics are made, the first progress and texts are shown, the page
// takes the scan's status and shows its number of files to analyse. The
// page stays hidden until the scan is shown. The scan's results area and
// tab strip must be the widgets of ScanViewHosts.h.
//
// An exception (a reference control missing) leaves the scan without page,
// tab or grid and reaches the caller.
void CreateTab(TScan& scan, const TScanTabContext& context);
