/*
 * Connects the results grid to its selection-assistant dialog through one process-wide maker
 * function that the grid calls but does not define. The command site packs the main window's
 * settings and the clicked file into a request. The grid adds itself to that request, keeps the
 * single form the maker returns, and afterwards only shows or hides it. The grid also moves its
 * current cell through selected files and groups using the model's navigation steps.
 */
#include "ui/results/ScanGridSelectItems.h"

#include "engine/Scan.h"
#include "foundation/widgets/LabeledEdit.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridCommandSite.h"
#include "ui/results/ScanGridItemCommands.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QScrollBar>

namespace {

// A function-local static that starts empty, so opening the assistant does nothing until a maker
// is installed.
TSelectItemsFormMaker& Maker()
{
    static TSelectItemsFormMaker maker;
    return maker;
}

} // namespace

void SetSelectItemsFormMaker(TSelectItemsFormMaker maker)
{
    Maker() = std::move(maker);
}

const TSelectItemsFormMaker& SelectItemsFormMaker()
{
    return Maker();
}

void TScanDrawGrid::OpenSelectItemsForm(const TSelectItemsRequest& request)
{
    // One form per grid: later requests are ignored while one is held.
    if (m_selectItemsForm || !Maker())
        return;
    // The request arrives const, so a copy carries this grid to the maker.
    TSelectItemsRequest own = request;
    own.Grid = this;
    // A failing build leaves the grid without an assistant; the error goes
    // on to the command.
    m_selectItemsForm = Maker()(own);
    if (m_selectItemsForm)
        m_selectItemsForm->ShowForm();
}

void TScanDrawGrid::ShowSelectItemsForm()
{
    if (m_selectItemsForm)
        m_selectItemsForm->ShowForm();
}

void TScanDrawGrid::HideSelectItemsForm()
{
    if (m_selectItemsForm)
        m_selectItemsForm->HideForm();
}

void TScanDrawGrid::GoToSelected(TScanItem* (TScanGridModel::*step)())
{
    // Null means there is no file to move to, and the status bar and view stay as they are.
    TScanItem* item = (m_model.*step)();
    if (item == nullptr)
        return;
    const TCell cell = m_model.GetItemCell(item);
    ShowInStatusBar(cell, item);
    const QRect rect = CellRect(cell.Col, cell.Row);
    // Scrolls only when the cell is not wholly visible, bringing it to the first scrollable column
    // and row.
    if (cell.Row >= 0 && (rect.isEmpty() || !viewport()->rect().contains(rect))) {
        horizontalScrollBar()->setValue(cell.Col - TScanGridModel::kFixedCols);
        verticalScrollBar()->setValue(cell.Row - TScanGridModel::kFixedRows);
    }
    viewport()->update();
}

void TScanDrawGrid::GoToPreviousSelectedDuplicate()
{
    GoToSelected(&TScanGridModel::GoToPrevSelected);
}

void TScanDrawGrid::GoToNextSelectedDuplicate()
{
    GoToSelected(&TScanGridModel::GoToNextSelected);
}

void TScanDrawGrid::GoToPreviousSelectedGroup()
{
    GoToSelected(&TScanGridModel::GoToPrevGroup);
}

void TScanDrawGrid::GoToNextSelectedGroup()
{
    GoToSelected(&TScanGridModel::GoToNextGroup);
}

void TGridItemCommands::ShowSelectionAssistant(const TScanItem* clicked)
{
    if (clicked != nullptr)
        m_site.OpenSelectItemsForm(*clicked->Name, *clicked->Folder);
    else
        m_site.OpenSelectItemsForm(QString(), QString());
}

void TScanGridCommandSite::OpenSelectItemsForm(const QString& fileName, const QString& folder)
{
    if (!m_grid)
        return;
    // The main window's settings, where the grid's window has them.
    const QWidget* window = m_grid->window();
    TSelectItemsRequest request;
    // Each control is found by object name anywhere under the top-level window; a missing one
    // keeps the request's default.
    if (const auto* escape = window->findChild<TLabeledEdit*>(QStringLiteral("leJockerEscape")))
        request.EscapeText = escape->text();
    if (const auto* dates = window->findChild<QComboBox*>(QStringLiteral("cbDateFormat")))
        request.DateOrder = dates->currentIndex();
    if (const auto* hints = window->findChild<QAbstractButton*>(QStringLiteral("cbShowHint")))
        request.bShowHints = hints->isChecked();
    request.bSimilarMedia = m_scan.Criteria().Mode == smMediaSimilarContent;
    request.FileName = fileName;
    request.Folder = folder;
    m_grid->OpenSelectItemsForm(request);
}
