/*
 * For each table entry, finds the panel, its page and the check boxes or toggle switches on it,
 * then draws separator lines between those controls. Counting and setting go page by page through
 * groupOf, and the criteria and filter totals add only the pages whose tabs are visible. Panels
 * with lines are watched for resizes so the lines keep spanning them, and the destructor removes
 * those filters and deletes the lines it made.
 */
#include "ui/main/form/Main2ControlLists.h"

#include "foundation/widgets/LibGenWidgets.h"
#include "foundation/widgets/Shape.h"
#include "foundation/widgets/ToggleSwitch.h"
#include "ui/look/ThemesApply.h"

#include <QCheckBox>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// A scroll box's controls lie on its surface.
QWidget* surfaceOf(QWidget* panel)
{
    if (auto* box = qobject_cast<QScrollArea*>(panel))
        return box->widget();
    return panel;
}

bool isOn(const QWidget* control)
{
    // The class name must match exactly; any other class, a subclass included, counts as off.
    const QByteArray cls = control->metaObject()->className();
    if (cls == "QCheckBox")
        return static_cast<const QCheckBox*>(control)->isChecked();
    if (cls == TToggleSwitch::staticMetaObject.className())
        return static_cast<const TToggleSwitch*>(control)->IsOn();
    return false;
}

} // namespace

ControlLists::ControlLists(QWidget* form, double scale)
    : m_form(form)
    , m_scale(scale)
{
    const std::vector<TControlListGroupSpec>& specs = ControlListGroupSpecs();
    m_groups.resize(specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
        ControlListGroup& group = m_groups[i];
        group.Spec = &specs[i];
        // A panel missing from the form leaves Panel null and the group with no controls; its Page
        // may be null too.
        group.Panel = surfaceOf(form->findChild<QWidget*>(QLatin1String(specs[i].Panel)));
        group.Page = form->findChild<QWidget*>(QLatin1String(specs[i].Page));
        const QMetaObject* cls =
            specs[i].Switches ? &TToggleSwitch::staticMetaObject : &QCheckBox::staticMetaObject;
        // Only controls of the spec's class are gathered, found with kFindChildByPosition and
        // kFindChildAnywhere.
        if (group.Panel)
            FindChildControls(group.Panel, &group.Controls, kFindChildByPosition, cls, QString(), kFindChildAnywhere);
    }
    for (ControlListGroup& group : m_groups)
        if (group.Spec->FirstBox) {
            // Lines are made only for specs naming a first box, and the resize filter only where
            // the panel exists.
            addSeparatorLines(group, scale);
            if (group.Panel)
                group.Panel->installEventFilter(this);
        }
}

bool ControlLists::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        for (ControlListGroup& group : m_groups)
            if (group.Panel == watched)
                fitLineWidths(group);
    // Returning false lets every event, resizes included, still reach the panel.
    return false;
}

void ControlLists::fitLineWidths(ControlListGroup& group)
{
    // The panel's width is known once the window is laid out; the lines
    // span it as they did when made.
    const TControlListGroupSpec& spec = *group.Spec;
    // One line at zero offset gives just the width: panel 400, left 10, right margin 30, scale 1
    // makes 360. Each line keeps its height.
    const QList<QRect> rects =
        SeparatorLineRects(0, 0, 0, 1, spec.Left, spec.RightMargin, group.Panel->width(), m_scale);
    for (const QPointer<TShape>& line : group.Lines)
        if (line)
            line->resize(rects.front().width(), line->height());
}

ControlLists::~ControlLists()
{
    for (ControlListGroup& group : m_groups) {
        // Filters go first, so no resize reaches this object while it is taken apart.
        if (group.Panel)
            group.Panel->removeEventFilter(this);
    }
    for (ControlListGroup& group : m_groups)
        for (const QPointer<TShape>& line : group.Lines)
            delete line.data();
}

void ControlLists::addSeparatorLines(ControlListGroup& group, double scale)
{
    QWidget* panel = group.Panel;
    const auto* first = panel ? panel->findChild<QWidget*>(QLatin1String(group.Spec->FirstBox)) : nullptr;
    // Without the panel or its first box the group gets no lines.
    if (!first)
        return;
    // The rows stand where the panel's layout puts them: it is laid out
    // now, at no less than its smallest size, before the window is shown.
    if (QLayout* layout = panel->layout()) {
        panel->resize(panel->size().expandedTo(panel->minimumSizeHint()));
        layout->activate();
    }
    const TControlListGroupSpec& spec = *group.Spec;
    // Lines fall between controls, so six controls give five lines and one or none give no line;
    // the first sits below the first box by the offset over the scale.
    const QList<QRect> rects =
        SeparatorLineRects(first->y(), spec.Offset, spec.Step, int32_t(group.Controls.size()) - 1, spec.Left,
                           spec.RightMargin, panel->width(), scale);
    for (const QRect& rect : rects) {
        auto* line = new TShape(panel);
        line->setGeometry(rect);
        // Mouse events pass through to whatever lies under the lines.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->show();
        group.Lines.append(line);
    }
}

const ControlListGroup* ControlLists::groupOf(const QWidget* page) const
{
    // A null page never matches, not even a group whose Page is null.
    for (const ControlListGroup& group : m_groups)
        if (page && group.Page == page)
            return &group;
    return nullptr;
}

int32_t ControlLists::CountCheckedOnPage(const QWidget* page) const
{
    const ControlListGroup* group = groupOf(page);
    // A page that is not one of the groups counts none.
    if (!group)
        return 0;
    int32_t count = 0;
    for (const QWidget* control : group->Controls)
        count += isOn(control) ? 1 : 0;
    return count;
}

int32_t ControlLists::countVisible(const char* pageControl) const
{
    const auto* pages = m_form->findChild<QTabWidget*>(QLatin1String(pageControl));
    // Without that tab widget the total is 0; hidden tabs add nothing.
    if (!pages)
        return 0;
    int32_t count = 0;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i))
            count += CountCheckedOnPage(pages->widget(i));
    return count;
}

int32_t ControlLists::CountCheckedCriteria() const
{
    return countVisible("pcCriteria");
}

int32_t ControlLists::CountCheckedFilters() const
{
    return countVisible("pcFilters");
}

void ControlLists::SetAllOnPage(const QWidget* page, bool state)
{
    const ControlListGroup* group = groupOf(page);
    if (!group)
        return;
    // Controls that are not QAbstractButton are left as they are.
    for (QWidget* control : group->Controls)
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setChecked(state);
}

void ControlLists::SetSeparatorLinesColour(TColor colour)
{
    const QColor qcolour = ToQColor(colour);
    for (ControlListGroup& group : m_groups)
        for (const QPointer<TShape>& line : group.Lines)
            if (line) {
                // Brush and pen both take the colour, so the whole line is drawn in it; lines
                // already deleted are skipped.
                line->SetBrushColor(qcolour);
                line->SetPenColor(qcolour);
            }
}
