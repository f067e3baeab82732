/*
 * Shows one grid file at a time in a frameless full-screen window, with an info bar below giving
 * the cell, dimensions, size, date and path. ShowGridCell takes the file from the grid model. It
 * shows a full-size or cached picture at once, or else submits a decode job to a worker, and
 * PictureReady shows the answer only if that file is still awaited. Zooming lays the picture out
 * again, may ask the same worker for the full-size picture, and has a second worker, made when
 * first needed, scale a drawn copy. Keys map to commands that move between cells, scroll, zoom or
 * close.
 */
#include "ui/dialogs/Viewer.h"

#include "foundation/LibGenSizes.h"
#include "foundation/LibclassDates.h"
#include "foundation/Logs.h"
#include "foundation/widgets/LibGenControls.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemMediaValues.h"
#include "model/ScanItemPaths.h"
#include "platform/FileNames.h"
#include "settings/Lang.h"
#include "ui/dialogs/ViewerKindPictures.h"
#include "ui/dialogs/ViewerPictureArea.h"
#include "ui/dialogs/ViewerWindowMemory.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/results/ScanGrid2Workers.h"
#include "ui/results/ScanGridItemCommands.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {

// Height of the info bar in pixels; the picture area gets the rest of the window.
constexpr int kInfoBarHeight = 23;

QLabel* infoLabel(QWidget* parent, const char* name, int x)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // The labels sit at fixed x positions on one line, 2 pixels below the top of the bar.
    label->move(x, 2);
    return label;
}

void setInfo(QLabel* label, const QString& text)
{
    label->setText(text);
    // Sized to the text so each label covers only its own width.
    label->adjustSize();
}

} // namespace

TfViewer::TfViewer(const TViewerRequest& request, TViewerWorker::TDecode decode)
    : QWidget(request.Owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_request(request)
{
    setObjectName(QStringLiteral("fViewer"));
    // The window deletes itself when closed; OpenViewer keeps only a guarded pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(15);
    setFont(font);
    BuildControls();
    ApplyTheme();
    m_worker = std::make_unique<TViewerWorker>(
        this,
        [this](TScanItem* item, const TViewerPicture& picture, bool fullSize) {
            PictureReady(item, picture, fullSize);
        },
        [decode = std::move(decode)](const TViewerJob& job, TViewerCodec& codec) {
            TViewerPicture picture = decode(job, codec);
            // After the first picture, which waits for nothing else; before
            // its answer, which may be that the kind's picture is shown.
            (void)ViewerKindPicture(FT_IMAGE);
            return picture;
        });
}

TfViewer::~TfViewer()
{
    // Closed by the user, the worker is abandoned, not awaited: a decode in
    // hand ends on its own. Going with the grid, it is awaited, since the
    // grid's files go next; the abort flag cuts an FFmpeg decode short.
    if (!m_closed) {
        m_worker->StopAndWait();
        if (m_scaler)
            m_scaler->StopAndWait();
    }
    // Reset in the destructor body, so both workers are gone before the child widgets they call
    // back into are destroyed by the QWidget destructor.
    m_worker.reset();
    m_scaler.reset();
}

void TfViewer::closeEvent(QCloseEvent* event)
{
    // Marks a close by the user, so the destructor skips waiting on the workers.
    m_closed = true;
    QWidget::closeEvent(event);
}

void TfViewer::BuildControls()
{
    m_area = new TViewerPictureArea(this);
    connect(m_area, &TViewerPictureArea::WheelSteps, this, [this](int steps) {
        // Wheel steps from the picture area zoom in or out by one level per step.
        Guarded("sbPictureMouseWheel", [&] { ZoomSteps(steps); });
    });
    pData = new QWidget(this);
    pData->setObjectName(QStringLiteral("pData"));
    lCell = infoLabel(pData, "lCell", 24);
    lDimensions = infoLabel(pData, "lDimensions", 176);
    lSize = infoLabel(pData, "lSize", 301);
    lDate = infoLabel(pData, "lDate", 418);
    lPathFilename = infoLabel(pData, "lPathFilename", 546);
}

void TfViewer::ApplyTheme()
{
    const TThemeValues& theme = ThemeValues();
    const QColor back = ToQColor(theme.ColorFullScreenBack);
    const QColor font = ToQColor(theme.ColorFullScreenFont);
    SetBackgroundColour(this, back);
    SetBackgroundColour(pData, back);
    for (QLabel* label : {lCell, lDimensions, lSize, lDate, lPathFilename}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, font);
        label->setPalette(palette);
    }
    m_area->SetColours(back, font);
}

