#include "ui/main/config/MainSensibilitySlider.h"

#include "foundation/widgets/Shape.h"
#include "ui/look/ThemesApply.h"

#include <QLabel>

TSensibilitySlider::TSensibilitySlider(TShape* track, TShape* cursor, QLabel* label, int32_t numLevels)
    : m_label(label)
    , m_track(track)
    , m_cursor(cursor)
    , m_levels(track->y(), track->height(), numLevels)
    , m_level(m_levels.MiddleLevel())
{
    placeCursor();
    QObject::connect(cursor, &TShape::mouseEntered, cursor, [this] { cursorEntered(); });
    QObject::connect(cursor, &TShape::mouseLeft, cursor, [this] { cursorLeft(); });
    QWidget* parent = track->parentWidget();
    for (int32_t i = 0; i < m_levels.NumLevels(); ++i) {
        for (const int32_t left : {track->x() - 8 - 8, track->x() + track->width() + 8}) {
            auto* mark = new TShape(parent);
            mark->setGeometry(left, m_levels.MarkTop(i), 8, 2);
            QObject::connect(mark, &TShape::mouseEntered, mark, [this] { showLabel(); });
            mark->show();
            m_marks.emplace_back(mark);
        }
    }
    cursor->raise();
}

TSensibilitySlider::~TSensibilitySlider()
{
    for (const QPointer<TShape>& mark : m_marks)
        delete mark.data();
}

std::vector<TShape*> TSensibilitySlider::Marks() const
{
    std::vector<TShape*> marks;
    for (const QPointer<TShape>& mark : m_marks)
        marks.push_back(mark.data());
    return marks;
}

void TSensibilitySlider::SetSensibilityLevel(int32_t level)
{
    if (!m_levels.IsLevel(level))
        return;
    m_level = level;
    placeCursor();
}

void TSensibilitySlider::DragCursorTo(int32_t y)
{
    const std::optional<int32_t> level = m_levels.DraggedLevel(y, m_level);
    if (!level)
        return;
    m_level = *level;
    placeCursor();
}

void TSensibilitySlider::ClickTrackAt(int32_t y)
{
    m_level = m_levels.ClickedLevel(y, m_level);
    placeCursor();
}

void TSensibilitySlider::placeCursor()
{
    if (m_cursor)
        m_cursor->move(m_cursor->x(), m_levels.CursorTop(m_level, m_cursor->height()));
}

void TSensibilitySlider::SetSensibilitySliderColors(TColor cursorColor, TColor trackColor, TColor disabledColor)
{
    m_cursorColor = cursorColor;
    m_trackColor = trackColor;
    m_disabledColor = disabledColor;
    const bool enabled = m_cursor && m_cursor->isEnabled();
    const TSensibilityBrushes brushes = SensibilityBrushes(enabled, cursorColor, trackColor, disabledColor);
    if (m_cursor)
        m_cursor->SetBrushColor(ToQColor(brushes.Cursor));
    if (m_track)
        m_track->SetBrushColor(ToQColor(brushes.Track));
    for (const QPointer<TShape>& mark : m_marks) {
        if (!mark)
            continue;
        mark->SetPenColor(m_track ? m_track->PenColor() : Qt::black);
        mark->SetBrushColor(ToQColor(brushes.Marks));
    }
}

void TSensibilitySlider::SetEnabled(bool enabled)
{
    if (m_track)
        m_track->setEnabled(enabled);
    if (m_cursor)
        m_cursor->setEnabled(enabled);
    SetSensibilitySliderColors(m_cursorColor, m_trackColor, m_disabledColor);
}

bool TSensibilitySlider::IsEnabled() const
{
    return m_cursor && m_cursor->isEnabled();
}

void TSensibilitySlider::cursorEntered()
{
    if (!m_cursor || !m_cursor->isEnabled())
        return;
    m_cursor->SetBrushColor(ToQColor(SensibilityCursorHoverColor(m_cursorColor)));
    showLabel();
}

void TSensibilitySlider::cursorLeft()
{
    if (m_cursor && m_cursor->isEnabled())
        m_cursor->SetBrushColor(ToQColor(m_cursorColor));
}

void TSensibilitySlider::showLabel()
{
    if (m_label)
        m_label->setAutoFillBackground(true);
}
