#pragma once

// The grid's selection assistant as the grid sees it. The dialog itself
// belongs to the result dialogs, above the grid: the main window installs
// the maker that builds it, and the grid keeps the one it opened.

#include <QString>

#include <cstdint>
#include <functional>

class TScanDrawGrid;

class TSelectItemsForm {
public:
    virtual ~TSelectItemsForm() = default;
    // Rewrites the counter of selected files.
    virtual void UpdateNumSelected() = 0;
    // Hidden while another scan's page is shown, and back with its own.
    virtual void HideForm() = 0;
    virtual void ShowForm() = 0;
};

// What the grid's command hands the maker.
struct TSelectItemsRequest {
    TScanDrawGrid* Grid = nullptr;
    // The main window's wildcard escape setting (leJockerEscape), date order
    // (cbDateFormat) and hints (cbShowHint).
    QString EscapeText;
    int32_t DateOrder = 0;
    bool bShowHints = false;
    // The scan searches similar media: the degree of similarity applies.
    bool bSimilarMedia = false;
    // The file under the grid's current cell; empty texts without one.
    QString FileName;
    QString Folder;
};

// Builds the dialog, shown by the grid; null when it could not be built.
using TSelectItemsFormMaker = std::function<TSelectItemsForm*(const TSelectItemsRequest&)>;
void SetSelectItemsFormMaker(TSelectItemsFormMaker maker);
const TSelectItemsFormMaker& SelectItemsFormMaker();