void TfViewer::Open()
{
    if (m_request.Owner != nullptr) {
        // The viewer covers the screen of its owner's window. A native window is made first so it
        // can be put on that screen before showing.
        if (QScreen* screen = m_request.Owner->window()->screen()) {
            setGeometry(screen->geometry());
            if (windowHandle() == nullptr)
                create();
            windowHandle()->setScreen(screen);
        }
    }
    if (windowHandle() == nullptr)
        create();
    // Application-modal, so the rest of the application gets no input while the viewer is open.
    setWindowModality(Qt::ApplicationModal);
    // The window is shown by the callback handed to TViewerWindowMemory::Prepare, not here.
    TViewerWindowMemory::Prepare(*this, ToQColor(ThemeValues().ColorFullScreenBack), [this] { ShowWindow(); });
}

void TfViewer::ShowWindow()
{
    // With an injected screen size, the window keeps the size InjectScreen gave it instead of
    // going full screen.
    if (m_screenInjected)
        show();
    else
        showFullScreen();
    activateWindow();
    setFocus();
}

void TfViewer::InjectScreen(QSize screen)
{
    // A fixed screen size, marked as injected so MeasureScreen stops overwriting it and ShowWindow
    // shows the window normally.
    m_screen = screen;
    m_screenInjected = true;
    resize(screen);
}

void TfViewer::MeasureScreen()
{
    if (m_screenInjected)
        return;
    if (const QScreen* shown = screen())
        m_screen = (QSizeF(shown->size()) * shown->devicePixelRatio()).toSize();
}

template <class F>
void TfViewer::Guarded(const char* function, F&& handler)
{
    // An exception from a handler is logged and goes no further, and the current file's kind
    // picture replaces what was shown, so one failing file does not end the viewer.
    try {
        handler();
    } catch (...) {
        LogCaughtException(QStringLiteral("Viewer"), __LINE__, QString::fromLatin1(function),
                           QStringLiteral("Unknown exception"));
        if (m_currentItem != nullptr)
            ShowDefaultPicture(m_currentItem);
    }
}

void TfViewer::resizeEvent(QResizeEvent*)
{
    Guarded("FormResize", [&] {
        MeasureScreen();
        // The area takes the window minus the info bar, never a negative height, and the bar sits
        // at the bottom.
        m_area->setGeometry(0, 0, width(), std::max(0, height() - kInfoBarHeight));
        pData->setGeometry(0, height() - kInfoBarHeight, width(), kInfoBarHeight);
        // Column and row 0 mean no cell has been shown yet, so the first resize shows the
        // requested cell and later ones show the current cell again.
        if (m_col == 0 && m_row == 0)
            ShowGridCell(m_request.Cell.Col, m_request.Cell.Row);
        else
            ShowGridCell(m_col, m_row);
    });
}

void TfViewer::keyPressEvent(QKeyEvent* event)
{
    Guarded("FormKeyDown", [&] { RunCommand(MapViewerKey(event->key(), event->modifiers())); });
}

void TfViewer::keyReleaseEvent(QKeyEvent*)
{
    // Releasing any key removes the edge marker that a blocked move showed.
    m_area->HideEdgeMarker();
}

