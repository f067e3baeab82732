#include "foundation/LibGenMessages.h"
#include "settings/SettingsStore.h"
#include "ui/main/Main.h"
#include "engine/ScanViews.h"

#include <QAbstractButton>
#include <QPointer>

// The two controls that steer the tips from the window itself: the strip
// across the mode page, whose "Tag" counts the mouse's entries in this run,
// and the show-hints box.

namespace {

constexpr int32_t kFirstSearchTipEntry = 3;
constexpr int32_t kFirstSearchTip = 0;

QWidget* tipStrip(TfMain& form)
{
    return form.findChild<QWidget*>(QStringLiteral("pbTipOnStarting1"));
}

} // namespace

// Only the third entry asks, so the first-search tip is asked at most once a
// run, and not by a mouse merely crossing the page on its way elsewhere.
void TfMain::pbTipOnStarting1MouseEnter(QObject*)
{
    QWidget* strip = tipStrip(*this);
    if (!strip)
        return;
    const int32_t entries = strip->property("Tag").toInt() + 1;
    strip->setProperty("Tag", entries);
    if (entries == kFirstSearchTipEntry)
        PostMessageDelayed(Handle(), WM_ShowTip, kFirstSearchTip, 0, 0);
}

// The release reaches the window before the box takes it, so its new state
// is read once the box has.
void TfMain::cbShowHintMouseUp(QObject* sender)
{
    QPointer<QAbstractButton> box = qobject_cast<QAbstractButton*>(sender);
    if (!box)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, box] {
            if (!box || !box->isChecked())
                return;
            if (QWidget* strip = tipStrip(*this))
                strip->setProperty("Tag", 0);
            ResetTipCounters(true);
        },
        Qt::QueuedConnection);
}
