// What the scan asks of its page: showing it, its buttons, progress, time
// and value displays, the side panel's width, the zoom, and the calls of
// the results grid.

#include "ui/scantab/ScanViewPage.h"

#include "engine/Scan.h"
#include "foundation/widgets/Shape.h"
#include "settings/Lang.h"
#include "ui/scantab/Scan2Tab.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>

namespace {

int32_t tagOf(const QWidget* label)
{
    // An unset "Tag" gives 0, so every value mode starts at 0.
    return label->property("Tag").toInt();
}

} // namespace

bool TScanPage::IsVisible() const
{
    // The QPointer turns null once the page frame is deleted, so a freed page reports itself as
    // hidden.
    return pScanResult != nullptr && !pScanResult->isHidden();
}

void TScanPage::Show()
{
    if (pScanResult != nullptr)
        pScanResult->show();
}

void TScanPage::Hide()
{
    if (pScanResult != nullptr)
        pScanResult->hide();
}

QToolButton* TScanPage::button(eScanButton which) const
{
    // Maps each scan button to its control; any value outside the listed cases gives null.
    switch (which) {
    case eScanButton::Stop:
        return sbStop;
    case eScanButton::Pause:
        return sbPauseContinue;
    case eScanButton::Images:
        return sbFilterFTimage;
    case eScanButton::Videos:
        return sbFilterFTvideo;
    case eScanButton::Audios:
        return sbFilterFTaudio;
    case eScanButton::Files:
        return sbFilterFiles;
    case eScanButton::Folders:
        return sbFilterFolders;
    }
    return nullptr;
}

bool TScanPage::IsButtonEnabled(eScanButton which) const
{
    const QToolButton* b = button(which);
    // Callers get false for a missing control, and the setters below do nothing for one.
    return b != nullptr && b->isEnabled();
}

void TScanPage::SetButtonEnabled(eScanButton which, bool enabled)
{
    if (QToolButton* b = button(which))
        b->setEnabled(enabled);
}

bool TScanPage::IsButtonDown(eScanButton which) const
{
    const QToolButton* b = button(which);
    // "Down" is the tool button's checked state.
    return b != nullptr && b->isChecked();
}

void TScanPage::SetButtonDown(eScanButton which, bool down)
{
    if (QToolButton* b = button(which))
        b->setChecked(down);
}

void TScanPage::SetPauseProgressVisible(bool visible)
{
    pbPausing->setVisible(visible);
}

void TScanPage::SetPauseProgressMax(int32_t maximum)
{
    pbPausing->setMaximum(maximum);
}

void TScanPage::SetPauseProgressPosition(int32_t position)
{
    pbPausing->setValue(position);
}

void TScanPage::SetPercentText(const QString& text)
{
    lProgress->setText(text);
}

int32_t TScanPage::ProgressInnerWidth() const
{
    // The frame is removed on both sides: a 200-wide frame with a 1-pixel border gives 198.
    return pProgress->width() - 2 * pProgress->frameWidth();
}

void TScanPage::SetProgressFill(int32_t width, bool scaled)
{
    // A scaled screen stretches the theme's picture badly: a plain fill then.
    imProgress->resize(scaled ? 0 : width, imProgress->height());
    sProgress->resize(scaled ? width : 0, sProgress->height());
}

int32_t TScanPage::TimeValueMode() const
{
    // The three value modes are kept in the "Tag" property of their value labels; the scan reads
    // and sets them through these accessors.
    return tagOf(lDurationFilesValue);
}

void TScanPage::SetTimeValueMode(int32_t mode)
{
    lDurationFilesValue->setProperty("Tag", mode);
}

void TScanPage::SetTimeCaption(const QString& text)
{
    lDurationFiles->setText(text);
}

void TScanPage::SetTimeValue(const QString& text)
{
    lDurationFilesValue->setText(text);
}

int32_t TScanPage::FilesValueMode() const
{
    return tagOf(lNumFilesDuplValue);
}

void TScanPage::SetFilesValueMode(int32_t mode)
{
    lNumFilesDuplValue->setProperty("Tag", mode);
}

void TScanPage::SetFilesCaption(const QString& text)
{
    lNumFilesDupl->setText(text);
}

int32_t TScanPage::VolumeValueMode() const
{
    return tagOf(lVolumeFilesDuplValue);
}

void TScanPage::SetVolumeValueMode(int32_t mode)
{
    lVolumeFilesDuplValue->setProperty("Tag", mode);
}

void TScanPage::SetVolumeCaption(const QString& text)
{
    lVolumeFilesDupl->setText(text);
}

QString TScanPage::HintSourceText() const
{
    // The platform's own hint is off on this picture; the program's hint
    // window shows the text, with the line ends widgets take.
    return imNumFiles2Scan->property("Hint").toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void TScanPage::ShowDebugLabel(const QString& text)
{
    lDebug->setText(text);
    // Sized to the text before showing, so the whole text is visible.
    lDebug->adjustSize();
    lDebug->show();
}

int32_t TScanPage::SidePanelWidth() const
{
    // setFixedWidth sets the maximum width too, so this returns the last width set rather than the
    // frame's current geometry.
    return pLeft->maximumWidth();
}

void TScanPage::SetSidePanelWidth(int32_t width)
{
    pLeft->setFixedWidth(width);
}

void TScanPage::SetPanelSizeItemCaption(const QString& text)
{
    if (miPanelSize != nullptr)
        miPanelSize->setText(text);
}

int32_t TScanPage::CellSizePosition() const
{
    return tbCellsSize->value();
}

void TScanPage::SetCellSizePosition(int32_t position)
{
    tbCellsSize->setValue(position);
}

bool TScanPage::eventFilter(QObject* watched, QEvent* event)
{
    // While the page is being freed, no scan handler runs for the Leave events its dying labels
    // get.
    if (m_freeing)
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Value clicks count on the left button's release only; imLeft reacts to a double-click
    // instead.
    const bool leftClick = type == QEvent::MouseButtonRelease
                           && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (watched == imLeft && type == QEvent::MouseButtonDblClick)
        Scan.TogglePanel();
    else if (watched == lNumFilesDuplValue && leftClick)
        Scan.OnFilesValueClick();
    else if (watched == lVolumeFilesDuplValue && leftClick)
        Scan.OnVolumeValueClick();
    else if (watched == lDurationFilesValue && leftClick)
        Scan.OnTimeValueClick();
    else if (watched == imNumFiles2Scan && type == QEvent::Enter)
        Scan.OnHintSourceEnter();
    else if (watched == imNumFiles2Scan && type == QEvent::Leave)
        Scan.OnHintSourceLeave();
    // Events are never consumed: each one still reaches the watched control after its handler
    // runs.
    return QObject::eventFilter(watched, event);
}