void TfViewer::ShowGridCell(int32_t col, int32_t row)
{
    const TScanGridModel& model = *m_request.Model;
    const int32_t rows = model.GetGroupRowCount();
    // Rows past the count are ignored, but the row count itself is allowed.
    if (row > rows)
        return;
    TScanItem* item = model.GetCellItem(col, row);
    // Moving to another file drops the full-size picture, which is kept only for its own file.
    if (item != m_fullItem) {
        m_fullItem = nullptr;
        m_fullPicture = QImage();
    }
    int32_t count = 0;
    QLabel* message = m_area->MessageLabel();
    if (item != nullptr) {
        const TGroupItemState& state = *item->GroupState;
        // The group's visible files, shown as the column total in the cell label.
        count = state.Group != nullptr ? state.Group->CountVisible() : 0;
        bool show = false;
        // Deleted or moved files get a language text, with its line breaks turned into spaces, and
        // no picture.
        if (state.State == kItemDeleted || state.State == kItemMoved) {
            message->setText(GetLangText(state.State == kItemDeleted ? 11285 : 11286)
                                 .replace(QLatin1String("\r\n"), QLatin1String(" ")));
        } else {
            message->clear();
            // Files in State 2 show no picture and no message.
            show = state.State != 2;
        }
        m_area->PlaceMessage();
        const uint8_t kind = IdCardKind(*item->Card);
        // Dimensions appear only for images and videos.
        lDimensions->setVisible(kind == FT_IMAGE || kind == FT_VIDEO);
        // A worker may be loading the file's information meanwhile.
        setInfo(lDimensions, ItemInfoReadable(*item)
                                 ? QString::number(ItemWidth(*item)) + u'x' + QString::number(ItemHeight(*item))
                                 : QString());
        setInfo(lPathFilename, platform::displayName(GetItemPathFileName(*item)));
        setInfo(lDate, PackedDateText(&item->PackedDate, m_request.DateFormatIndex));
        setInfo(lSize, FormatByteSize(int64_t(item->Size), 2, QStringLiteral(" ")) + GetLangText(11041));
        m_currentItem = item;
        // Cleared so that a picture still coming for the previous file is cached but not shown.
        m_awaited = nullptr;
        if (show) {
            // Order of choice: the full-size picture of this file, then the cache, then a decode
            // job.
            if (!m_fullPicture.isNull()) {
                ShowPicture(item, TViewerPicture(m_fullPicture));
            } else if (const TViewerPicture* cached = m_cache.Find(item)) {
                ShowPicture(item, *cached);
            } else {
                // The picture shown so far stays until the new one comes.
                m_awaited = item;
                Request(*item, false);
            }
        } else {
            // Without a picture the area is cleared and no file counts as shown, so zooming and
            // drawn copies have nothing to work on.
            m_area->SetPicture(QImage());
            m_pictureItem = nullptr;
            m_defaultShown = false;
        }
    } else {
        m_area->SetPicture(QImage());
        m_pictureItem = nullptr;
        m_defaultShown = false;
        m_awaited = nullptr;
        for (QLabel* label : {lDimensions, lPathFilename, lSize, lDate})
            setInfo(label, QString());
    }
    m_col = col;
    m_row = row;
    // Set for both branches, and null when the cell holds no file, which disables Play and the
    // fallback in Guarded.
    m_currentItem = item;
    // Column 2 of a group with 3 visible files, on row 5 of 40, shows "(2/3, 5/40)".
    setInfo(lCell, QStringLiteral("(%1/%2, %3/%4)").arg(col).arg(count).arg(row).arg(rows));
}

void TfViewer::ShowPicture(TScanItem* item, const TViewerPicture& picture)
{
    m_area->SetPicture(picture.Picture);
    m_pictureItem = item;
    m_defaultShown = false;
    // Whether the decoded picture is smaller than the file; that decides if zooming past it asks
    // for the full size.
    m_shownReduced = picture.Reduced();
    ApplyZoom(false);
}

void TfViewer::ShowDefaultPicture(const TScanItem* item)
{
    // The kind's stock picture stands in, and no file counts as shown, so no full-size picture or
    // drawn copy is asked for.
    m_area->SetPicture(ViewerKindPicture(IdCardKind(*item->Card)));
    m_pictureItem = nullptr;
    m_defaultShown = true;
    m_shownReduced = false;
    m_awaited = nullptr;
    ApplyZoom(false);
}

void TfViewer::Request(TScanItem& item, bool fullSize)
{
    // One job per file and kind: a reduced request is dropped while the file is in the outstanding
    // set, and a full-size one while it is the outstanding full-size file.
    if (fullSize ? m_fullOutstanding == &item : m_outstanding.count(&item) != 0)
        return;
    TViewerJob job;
    job.Item = &item;
    // Copied here, where files are renamed: the worker never reads the name.
    if (item.ArchiveRef() == nullptr && item.WpdRef() == nullptr)
        job.Path = GetItemPathFileName(item);
    job.Card = *item.Card;
    job.Screen = m_screen;
    job.FullSize = fullSize;
    // Submit hands back the job it replaced, if any. That job's file leaves the outstanding
    // records so it can be requested again.
    const TViewerJob replaced = m_worker->Submit(std::move(job));
    if (replaced.Item != nullptr) {
        if (replaced.FullSize)
            m_fullOutstanding = nullptr;
        else
            m_outstanding.erase(replaced.Item);
    }
    if (fullSize)
        m_fullOutstanding = &item;
    else
        m_outstanding.insert(&item);
}

