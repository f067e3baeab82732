// The wait panel over the results grid while a long task of the grid runs:
// its text, animation, progress bar and cancel button.

#include "ui/scantab/ScanViewPage.h"

#include "foundation/LibclassColors.h"
#include "foundation/widgets/Shape.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

int32_t tagOf(const QObject* control)
{
    return control->property("Tag").toInt();
}

void setTag(QObject* control, int32_t value)
{
    control->setProperty("Tag", value);
}

} // namespace

void TScanPage::ShowWaitPanel(bool show, const QString& text, std::atomic<bool>* cancelFlag)
{
    pJobRunning->setVisible(show);
    if (!show) {
        // The task's flag goes with the task: a later click must not reach it.
        JobCancelFlag = nullptr;
        tJobRunning->stop();
        return;
    }
    pJobRunning->raise();
    lJobRunning->setText(text);
    const QWidget* over = dgScan != nullptr ? dgScan : pRight;
    pJobRunning->move((over->width() - pJobRunning->width()) / 2, (over->height() - pJobRunning->height()) / 2);
    bJobRunning->setVisible(cancelFlag != nullptr);
    JobCancelFlag = cancelFlag;
    tJobRunning->start(ThemeValues().AnimSearchingTimer);
    sJobRunningBack->hide();

    const TColor tab = ThemeValues().ColorProgressTab;
    sJobRunningBack->SetBrushColor(ToQColor(ThemeValues().ColorProgressBarBack));
    sJobRunningBack->SetPenColor(ToQColor(AdjustColorHsl(tab, -0.1f, 0, 0)));
    sJobRunningFront->SetBrushColor(ToQColor(tab));
    sJobRunningFront->SetPenColor(ToQColor(tab));

    QRect back = sJobRunningBack->geometry();
    if (cancelFlag != nullptr) {
        back.setWidth(pJobRunningRight->width() - 2 - bJobRunning->width());
        back.moveTop(bJobRunning->y() + 2);
        back.setHeight(bJobRunning->height() - 2);
    } else {
        back.setWidth(pJobRunningRight->width());
    }
    back.setWidth(back.width() - 2);
    sJobRunningBack->setGeometry(back);
    sJobRunningFront->setGeometry(back.x() + 1, back.y() + 1, 0, back.height() - 2);
    sJobRunningFront->raise();
    // The bar starts empty; the first progress shows it.
    setTag(sJobRunningFront, 0);
    setTag(sJobRunningBack, 0);
}

void TScanPage::SetWaitProgress(int32_t done, int32_t total)
{
    setTag(sJobRunningFront, done);
    setTag(sJobRunningBack, total);
    setWaitFill();
}

void TScanPage::StepWaitProgress(int32_t step)
{
    setTag(sJobRunningFront, tagOf(sJobRunningFront) + step);
    setWaitFill();
}

void TScanPage::setWaitFill()
{
    sJobRunningBack->show();
    const int32_t done = tagOf(sJobRunningFront);
    const int32_t total = tagOf(sJobRunningBack);
    // A task without a total has nothing to measure against: the fill stays
    // empty rather than dividing by zero.
    const int32_t width = total == 0 ? 0 : int32_t(double(done) / double(total) * (sJobRunningBack->width() - 2));
    sJobRunningFront->resize(width, sJobRunningFront->height());
}

void TScanPage::handleWaitMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_WaitSetProgress)
        SetWaitProgress(int32_t(wParam), int32_t(lParam));
    else if (message == WM_WaitStepProgress)
        StepWaitProgress(int32_t(lParam));
}

void TScanPage::WaitTimerTick()
{
    const TThemeImageList& frames = ThemeValues().ilProgressCell;
    if (frames.Count() == 0)
        return;
    const int32_t shown = tagOf(tJobRunning);
    imJobRunning->setPixmap(QPixmap::fromImage(frames.Image(shown % frames.Count())));
    setTag(tJobRunning, shown + 1);
}

void TScanPage::WaitCancelClick()
{
    if (JobCancelFlag != nullptr)
        *JobCancelFlag = true;
}
