#pragma once

// A picture as the full-screen viewer shows and caches it: final, reduced
// to the screen and turned upright, with the size of the file's picture it
// was reduced from, so that a zoom past it can ask for the full size.

#include <QImage>
#include <QSize>

struct TViewerPicture {
    // Implicit: a picture of its own size (decoders of tests and benches).
    TViewerPicture(QImage picture = QImage(), QSize fullSize = QSize())
        : Picture(std::move(picture))
        , FullSize(fullSize.isEmpty() ? Picture.size() : fullSize)
    {
    }

    QImage Picture;
    // The file's picture upright at full size.
    QSize FullSize;

    // Smaller than the file's picture: a full-size decode would show more.
    bool Reduced() const { return FullSize.width() > Picture.width() || FullSize.height() > Picture.height(); }
};
