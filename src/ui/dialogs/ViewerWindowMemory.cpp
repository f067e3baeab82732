#include "ui/dialogs/ViewerWindowMemory.h"

#include "platform/PictureMemory.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// Written by each pass: 512 pages, a few tens of milliseconds of faults
// even where each costs 50 microseconds.
constexpr int kBytesPerPass = 2 << 20;

// The store's picture while a paint is open on it; null where the platform
// paints elsewhere than into a picture.
QImage* storePicture(QBackingStore& store)
{
    QPaintDevice* device = store.paintDevice();
    return device != nullptr && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
}

int rowsPerPass(int bytesPerLine)
{
    return std::max(1, kBytesPerPass / std::max(1, bytesPerLine));
}

} // namespace

void TViewerWindowMemory::Prepare(QWidget& window, const QColor& back, std::function<void()> ready)
{
    QBackingStore* store = window.backingStore();
    if (store == nullptr || window.size().isEmpty()) {
        ready();
        return;
    }
    store->resize(window.size());
    store->beginPaint(QRegion());
    const QImage* picture = storePicture(*store);
    // The store's own rows, which may be more than the window's in device
    // pixels: the passes are counted in the window's.
    const int rows = picture != nullptr ? rowsPerPass(int(picture->bytesPerLine() * picture->devicePixelRatio())) : 0;
    if (picture != nullptr)
        platform::preferHugePages(picture->constBits(), picture->sizeInBytes());
    store->endPaint();
    if (picture == nullptr) {
        ready();
        return;
    }
    new TViewerWindowMemory(window, back, rows, std::move(ready));
}

TViewerWindowMemory::TViewerWindowMemory(QWidget& window, const QColor& back, int rows,
                                         std::function<void()> ready)
    : QObject(&window)
    , m_window(window)
    , m_back(back)
    , m_ready(std::move(ready))
    , m_rowsPerPass(rows)
{
    m_pass.setInterval(0);
    connect(&m_pass, &QTimer::timeout, this, &TViewerWindowMemory::WriteSlice);
    m_pass.start();
}

void TViewerWindowMemory::WriteSlice()
{
    QBackingStore* store = m_window.backingStore();
    const QSize size = store != nullptr ? store->size() : QSize();
    bool done = m_nextRow >= size.height();
    if (!done) {
        const QRect slice = QRect(0, m_nextRow, size.width(), m_rowsPerPass).intersected(QRect(QPoint(0, 0), size));
        store->beginPaint(QRegion(slice));
        if (QImage* picture = storePicture(*store)) {
            QPainter painter(picture);
            painter.fillRect(slice, m_back);
        } else {
            done = true;
        }
        store->endPaint();
        m_nextRow = slice.bottom() + 1;
        done = done || m_nextRow >= size.height();
    }
    if (!done)
        return;
    m_pass.stop();
    // Gone before `ready` runs: it may show the window, whose paint is free
    // to use the store at once.
    auto ready = std::move(m_ready);
    deleteLater();
    ready();
}
