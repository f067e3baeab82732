#pragma once

#include <QLabel>

// A picture drawn as large as its box allows without changing its
// proportions, from the box's top left corner; what the picture leaves free
// shows the parent's background.
class TProportionalPicture : public QLabel {
public:
    using QLabel::QLabel;

    // Where the picture lands inside `box`: an empty rectangle without one.
    static QRect FitInto(const QSize& picture, const QRect& box);
    // Any box will do: the picture shrinks to it.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
