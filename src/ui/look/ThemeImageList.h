#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <cstdint>

class QPainter;

// A list of same-sized pictures, 32-bit with alpha, drawn by index. Every
// access by index is checked: an index outside the list draws nothing and
// reads a null image, since themes may bring fewer pictures than the
// windows expect.
class TThemeImageList {
public:
    TThemeImageList() = default;
    TThemeImageList(int32_t width, int32_t height, bool transparent = true);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool Transparent() const { return m_transparent; }
    int32_t Count() const { return int32_t(m_images.size()); }

    // Empties the list and sets its picture size and drawing.
    void Reset(int32_t width, int32_t height, bool transparent);
    void Clear() { m_images.clear(); }
    // Appends the picture, brought to the list's size when it differs.
    void Add(const QImage& image);
    // Appends the pictures of a strip laid out left to right.
    void AddStrip(const QImage& strip);

    bool IsValidIndex(int32_t index) const { return index >= 0 && index < Count(); }
    // A null image outside the list.
    QImage Image(int32_t index) const;
    // Draws picture `index` stretched into `target`; false (nothing drawn)
    // outside the list.
    bool Draw(QPainter& painter, const QRect& target, int32_t index) const;

private:
    int32_t m_width = 16;
    int32_t m_height = 16;
    bool m_transparent = true;
    QList<QImage> m_images;
};
