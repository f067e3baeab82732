#include "ui/dialogs/ViewerKindPictures.h"

#include "filekinds/IdCardsCard.h"

namespace {

struct TKindPictures {
    QImage Image{QStringLiteral(":/viewer/ViewerImage.png")};
    QImage Video{QStringLiteral(":/viewer/ViewerVideo.png")};
    QImage Audio{QStringLiteral(":/viewer/ViewerAudio.png")};
};

} // namespace

const QImage& ViewerKindPicture(uint8_t kind)
{
    static const TKindPictures pictures;
    return kind == FT_AUDIO ? pictures.Audio : kind == FT_VIDEO ? pictures.Video : pictures.Image;
}
