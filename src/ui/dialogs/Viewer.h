#pragma once

// The full-screen viewer: the current cell of a results grid fills the
// screen, with an info bar underneath. It shows the picture of an image,
// the thumbnail of a video, the cover of an audio file, or the default
// picture of the file's kind; the keys walk through the group's files and
// the groups, zoom over twenty levels, scroll, play audio and close.
//
// The info bar and the position text follow a key at once; the picture
// follows when the viewer's worker has it (ViewerWorker.h), unless the
// cache holds it already. A result for a cell no longer shown is cached but
// not shown. A picture reduced to the screen that the zoom shows larger than
// it is gets decoded at full size on the worker; that decode replaces it
// while the file stays shown, for every zoom step, and goes with the next
// file (it is no part of the cache). A picture shown smaller than it is
// gets a copy at the shown size from the viewer's scaler, a second worker,
// so that no paint scales it (ViewerPictureArea.h); the copy goes with the
// picture or the zoom it was made for. Everything here runs on the main
// thread.

#include "ui/dialogs/ViewerCache.h"
#include "ui/dialogs/ViewerKeys.h"
#include "ui/dialogs/ViewerWorker.h"
#include "ui/results/ScanGridViewer.h"

#include <QWidget>

#include <memory>
#include <set>

class QLabel;
class TViewerPictureArea;

class TfViewer : public QWidget {
    Q_OBJECT
public:
    // Kept on the grid's window, which frees it with itself; `decode` in
    // place of the real decoders for tests and benchmarks.
    explicit TfViewer(const TViewerRequest& request, TViewerWorker::TDecode decode = LoadViewerPicture);
    ~TfViewer() override;

    // Full screen on the screen of the grid's window, over it until closed;
    // shown once its window's memory is written (ViewerWindowMemory.h), a
    // few passes of the event loop later.
    void Open();
    // The screen size the pictures are reduced to, in place of the real
    // screen's (benchmarks); the window takes that size.
    void InjectScreen(QSize screen);

    // Handlers, also run by tests.
    void ShowGridCell(int32_t col, int32_t row);
    void RunCommand(TViewerCommand command);
    void ZoomSteps(int steps);

    // What is shown, for tests.
    int32_t Col() const { return m_col; }
    int32_t Row() const { return m_row; }
    TScanItem* CurrentItem() const { return m_currentItem; }
    int32_t ZoomLevel() const { return m_zoomLevel; }
    // The shown picture's file (null with the default picture or none).
    TScanItem* PictureItem() const { return m_pictureItem; }
    bool IsDefaultPictureShown() const { return m_defaultShown; }
    // The pictures the worker has yet to answer.
    size_t Outstanding() const { return m_outstanding.size() + (m_fullOutstanding != nullptr ? 1 : 0); }
    // The full-size picture of the shown file, once a zoom asked for it.
    const QImage& FullSizePicture() const { return m_fullPicture; }
    const TViewerPictureCache& Cache() const { return m_cache; }
    TViewerPictureArea* PictureArea() const { return m_area; }
    // Closed by the user; it frees itself soon after.
    bool IsClosed() const { return m_closed; }
    QSize Screen() const { return m_screen; }

signals:
    // A picture or the kind's default picture came from the worker and is
    // shown (benchmarks time a key to it).
    void PictureShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void ShowWindow();
    void ApplyTheme();
    void Move(TViewerCommand command);
    void ApplyZoom(bool centre);
    void ShowPicture(TScanItem* item, const TViewerPicture& picture);
    void ShowDefaultPicture(const TScanItem* item);
    void Request(TScanItem& item, bool fullSize);
    void PictureReady(TScanItem* item, const TViewerPicture& picture, bool fullSize);
    // Asks the scaler for the shown picture at the size it is shown, when
    // the area wants a copy it has not.
    void RequestDrawnCopy();
    void DrawnCopyReady(const TScanItem* item, const TViewerPicture& copy);
    // Asks for the shown file's full size when the zoom shows its reduced
    // picture larger than it is.
    void RequestFullSizeIfZoomedPast();
    void MeasureScreen();
    // Runs a handler; what it throws is logged and the current file shows
    // its kind's default picture.
    template <class F>
    void Guarded(const char* function, F&& handler);

    TViewerRequest m_request;
    TViewerPictureCache m_cache;
    std::unique_ptr<TViewerWorker> m_worker;
    std::unique_ptr<TViewerWorker> m_scaler;
    // The copy last asked of the scaler: its file, source size and size.
    const TScanItem* m_copyItem = nullptr;
    QSize m_copySource;
    QSize m_copySize;
    std::set<const TScanItem*> m_outstanding;
    int32_t m_col = 0;
    int32_t m_row = 0;
    TScanItem* m_currentItem = nullptr;
    // The file whose picture the viewer waits for, null when none.
    TScanItem* m_awaited = nullptr;
    TScanItem* m_pictureItem = nullptr;
    bool m_defaultShown = false;
    // The shown picture is smaller than its file's.
    bool m_shownReduced = false;
    // The file whose full size the worker decodes, null when none.
    const TScanItem* m_fullOutstanding = nullptr;
    // The file whose full size was asked for while it is shown, and the
    // answer (null when none could be had: not asked again).
    const TScanItem* m_fullItem = nullptr;
    QImage m_fullPicture;
    int32_t m_zoomLevel = 1;
    // Closed by the user: the grid and its files stay.
    bool m_closed = false;
    QSize m_screen;
    bool m_screenInjected = false;

    QWidget* pData = nullptr;
    QLabel* lCell = nullptr;
    QLabel* lDimensions = nullptr;
    QLabel* lSize = nullptr;
    QLabel* lDate = nullptr;
    QLabel* lPathFilename = nullptr;
    TViewerPictureArea* m_area = nullptr;
};

// The maker the main window installs: the viewer on the request's cell.
void OpenViewer(const TViewerRequest& request);
