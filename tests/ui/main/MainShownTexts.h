#pragma once

// What a control of the main window shows in each slot of the text table,
// read the way the texts are written there: the tests of the window's words
// compare it with the table.

#include "foundation/widgets/LabeledEdit.h"
#include "ui/main/form/MainTextsRules.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace maintest {

// What the control shows in the slot, read the way the texts are written.
inline QString shownInSlot(QObject* control, TTextSlot slot)
{
    auto* widget = qobject_cast<QWidget*>(control);
    switch (slot) {
    case TTextSlot::Caption:
        if (auto* action = qobject_cast<QAction*>(control))
            return action->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            return button->text();
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->text();
        if (auto* box = qobject_cast<QGroupBox*>(control))
            return box->title();
        if (!widget)
            return {};
        for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            if (auto* pages = qobject_cast<QTabWidget*>(parent); pages && pages->indexOf(widget) >= 0)
                return pages->tabText(pages->indexOf(widget));
        for (auto* label : widget->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->objectName().isEmpty())
                return label->text();
        return {};
    case TTextSlot::Hint:
        if (auto* action = qobject_cast<QAction*>(control))
            return action->toolTip();
        return widget ? widget->toolTip() : QString();
    case TTextSlot::EditLabel:
    case TTextSlot::EditLabelHint:
        if (auto* edit = qobject_cast<TLabeledEdit*>(control))
            return slot == TTextSlot::EditLabel ? edit->EditLabel()->text() : edit->EditLabel()->toolTip();
        return {};
    case TTextSlot::CueBanner:
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->placeholderText();
        return {};
    }
    return {};
}

} // namespace maintest
