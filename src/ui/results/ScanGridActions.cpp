#include "ui/results/ScanGridActions.h"

#include "filekinds/IdCardsCard.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsOrder.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridContentPass.h"
#include "ui/results/ScanGridExportRun.h"
#include "ui/results/ScanGridFileCommands.h"
#include "ui/results/ScanGridGather.h"
#include "ui/results/ScanGridItemCommands.h"
#include "ui/results/ScanGridMenuItems.h"
#include "ui/results/ScanGridOrder.h"

#include <QMenu>
#include <QScrollBar>

#include <cstdlib>

namespace {

bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

// What a command that shows every media property reads first: the export
// and the renaming tags.
TGatherNeeds everyPropertyNeeds(const TScanCriteria& criteria)
{
    TGatherNeeds needs;
    needs.Metadata = criteria.bMetadataOnDemand;
    needs.Info = criteria.bInfoOnDemand;
    return needs;
}

// The highlight types of the media information.
bool readsInfo(int32_t type)
{
    return type >= hcDimensions && type <= hcBitrate;
}

// The files' orders 6..10 read media information, 11..17 metadata; the
// groups' 8..14 metadata.
TGatherNeeds filesOrderNeeds(const TScanCriteria& criteria, int32_t code)
{
    TGatherNeeds needs;
    needs.Info = code >= ioQuality && code <= ioDuration && criteria.bInfoOnDemand;
    needs.Metadata = code >= ioMetadataDate && criteria.bMetadataOnDemand;
    return needs;
}

} // namespace

TScanGridActions::TScanGridActions(TScanDrawGrid& grid, TScanGridMenu& menu, TGridMenuSite& site,
                                   TGridFileCommands& files, TGridItemCommands* items, TScanGridGather& gather,
                                   TScanGridContentPass& contentPass)
    : m_grid(grid)
    , m_menu(menu)
    , m_site(site)
    , m_files(files)
    , m_items(items)
    , m_gather(gather)
    , m_contentPass(contentPass)
{
    m_menu.OnCommand = [this](const QString& name, int32_t tag) { RunItem(name, tag); };
    m_menu.ApplyChecks(m_checks);
}

TScanGridActions::~TScanGridActions()
{
    m_menu.OnCommand = nullptr;
}

void TScanGridActions::PreparePopup(TCell cell)
{
    const TScanCriteria& criteria = m_site.Criteria();
    TMenuFacts facts;
    facts.Mode = criteria.Mode;
    facts.Images = criteria.Images != 0;
    facts.Videos = criteria.Videos != 0;
    facts.Audios = criteria.Audios != 0;
    facts.CompareContent = criteria.bCompareContent;
    facts.SameContentCriterion = criteria.Mode == smIdentical && criteria.bCompareContent;
    facts.DisplayGroupsWith1Item = criteria.DisplayGroupsWith1Item;
    facts.SearchFilesMode = m_site.SearchFilesMode();
    facts.ScanEnded = m_site.IsEnded();
    ReadGridFacts(m_grid.Model(), cell, facts,
                  [this](const TScanItem& a, const TScanItem& b) { return m_site.IsForcedPair(a, b); });
    TMenuStates states = PopupStates(facts);
    DisableMissingWindows(states, [this](TGridWindow window) { return m_site.Offers(window); });
    m_menu.ApplyStates(states);
    m_checks.Similarity = m_grid.Model().IsSimilarityShown();
    m_checks.SingleItems = m_grid.Model().IsUniqueView();
    m_menu.ApplyChecks(m_checks);
    m_menu.UpdateMenuCaptions(m_grid.Model().IsGroupColumnCollapsed());
}

void TScanGridActions::UpdateCaptions()
{
    m_menu.UpdateMenuCaptions(m_grid.Model().IsGroupColumnCollapsed());
}

void TScanGridActions::PopupAt(TCell cell, const QPoint& global)
{
    PreparePopup(cell);
    m_site.OpenPopup(m_menu.Popup(), global);
}

bool TScanGridActions::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const TGridKeyAction action = MapGridKey(key, modifiers);
    if (action.Command == TGridKeyCommand::None)
        return false;
    const uint32_t mode = m_site.Criteria().Mode;
    const bool allowed = action.Mode == TGridKeyMode::Any
        || (action.Mode == TGridKeyMode::NotIdentical && mode != smIdentical)
        || (action.Mode == TGridKeyMode::Similar && mode == smMediaSimilarContent);
    if (allowed)
        Run(action);
    return true;
}

