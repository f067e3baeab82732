/*
 * Finds a page control's reference by its name plus "Ref", copies that reference's looks onto the
 * page copy, and scales design rectangles. RequireRef turns a missing reference into a scan
 * exception. CopyRefLook first copies the settings every widget shares, then those of the label,
 * button, slider or progress bar it is, and last those of a frame.
 */
#include "ui/scantab/ScanViewRefs.h"

#include "engine/ScanLog.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QWidget>

#include <algorithm>

const QWidget* TScanPageRefsUnder::Ref(const QString& name) const
{
    // The search covers every descendant of the container, so a reference may sit at any depth; a
    // null container finds nothing.
    return m_container != nullptr ? m_container->findChild<const QWidget*>(name) : nullptr;
}

const QWidget* RequireRef(const TScanPageRefs& refs, const QString& field)
{
    // Example: field "sbStop" looks for "sbStopRef", and the exception carries that full name.
    const QString name = field + QStringLiteral("Ref");
    const QWidget* ref = refs.Ref(name);
    if (ref == nullptr)
        throw SCAN_EXCEPTION(QStringLiteral("Reference control missing"), name);
    return ref;
}

void CopyRefLook(QWidget* copy, const QWidget* ref, const QString& field)
{
    copy->setObjectName(field);
    copy->setFont(ref->font());
    copy->setPalette(ref->palette());
    copy->setAutoFillBackground(ref->autoFillBackground());
    copy->setToolTip(ref->toolTip());
    copy->setHidden(ref->isHidden());
    // Qt's own dynamic properties, named with "_q_", are skipped, so only the form's properties
    // such as Tag carry over.
    for (const QByteArray& name : ref->dynamicPropertyNames())
        if (!name.startsWith("_q_"))
            copy->setProperty(name.constData(), ref->property(name.constData()));

    // The kinds exclude each other; when the reference is of another kind, the copy gets only the
    // common settings.
    if (auto* label = qobject_cast<QLabel*>(copy)) {
        if (const auto* from = qobject_cast<const QLabel*>(ref)) {
            // A label holds a text or a picture: setting one clears the other.
            if (from->pixmap().isNull())
                label->setText(from->text());
            else
                label->setPixmap(from->pixmap());
            label->setAlignment(from->alignment());
            label->setWordWrap(from->wordWrap());
            label->setScaledContents(from->hasScaledContents());
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(copy)) {
        if (const auto* from = qobject_cast<const QAbstractButton*>(ref)) {
            button->setText(from->text());
            button->setIcon(from->icon());
            // A glyph shows at its own size, whatever the style's default.
            const QList<QSize> glyphSizes = from->icon().availableSizes();
            QSize glyph = from->iconSize();
            if (!glyphSizes.isEmpty())
                glyph = *std::max_element(glyphSizes.begin(), glyphSizes.end(), [](const QSize& a, const QSize& b) {
                    return a.width() * a.height() < b.width() * b.height();
                });
            button->setIconSize(glyph);
            button->setCheckable(from->isCheckable());
            button->setAutoExclusive(from->autoExclusive());
            // Checkable is set before the check, because setChecked has no effect on a button that
            // is not checkable.
            button->setChecked(from->isChecked());
        }
    } else if (auto* slider = qobject_cast<QSlider*>(copy)) {
        if (const auto* from = qobject_cast<const QSlider*>(ref)) {
            slider->setOrientation(from->orientation());
            slider->setRange(from->minimum(), from->maximum());
            // The range is set before the value, so the value is not clamped to the old range.
            slider->setValue(from->value());
            slider->setPageStep(from->pageStep());
            slider->setTickPosition(from->tickPosition());
        }
    } else if (auto* bar = qobject_cast<QProgressBar*>(copy)) {
        if (const auto* from = qobject_cast<const QProgressBar*>(ref)) {
            bar->setRange(from->minimum(), from->maximum());
            bar->setTextVisible(from->isTextVisible());
        }
    }
    // Kept apart from the kinds above because a label is also a frame and takes both sets of
    // settings.
    if (auto* frame = qobject_cast<QFrame*>(copy)) {
        if (const auto* from = qobject_cast<const QFrame*>(ref)) {
            frame->setFrameShape(from->frameShape());
            frame->setFrameShadow(from->frameShadow());
            frame->setLineWidth(from->lineWidth());
        }
    }
}

int ScaleDesign(int design, float scale)
{
    // Truncates toward zero. Example: 202 at scale 1.25 is 252.5 and gives 252.
    return int(float(design) * scale);
}

QRect ScaleDesign(const QRect& design, float scale)
{
    // Position and size are scaled separately. Example: x 1 and width 1 at 1.5 give x 1 and width
    // 1, so the right edge lies at 2 and not at 3.
    return QRect(ScaleDesign(design.x(), scale), ScaleDesign(design.y(), scale), ScaleDesign(design.width(), scale),
                 ScaleDesign(design.height(), scale));
}
