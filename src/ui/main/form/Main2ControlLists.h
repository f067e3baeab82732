#pragma once

#include "foundation/LibclassColors.h"
#include "ui/main/lifecycle/MainCreateHooks.h"
#include "ui/main/form/Main2ControlListTable.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;
#include "foundation/widgets/Shape.h"

// The selectable controls and separator lines of one panel of the criteria
// and filter pages.
struct ControlListGroup {
    const TControlListGroupSpec* Spec = nullptr;
    QPointer<QWidget> Panel; // where the controls and lines lie
    QPointer<QWidget> Page;
    QList<QWidget*> Controls; // in reading order, not owned
    QList<QPointer<TShape>> Lines;
};

// The lists of the nine panels, made once the form's controls exist and
// freed with the main window. Main thread only.
class ControlLists : public QObject, public TMainOwned {
public:
    // `form` is the main window; `scale` the screen's as it stands.
    ControlLists(QWidget* form, double scale);
    ~ControlLists() override;
    ControlLists(const ControlLists&) = delete;
    ControlLists& operator=(const ControlLists&) = delete;

    const std::vector<ControlListGroup>& Groups() const { return m_groups; }

    // Checked boxes plus switched-on switches of the page's panel; 0 for
    // a page that is none of the nine.
    int32_t CountCheckedOnPage(const QWidget* page) const;
    // The sums over the visible pages of the criteria and of the filters.
    int32_t CountCheckedCriteria() const;
    int32_t CountCheckedFilters() const;
    // Every control of the page's panel through its own setter, so that the
    // handler of each one that changes runs.
    void SetAllOnPage(const QWidget* page, bool state);
    void SetSeparatorLinesColour(TColor colour);

protected:
    // A panel's lines keep their width rule as the panel is laid out.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitLineWidths(ControlListGroup& group);

    const ControlListGroup* groupOf(const QWidget* page) const;
    int32_t countVisible(const char* pageControl) const;
    void addSeparatorLines(ControlListGroup& group, double scale);

    QWidget* m_form;
    double m_scale;
    std::vector<ControlListGroup> m_groups;
};