void TScanGridActions::Run(const TGridKeyAction& action)
{
    TScanGridModel& model = m_grid.Model();
    using C = TGridKeyCommand;
    switch (action.Command) {
    case C::Item:
        RunItem(action.Item, 0);
        break;
    case C::Escape:
        if (m_site.IsMediaPlaying()) {
            m_site.StopMediaPlayer();
        } else if (model.SelectedCount() > 0) {
            model.UnselectAll();
            m_site.SelectionChanged();
            Repaint();
        }
        break;
    case C::Viewer:
        if (model.SelectedCount() == 1 && m_site.Offers(TGridWindow::Viewer))
            m_site.ShowViewer(m_grid.MouseDownCell());
        break;
    case C::SelectColour:
        RunItem(QStringLiteral("miSelectColor%1").arg(action.Value), action.Value);
        break;
    case C::HighlightColour:
        RunItem(QStringLiteral("miHlColor%1").arg(action.Value), action.Value);
        break;
    case C::MoveSelection:
        if (TScanItem* moved = MoveSelectionByKey(model, action.Value); moved != nullptr || model.SelectedCount() == 0) {
            KeepInView(moved);
            Repaint();
            m_site.SelectionChanged();
        }
        break;
    case C::PlaySelected:
        if (model.SelectedCount() == 1 && m_items != nullptr) {
            TScanItem* only = model.FirstSelected();
            if (only->Card != nullptr && IdCardKind(*only->Card) == FT_AUDIO)
                m_items->InternalPlayer(only);
        }
        break;
    case C::ReverseGroups:
        if (!model.RefuseWhenBusy()) {
            model.ReverseShownGroups();
            Repaint();
        }
        break;
    case C::OrderBothBySize:
        OrderBothBySize();
        break;
    case C::Zoom:
        m_site.ChangeZoom(action.Value);
        break;
    default:
        Scroll(action.Command);
        break;
    }
}

void TScanGridActions::Scroll(TGridKeyCommand command)
{
    TGridView view;
    view.TopRow = m_grid.TopRow();
    view.LeftCol = m_grid.LeftCol();
    view.VisibleRows = m_grid.VisibleRows();
    view.VisibleCols = m_grid.VisibleCols();
    view.RowCount = m_grid.Model().RowCount();
    view.ColCount = m_grid.Model().ColCount();
    const TGridView moved = ScrollByKey(command, view);
    // The bars count from the first data row and column and limit the value.
    m_grid.verticalScrollBar()->setValue(moved.TopRow - TScanGridModel::kFixedRows);
    m_grid.horizontalScrollBar()->setValue(moved.LeftCol - TScanGridModel::kFixedCols);
}

void TScanGridActions::RunItem(const QString& name, int32_t tag)
{
    // A key reaches here without the popup: a missing window opens nothing.
    if (const std::optional<TGridWindow> window = ItemWindow(name); window && !m_site.Offers(*window))
        return;
    // Every branch answers whether the name was its own.
    (void)(RunOrder(name) || RunHighlight(name, tag) || RunFileCommand(name) || RunCommon(name));
    // A click never checks an item by itself, and a refused command leaves
    // the marks as they were.
    m_menu.ApplyChecks(m_checks);
}

bool TScanGridActions::RunOrder(const QString& name)
{
    TScanGridModel& model = m_grid.Model();
    if (const int32_t code = DuplicatesOrderCode(name)) {
        OrderFiles(code);
    } else if (const int32_t groupCode = GroupsOrderCode(name)) {
        OrderGroups(groupCode);
    } else if (isOneOf(name, {"miDupAscending", "miDupDescending"})) {
        if (model.RefuseWhenBusy())
            return true;
        m_checks.DuplicatesAscending = name == QLatin1String("miDupAscending");
        const int32_t magnitude = std::abs(m_site.DuplicatesOrder());
        m_site.SetDuplicatesOrder(m_checks.DuplicatesAscending ? magnitude : -magnitude);
        ApplyDuplicatesOrder();
    } else if (isOneOf(name, {"miGrpAscending", "miGrpDescending"})) {
        if (model.RefuseWhenBusy())
            return true;
        m_checks.GroupsAscending = name == QLatin1String("miGrpAscending");
        const int32_t magnitude = std::abs(model.GroupsOrder());
        model.SetGroupsOrder(m_checks.GroupsAscending ? magnitude : -magnitude);
        SortShownGroups();
    } else if (name == QLatin1String("miDupReverse")) {
        if (model.RefuseWhenBusy())
            return true;
        m_site.SetDuplicatesOrder(0);
        m_checks.DuplicatesOrder = 0;
        model.ReverseDuplicatesOrder();
        Repaint();
        m_site.RefreshCounters();
    } else {
        return false;
    }
    return true;
}

