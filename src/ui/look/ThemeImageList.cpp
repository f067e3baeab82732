#include "ui/look/ThemeImageList.h"

#include <QPainter>

TThemeImageList::TThemeImageList(int32_t width, int32_t height, bool transparent)
{
    Reset(width, height, transparent);
}

void TThemeImageList::Reset(int32_t width, int32_t height, bool transparent)
{
    m_images.clear();
    m_width = std::max(1, width);
    m_height = std::max(1, height);
    m_transparent = transparent;
}

void TThemeImageList::Add(const QImage& image)
{
    QImage picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.width() != m_width || picture.height() != m_height)
        picture = picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.append(picture);
}

void TThemeImageList::AddStrip(const QImage& strip)
{
    for (int x = 0; x + m_width <= strip.width(); x += m_width)
        Add(strip.copy(x, 0, m_width, std::min(m_height, strip.height())));
}

QImage TThemeImageList::Image(int32_t index) const
{
    return IsValidIndex(index) ? m_images.at(index) : QImage();
}

bool TThemeImageList::Draw(QPainter& painter, const QRect& target, int32_t index) const
{
    if (!IsValidIndex(index))
        return false;
    painter.drawImage(target, m_images.at(index));
    return true;
}
