/*
 * Builds page controls: copy makes a T, gives it its reference control's name and looks, records
 * it and places it when the design rectangle is valid; plain only names and records it.
 */
#pragma once

// How the page's construction makes its controls; for the page's own files.

#include "ui/scantab/ScanViewPage.h"
#include "ui/scantab/ScanViewRefs.h"

template <typename T>
T* TScanPage::copy(QWidget* parent, const QString& field, const QRect& design, const QString& refField)
{
    // An empty refField means the control copies the reference named after itself; RequireRef
    // throws before anything is created.
    const QWidget* ref = RequireRef(*m_refs, refField.isEmpty() ? field : refField);
    auto* control = new T(parent);
    CopyRefLook(control, ref, field);
    noteCreated(control);
    if (design.isValid())
        place(control, design);
    return control;
}

template <typename T>
T* TScanPage::plain(QWidget* parent, const QString& field)
{
    auto* control = new T(parent);
    control->setObjectName(field);
    noteCreated(control);
    return control;
}