void TScanGridActions::OrderFiles(int32_t code)
{
    if (m_grid.Model().RefuseWhenBusy())
        return;
    m_gather.Run(filesOrderNeeds(m_site.Criteria(), code), [this, code](bool cancelled) {
        if (cancelled)
            return;
        m_checks.DuplicatesOrder = code;
        m_site.SetDuplicatesOrder(m_checks.DuplicatesAscending ? code : -code);
        ApplyDuplicatesOrder();
        m_menu.ApplyChecks(m_checks);
    });
}

void TScanGridActions::OrderGroups(int32_t code)
{
    if (m_grid.Model().RefuseWhenBusy())
        return;
    TGatherNeeds needs;
    needs.Metadata = code >= goMetaDate && m_site.Criteria().bMetadataOnDemand;
    m_gather.Run(needs, [this, code](bool cancelled) {
        if (cancelled)
            return;
        // While the scan runs the groups are sorted but no mark is left.
        if (m_site.IsEnded())
            m_checks.GroupsOrder = code;
        m_grid.Model().SetGroupsOrder(m_checks.GroupsAscending ? code : -code);
        SortShownGroups();
        m_menu.ApplyChecks(m_checks);
    });
}

void TScanGridActions::ApplyDuplicatesOrder()
{
    const int32_t code = m_site.DuplicatesOrder();
    if (code == 0)
        return;
    m_grid.Model().ApplyDuplicatesOrder(code);
    Repaint();
    m_site.RefreshCounters();
}

void TScanGridActions::SortShownGroups()
{
    m_grid.Model().SortShownGroups();
    Relayout();
}

void TScanGridActions::OrderBothBySize()
{
    TScanGridModel& model = m_grid.Model();
    if (model.RefuseWhenBusy() || !m_site.IsEnded())
        return;
    m_checks.DuplicatesOrder = ioFileSize;
    m_site.SetDuplicatesOrder(m_checks.DuplicatesAscending ? ioFileSize : -ioFileSize);
    ApplyDuplicatesOrder();
    if (m_site.IsEnded())
        m_checks.GroupsOrder = goMasterSize;
    model.SetGroupsOrder(m_checks.GroupsAscending ? goMasterSize : -goMasterSize);
    SortShownGroups();
    m_menu.ApplyChecks(m_checks);
}

bool TScanGridActions::RunHighlight(const QString& name, int32_t tag)
{
    TScanGridModel& model = m_grid.Model();
    const int32_t type = HighlightType(name);
    const bool selectColour = name.startsWith(QLatin1String("miSelectColor"));
    const bool highlightColour = name.startsWith(QLatin1String("miHlColor"));
    const bool known = (type > 0 && type < hcSelection) || selectColour || highlightColour
        || isOneOf(name, {"miSelectAllHighlighted", "miHlGroup", "miHlCancel"});
    if (!known)
        return false;
    if (selectColour || name == QLatin1String("miSelectAllHighlighted")) {
        model.SelectHighlighted(selectColour ? tag : -1);
        Repaint();
        m_site.SelectionChanged();
        return true;
    }
    // The marks are written into the groups a job or the content pass reads.
    if (model.RefuseWhenBusy())
        return true;
    if (highlightColour) {
        if (model.Highlight(hcSelection, tag, m_checks.Highlight == hcSelection)) {
            m_checks.Highlight = hcSelection;
            AfterHighlight();
        }
    } else if (name == QLatin1String("miHlGroup")) {
        const int64_t masters = int64_t(model.MasterVolume());
        model.GroupHighlighted();
        AfterHighlight();
        if (int64_t(model.MasterVolume()) != masters)
            m_site.RefreshCounters();
    } else if (name == QLatin1String("miHlCancel")) {
        model.Highlight(hcCancel, 0, false);
        m_checks.Highlight = 0;
        AfterHighlight();
    } else {
        HighlightSame(type);
    }
    return true;
}

