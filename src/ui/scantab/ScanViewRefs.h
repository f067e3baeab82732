#pragma once

#include <QRect>
#include <QString>

class QWidget;

// The main window's hidden reference controls, from which every scan page
// takes its captions, hints, fonts, colours and pictures. A reference control
// is named like its page copy with the suffix "Ref".
class TScanPageRefs {
public:
    virtual ~TScanPageRefs() = default;

    // The reference control of that full name; null when there is none.
    virtual const QWidget* Ref(const QString& name) const = 0;
};

// The reference controls found by name below one container (the main form's
// hidden results model). The container must outlive the pages built from it.
class TScanPageRefsUnder : public TScanPageRefs {
public:
    explicit TScanPageRefsUnder(const QWidget* container) : m_container(container) {}
    const QWidget* Ref(const QString& name) const override;

private:
    const QWidget* m_container;
};

// The reference control of the copy named `field`: field + "Ref". A missing
// one is a fault of the form and throws, leaving the page unbuilt.
const QWidget* RequireRef(const TScanPageRefs& refs, const QString& field);

// Gives `copy` the name `field` and the looks of its reference control:
// caption, hint, font, colours, picture or icon, alignment, the check and
// range settings of buttons and track bars, the frame, the visibility and
// the dynamic properties ("Tag", "GroupIndex"). Geometry is not copied: the
// page places its controls itself.
void CopyRefLook(QWidget* copy, const QWidget* ref, const QString& field);

// A design rectangle (pixels at 96 dots per inch) on a screen of `scale`,
// each value truncated toward zero. The scale is applied here and nowhere
// else, so that a copy is never scaled twice.
QRect ScaleDesign(const QRect& design, float scale);
int ScaleDesign(int design, float scale);