void TfViewer::PictureReady(TScanItem* item, const TViewerPicture& picture, bool fullSize)
{
    Guarded("PictureReady", [&] {
        if (fullSize) {
            // The outstanding mark clears even when the file is no longer shown.
            if (m_fullOutstanding == item)
                m_fullOutstanding = nullptr;
            // Kept only while its file is shown, for the zoom steps to come.
            if (item != m_fullItem || item != m_pictureItem)
                return;
            m_fullPicture = picture.Picture;
            // A failed full-size decode leaves the reduced picture in place.
            if (!m_fullPicture.isNull())
                ShowPicture(item, TViewerPicture(m_fullPicture));
            return;
        }
        m_outstanding.erase(item);
        // Only real pictures are cached, so a failed decode is tried again the next time the file
        // is shown.
        if (!picture.Picture.isNull())
            m_cache.Put(item, picture);
        if (item != m_awaited)
            return;
        m_awaited = nullptr;
        // A failed decode shows the kind's picture instead.
        if (picture.Picture.isNull())
            ShowDefaultPicture(item);
        else
            ShowPicture(item, picture);
        // Emitted only for the awaited reduced picture, never for a full-size one.
        emit PictureShown();
    });
}

void TfViewer::RequestFullSizeIfZoomedPast()
{
    // Asks once per file. It never asks for kind pictures, for a picture of a file no longer
    // current, for pictures already at full size, or for a file whose full size is already wanted.
    if (!m_shownReduced || m_pictureItem == nullptr || m_pictureItem != m_currentItem || m_fullItem == m_pictureItem)
        return;
    const QSize shown = m_area->Layout().Image.size();
    const QSize picture = m_area->Picture().size();
    // The full size is wanted only when the layout draws the picture larger than its pixels in
    // either direction, such as a 960-wide picture laid out 1200 wide.
    if (shown.width() <= picture.width() && shown.height() <= picture.height())
        return;
    // Set before the request so that PictureReady accepts the answer.
    m_fullItem = m_pictureItem;
    Request(*m_pictureItem, true);
}

void TfViewer::ApplyZoom(bool centre)
{
    const QImage& picture = m_area->Picture();
    if (picture.isNull())
        return;
    m_area->ApplyLayout(ViewerZoomLayout(picture.size(), m_area->size(), m_zoomLevel, centre, m_area->ScrollPos(),
                                         m_area->BarExtent()));
    RequestFullSizeIfZoomedPast();
    RequestDrawnCopy();
}

void TfViewer::RequestDrawnCopy()
{
    const QSize wanted = m_area->WantedCopySize();
    // No copy is asked for when the area wants none, nothing is shown, or the drawn copy already
    // has the wanted size.
    if (wanted.isEmpty() || m_pictureItem == nullptr || m_area->DrawnCopy().size() == wanted)
        return;
    const QSize source = m_area->Picture().size();
    // A request identical to the last one submitted is not sent again while it is pending.
    if (m_copyItem == m_pictureItem && m_copySource == source && m_copySize == wanted)
        return;
    // Started at the first picture shown smaller than it is.
    if (!m_scaler) {
        // The scaler runs ScaleViewerPicture in place of a decode and reports through
        // DrawnCopyReady.
        m_scaler = std::make_unique<TViewerWorker>(
            this,
            [this](TScanItem* item, const TViewerPicture& copy, bool) {
                Guarded("DrawnCopyReady", [&] { DrawnCopyReady(item, copy); });
            },
            ScaleViewerPicture);
    }
    TViewerJob job;
    job.Item = m_pictureItem;
    job.Source = m_area->Picture();
    job.ScaleTo = wanted;
    m_scaler->Submit(std::move(job));
    // Remembered for the duplicate check above and for matching the answer in DrawnCopyReady.
    m_copyItem = m_pictureItem;
    m_copySource = source;
    m_copySize = wanted;
}

void TfViewer::DrawnCopyReady(const TScanItem* item, const TViewerPicture& copy)
{
    // The answer to the pending request clears the duplicate check, so the same copy can be asked
    // for again later.
    if (item == m_copyItem && copy.FullSize == m_copySource && copy.Picture.size() == m_copySize)
        m_copyItem = nullptr;
    // Made for what is shown now: the same file's picture of the same size,
    // laid out at the copy's size.
    if (copy.Picture.isNull() || item != m_pictureItem || copy.FullSize != m_area->Picture().size()
        || copy.Picture.size() != m_area->WantedCopySize())
        return;
    m_area->SetDrawnCopy(copy.Picture);
}