void TScanGridActions::HighlightSame(int32_t type)
{
    TScanGridModel& model = m_grid.Model();
    if (type == hcContent) {
        m_contentPass.Start(!m_contentCompared);
        return;
    }
    TGatherNeeds needs;
    needs.Info = readsInfo(type) && m_site.Criteria().bInfoOnDemand;
    m_gather.Run(needs, [this, type, &model](bool cancelled) {
        if (cancelled)
            return;
        m_checks.Highlight = type;
        model.Highlight(type, 0, false);
        AfterHighlight();
        m_menu.ApplyChecks(m_checks);
    });
}

void TScanGridActions::ContentPassEnded(bool finished)
{
    if (finished) {
        m_checks.Highlight = hcContent;
        // Later passes after the scan's end run without the wait panel.
        m_contentCompared = m_site.IsEnded();
    }
    m_menu.ApplyChecks(m_checks);
    AfterHighlight();
}

void TScanGridActions::AfterHighlight()
{
    Repaint();
    m_site.SelectionChanged();
}

bool TScanGridActions::RunFileCommand(const QString& name)
{
    const bool recycle = m_site.DeleteToRecycleBin();
    QStringList names;
    QString folder;
    if (name == QLatin1String("miDeleteSelected")) {
        m_files.DeleteSelectedItems(recycle, true);
    } else if (name == QLatin1String("miDeleteSelectedFolders")) {
        m_files.DeleteSelectedFolders(recycle);
    } else if (name == QLatin1String("miDeleteEmptyFolders")) {
        m_files.DeleteEmptyFolders();
    } else if (name == QLatin1String("miCopyToFolder") || name == QLatin1String("miMoveToFolder")) {
        const bool move = name == QLatin1String("miMoveToFolder");
        if (m_grid.Model().RefuseWhenBusy())
            return true;
        folder = m_site.ChooseFolder(move);
        if (folder.isEmpty())
            return true;
        if (move)
            m_files.MoveSelectedItems(folder, true, {}, false);
        else
            m_files.CopySelectedItems(folder, true, {});
    } else if (isOneOf(name, {"miCopyToSeparateFolders", "miMoveToSeparateFolders"})) {
        const bool copy = name == QLatin1String("miCopyToSeparateFolders");
        if (m_grid.Model().RefuseWhenBusy() || !m_site.DistributeToFolders(copy, names, folder))
            return true;
        if (copy)
            m_files.CopySelectedItems(folder, true, names);
        else
            m_files.MoveSelectedItems(folder, true, names, false);
    } else if (name == QLatin1String("miCopyToDesktop")) {
        m_files.CopySelectedItems(m_site.DesktopFolder(), true, {});
    } else if (name == QLatin1String("miMoveToDesktop")) {
        m_files.MoveSelectedItems(m_site.DesktopFolder(), true, {}, false);
    } else if (name == QLatin1String("miMoveToStorage")) {
        m_files.MoveSelectedItems(QString(), true, {}, true);
    } else if (name == QLatin1String("miReplaceBySymbolicLinks")) {
        m_files.ReplaceBySymbolicLinks();
    } else if (name == QLatin1String("miReplaceByHardLinks")) {
        m_files.ReplaceSelectedByLinks(1);
    } else if (name == QLatin1String("miReplaceByShortcuts")) {
        m_files.ReplaceSelectedByLinks(2);
    } else {
        return false;
    }
    return true;
}

