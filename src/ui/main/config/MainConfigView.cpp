/*
 * Implements the configuration rules' view by finding the main form's controls through their
 * object names. Each getter gives a neutral answer (false, 0, or an empty name) when no control
 * has the name, and each setter then does nothing. Page visibility goes through pagesOf, which
 * climbs from a page to the page control that holds it. The sensibility slider and the file
 * picture go through the form's slider and the shared image container.
 */
#include "ui/main/config/MainConfigView.h"

#include "foundation/widgets/Shape.h"
#include "ui/look/Container.h"
#include "ui/main/Main.h"
#include "ui/main/config/MainSensibilitySlider.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>

namespace {

// The page control that holds the page as one of its tabs.
QTabWidget* pagesOf(QWidget* page, int* index)
{
    // A page sits inside the page control's inner stack, so the climb starts at the parent and
    // goes upward. Only the first page control found is tried.
    for (QWidget* up = page ? page->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
            *index = tabs->indexOf(page);
            // When that control does not list the page as a tab, the result is null and no higher
            // control is searched.
            return *index >= 0 ? tabs : nullptr;
        }
    return nullptr;
}

} // namespace

bool TFormConfigView::Checked(const QString& name) const
{
    const auto* button = m_form.findChild<QAbstractButton*>(name);
    // A missing control counts as unchecked.
    return button && button->isChecked();
}

bool TFormConfigView::Enabled(const QString& name) const
{
    const auto* control = m_form.findChild<QWidget*>(name);
    return control && control->isEnabled();
}

void TFormConfigView::SetEnabled(const QString& name, bool enabled)
{
    if (auto* control = m_form.findChild<QWidget*>(name))
        control->setEnabled(enabled);
}

int32_t TFormConfigView::Tag(const QString& name) const
{
    const QObject* control = m_form.findChild<QObject*>(name);
    // The "Tag" property as an integer; a missing control or property gives 0.
    return control ? control->property("Tag").toInt() : 0;
}

void TFormConfigView::SetTabVisible(const QString& page, bool visible)
{
    int index = -1;
    // A name that is no tab page of any page control leaves every tab as it was.
    if (QTabWidget* tabs = pagesOf(m_form.findChild<QWidget*>(page), &index))
        tabs->setTabVisible(index, visible);
}

QString TFormConfigView::CurrentPage(const QString& pageControl) const
{
    const auto* tabs = m_form.findChild<QTabWidget*>(pageControl);
    return tabs && tabs->currentWidget() ? tabs->currentWidget()->objectName() : QString();
}

void TFormConfigView::SetCurrentPage(const QString& pageControl, const QString& page)
{
    auto* tabs = m_form.findChild<QTabWidget*>(pageControl);
    QWidget* target = m_form.findChild<QWidget*>(page);
    // The page changes only when the named page really is one of that control's tabs.
    if (tabs && target && tabs->indexOf(target) >= 0)
        tabs->setCurrentWidget(target);
}

int32_t TFormConfigView::SensibilityLevel() const
{
    // With no slider the rules see level 0.
    return m_form.SensibilitySlider ? m_form.SensibilitySlider->Level() : 0;
}

void TFormConfigView::SetSensibilityEnabled(bool enabled)
{
    if (m_form.SensibilitySlider)
        m_form.SensibilitySlider->SetEnabled(enabled);
}

void TFormConfigView::ShowFileXPicture(int32_t index)
{
    auto* picture = m_form.findChild<QLabel*>(QStringLiteral("imCritFileX"));
    if (!picture)
        return;
    // The index is recorded even when no picture follows. An invalid index or a missing container
    // leaves the previous pixmap showing.
    picture->setProperty("ImageIndex", index);
    if (dmContainer && dmContainer->vilFileX.IsValidIndex(index))
        picture->setPixmap(QPixmap::fromImage(dmContainer->vilFileX.Image(index)));
}