void TfViewer::ZoomSteps(int steps)
{
    // Each level is laid out on its own, centred, and the loops stop at the zoom limits, so extra
    // steps are dropped.
    for (; steps > 0 && m_zoomLevel < kViewerZoomMax; --steps) {
        ++m_zoomLevel;
        ApplyZoom(true);
    }
    for (; steps < 0 && m_zoomLevel > kViewerZoomMin; ++steps) {
        --m_zoomLevel;
        ApplyZoom(true);
    }
}

void TfViewer::RunCommand(TViewerCommand command)
{
    using C = TViewerCommand;
    const TScanGridModel& model = *m_request.Model;
    // Only the data rows count; the fixed header rows are not cells the viewer moves to.
    const int32_t dataRows = model.RowCount() - TScanGridModel::kFixedRows;
    switch (command) {
    case C::Escape:
        // Escape first stops a playing media player, and closes only when nothing plays.
        if (m_request.IsMediaPlaying && m_request.IsMediaPlaying()) {
            if (m_request.StopMediaPlayer)
                m_request.StopMediaPlayer();
        } else {
            close();
        }
        break;
    case C::Close:
        close();
        break;
    case C::FirstGroup:
        ShowGridCell(1, 1);
        break;
    case C::LastGroup:
        ShowGridCell(1, dataRows);
        break;
    // The last file of the row's group sits at the column equal to its visible count.
    case C::LastFile:
        if (const TGroupItems* group = model.GetRowGroup(m_row))
            ShowGridCell(group->CountVisible(), m_row);
        break;
    case C::FirstFile:
        ShowGridCell(1, m_row);
        break;
    case C::Left:
        // Column 1 is the leftmost file, so moving left from it only shows the marker.
        if (m_col < 2)
            m_area->ShowEdgeMarker(veLeft);
        else
            ShowGridCell(m_col - 1, m_row);
        break;
    case C::Up:
        if (m_row < 2)
            m_area->ShowEdgeMarker(veTop);
        else
            ShowGridCell(m_col == 1 || model.GetCellItem(m_col, m_row - 1) != nullptr ? m_col : 1, m_row - 1);
        break;
    case C::Right:
        // The first empty cell blocks a move to the right.
        if (model.GetCellItem(m_col + 1, m_row) == nullptr)
            m_area->ShowEdgeMarker(veRight);
        else
            ShowGridCell(m_col + 1, m_row);
        break;
    case C::Down:
        if (m_row >= dataRows)
            m_area->ShowEdgeMarker(veBottom);
        else
            ShowGridCell(m_col == 1 || model.GetCellItem(m_col, m_row + 1) != nullptr ? m_col : 1, m_row + 1);
        break;
    case C::ScrollLeft:
        m_area->ScrollBy(-kViewerScrollStep, 0);
        break;
    case C::ScrollUp:
        m_area->ScrollBy(0, -kViewerScrollStep);
        break;
    case C::ScrollRight:
        m_area->ScrollBy(kViewerScrollStep, 0);
        break;
    case C::ScrollDown:
        m_area->ScrollBy(0, kViewerScrollStep);
        break;
    case C::Play:
        // Play works only for audio files, and only when the request gives an item command object.
        if (m_currentItem != nullptr && IdCardKind(*m_currentItem->Card) == FT_AUDIO && m_request.Items != nullptr)
            m_request.Items->InternalPlayer(m_currentItem);
        break;
    case C::ZoomIn:
        ZoomSteps(1);
        break;
    case C::ZoomOut:
        ZoomSteps(-1);
        break;
    case C::ZoomReset:
        // Level 1 is the reset level, applied centred.
        m_zoomLevel = 1;
        ApplyZoom(true);
        break;
    case C::None:
        break;
    }
}

void OpenViewer(const TViewerRequest& request)
{
    // A second request while the first viewer prepares its window, before
    // it shows and holds the keys and the mouse, is the same user's double
    // click: it opens no second viewer.
    static QPointer<TfViewer> opening;
    if (opening != nullptr && !opening->isVisible() && !opening->IsClosed())
        return;
    auto* viewer = new TfViewer(request);
    // Tracked only to catch the double click; the guarded pointer turns null once the viewer
    // deletes itself.
    opening = viewer;
    viewer->Open();
}