bool TScanGridActions::RunCommon(const QString& name)
{
    TScanGridModel& model = m_grid.Model();
    TScanItem* file = ClickedFile();
    const TCell cell = m_grid.MouseDownCell();
    auto select = [this](void (TScanGridModel::*method)()) {
        (m_grid.Model().*method)();
        Repaint();
        m_site.SelectionChanged();
    };

    if (name == QLatin1String("miOpen")) {
        if (file != nullptr && m_items != nullptr)
            m_items->OpenItem(*file, true);
    } else if (name == QLatin1String("miViewer")) {
        if (m_site.Criteria().Mode != smIdentical)
            m_site.ShowViewer(cell);
    } else if (name == QLatin1String("miInternalPlayer")) {
        if (file != nullptr && m_items != nullptr)
            m_items->InternalPlayer(file);
    } else if (name == QLatin1String("miExplorer")) {
        if (file != nullptr && m_items != nullptr)
            m_items->ShowLocation(*file);
    } else if (name == QLatin1String("miShowProperties")) {
        if (file != nullptr && m_items != nullptr)
            m_items->ShowProperties(*file);
    } else if (name == QLatin1String("miRenameItem")) {
        if (file != nullptr && !model.RefuseWhenBusy())
            m_site.RenameItem(*file);
    } else if (name == QLatin1String("miLocateItem")) {
        const QString path = m_site.AskLocatePath();
        if (!path.isEmpty() && m_items != nullptr)
            ShowItem(m_items->LocateItem(path));
    } else if (name == QLatin1String("miDefineMaster")) {
        if (file != nullptr && m_items != nullptr && !model.RefuseWhenBusy())
            m_items->DefineMaster(*file);
        Repaint();
    } else if (name == QLatin1String("miGroupColumn")) {
        model.CollapseGroupColumn(!model.IsGroupColumnCollapsed());
        Relayout();
        m_menu.UpdateMenuCaptions(model.IsGroupColumnCollapsed());
    } else if (name == QLatin1String("miShowSimilarity")) {
        if (m_site.Criteria().Mode == smMediaSimilarContent) {
            model.ShowSimilarity(!model.IsSimilarityShown());
            m_checks.Similarity = model.IsSimilarityShown();
            Repaint();
        }
    } else if (name == QLatin1String("miShowSingleItems")) {
        m_grid.ShowUniqueFiles(!model.IsUniqueView());
        m_checks.SingleItems = model.IsUniqueView();
    } else if (name == QLatin1String("miShowHidden")) {
        if (model.ShowHiddenDuplicates())
            Relayout();
    } else if (name == QLatin1String("miRefreshDisplay")) {
        m_grid.RefreshDisplay();
    } else if (name == QLatin1String("miFullScreen")) {
        m_site.ToggleFullScreen();
        Relayout();
        m_menu.UpdateMenuCaptions(model.IsGroupColumnCollapsed());
    } else if (name == QLatin1String("miOpenSelected")) {
        if (m_items != nullptr)
            m_items->OpenSelectedItems(m_site.OpenSelectedLimit());
    } else if (name == QLatin1String("miRenameSelected")) {
        RenameSelected();
    } else if (name == QLatin1String("miGoPrevDuplicate")) {
        ShowItem(model.GoToPrevSelected());
    } else if (name == QLatin1String("miGoNextDuplicate")) {
        ShowItem(model.GoToNextSelected());
    } else if (name == QLatin1String("miGoPrevGroup")) {
        ShowItem(model.GoToPrevGroup());
    } else if (name == QLatin1String("miGoNextGroup")) {
        ShowItem(model.GoToNextGroup());
    } else if (name == QLatin1String("miForceAsNotSimilar")) {
        if (m_items != nullptr)
            m_items->ForceAsNotSimilar();
    } else if (name == QLatin1String("miCancelForceAsNotSimilar")) {
        if (m_items != nullptr)
            m_items->CancelForceAsNotSimilar();
    } else if (name == QLatin1String("miResetAnomalyFlag")) {
        if (m_items != nullptr)
            m_items->ResetAnomalyFlag();
        Repaint();
    } else if (name == QLatin1String("miDefineNewMasters")) {
        if (m_items != nullptr && !model.RefuseWhenBusy())
            m_items->DefineNewMasters();
        Repaint();
    } else if (name == QLatin1String("miCopyPath")) {
        if (m_items != nullptr)
            m_items->CopyPathsToClipboard();
    } else if (isOneOf(name, {"miExportCSV", "miExportHTML", "miExportXML", "miExportJSON"})) {
        const QString format = name.mid(8);
        Export(format == QLatin1String("CSV")    ? TExportFormat::Csv
                   : format == QLatin1String("HTML") ? TExportFormat::Html
                   : format == QLatin1String("XML")  ? TExportFormat::Xml
                                                     : TExportFormat::Json);
    } else if (name == QLatin1String("miHideSelected")) {
        if (model.HideSelectedDuplicates(m_site.AutoHideEmptyGroups()))
            Relayout();
    } else if (name == QLatin1String("miHideGroups")) {
        if (model.HideGroupsWithSelection())
            Relayout();
    } else if (name == QLatin1String("miBlacklist")) {
        if (m_items != nullptr)
            m_items->Blacklist();
    } else if (name == QLatin1String("miSelectAssistant")) {
        m_site.ShowSelectionAssistant(file);
    } else if (name == QLatin1String("miSelectAllButMaster")) {
        select(&TScanGridModel::SelectAllExceptMaster);
    } else if (name == QLatin1String("miSelectWholeGroups")) {
        select(&TScanGridModel::SelectEntireGroupsWithSelection);
    } else if (name == QLatin1String("miSelectSearched")) {
        select(&TScanGridModel::SelectSearchedFiles);
    } else if (name == QLatin1String("miSelectFailed")) {
        select(&TScanGridModel::SelectFailedFiles);
    } else if (name == QLatin1String("miSelectAll")) {
        select(&TScanGridModel::SelectAll);
    } else if (name == QLatin1String("miUnselectAll")) {
        select(&TScanGridModel::UnselectAll);
    } else if (name == QLatin1String("miInvertAll")) {
        select(&TScanGridModel::InvertSelection);
    } else if (name == QLatin1String("miInvertColumn")) {
        model.ToggleColumn(cell.Col);
        Repaint();
        m_site.SelectionChanged();
    } else if (name == QLatin1String("miInvertRow")) {
        model.ToggleRow(cell.Row);
        Repaint();
        m_site.SelectionChanged();
    } else {
        return false;
    }
    return true;
}

void TScanGridActions::Export(TExportFormat format)
{
    const QString path = m_site.AskExportPath(format);
    if (path.isEmpty())
        return;
    // Whether the user cancelled the gathering is not looked at: the export
    // goes on with what is there.
    m_gather.Run(everyPropertyNeeds(m_site.Criteria()), [this, format, path](bool) {
        TExportRun run;
        run.Format = format;
        run.Groups = m_grid.Model().Groups();
        run.Options = m_site.ExportOptions();
        run.CmdLineScan = m_site.IsCmdLineScan();
        run.Grid = &m_grid;
        RunExport(run, path);
    });
}

void TScanGridActions::RenameSelected()
{
    if (m_grid.Model().RefuseWhenBusy())
        return;
    // A cancelled reading cancels the command: the user stopped it.
    m_gather.Run(everyPropertyNeeds(m_site.Criteria()), [this](bool cancelled) {
        if (!cancelled)
            m_site.RenameSelected();
    });
}

TScanItem* TScanGridActions::ClickedFile() const
{
    const TCell cell = m_grid.MouseDownCell();
    if (cell.Col < TScanGridModel::kFixedCols || cell.Row < TScanGridModel::kFixedRows)
        return nullptr;
    return m_grid.Model().GetCellItem(cell.Col, cell.Row);
}

void TScanGridActions::ShowItem(TScanItem* item)
{
    const TCell cell = m_grid.Model().GetItemCell(item);
    if (cell.Row < 1)
        return;
    if (cell.Row < m_grid.TopRow() || cell.Row >= m_grid.TopRow() + m_grid.VisibleRows())
        m_grid.verticalScrollBar()->setValue(cell.Row - TScanGridModel::kFixedRows);
    if (cell.Col < m_grid.LeftCol() || cell.Col >= m_grid.LeftCol() + m_grid.VisibleCols())
        m_grid.horizontalScrollBar()->setValue(cell.Col - TScanGridModel::kFixedCols);
    Repaint();
    m_site.SelectionChanged();
}

void TScanGridActions::KeepInView(const TScanItem* item)
{
    if (item == nullptr)
        return;
    const TScanGridModel& model = m_grid.Model();
    const TCell cell = model.GetItemCell(item);
    if (cell.Row < TScanGridModel::kFixedRows || cell.Col < TScanGridModel::kFixedCols)
        return;
    const QWidget* port = m_grid.viewport();
    const int32_t top = ScrollToShow(m_grid.TopRow(), cell.Row, port->height() - (model.RowHeight(0) + 1),
                                     TScanGridModel::kFixedRows, [&model](int32_t row) { return model.RowHeight(row) + 1; });
    const int32_t left = ScrollToShow(m_grid.LeftCol(), cell.Col, port->width() - (model.ColWidth(0) + 1),
                                      TScanGridModel::kFixedCols, [&model](int32_t col) { return model.ColWidth(col) + 1; });
    m_grid.verticalScrollBar()->setValue(top - TScanGridModel::kFixedRows);
    m_grid.horizontalScrollBar()->setValue(left - TScanGridModel::kFixedCols);
}

void TScanGridActions::Repaint()
{
    m_grid.viewport()->update();
    m_grid.RefreshStatusItem();
}

void TScanGridActions::Relayout()
{
    m_grid.Relayout();
}
