/*
 * Picks among the picture directories of an ExifData. ResolvePictureOrientation runs after the
 * chain walk: it checks that all sized pictures agree on one turn and one class, reports the
 * largest one's size in that shape, and gives pictures without a code an implied one; the choosers
 * then filter and rank by area.
 */
#include "metadata/MetadataImageExifData.h"

#include "foundation/LibGenOrientation.h"

#include <algorithm>

namespace {

// Sizes past 2^31 are damage, not pictures; clamped they still compare.
int32_t side(uint32_t value)
{
    return int32_t(std::min<uint32_t>(value, INT32_MAX));
}

uint8_t classOf(const sPictureIFD& picture, uint32_t orientation)
{
    return ImageOrientationClass(side(picture.Width), side(picture.Height), int32_t(orientation));
}

// In 64 bits: two 32-bit sides overflow 32.
uint64_t area(const sPictureIFD& picture)
{
    return uint64_t(picture.Width) * picture.Height;
}

bool usable(const sPictureIFD& picture)
{
    // Before resolving, a picture without its own code is never usable; afterwards an implied code
    // counts too.
    return picture.Status == 1 && picture.Orientation != 0;
}

// Keeps the larger (or smaller) of the two; ties keep the one kept first.
void keep(const sPictureIFD*& kept, const sPictureIFD& candidate, bool largest)
{
    if (kept == nullptr || (largest ? area(candidate) > area(*kept) : area(candidate) < area(*kept)))
        kept = &candidate;
}

} // namespace

bool ExifData::ResolvePictureOrientation(uint32_t& orientation, uint8_t& orientationClass, uint32_t& width,
                                         uint32_t& height)
{
    uint32_t agreed = 0; // 0 while no picture turned by 3, 6 or 8 was met
    uint8_t agreedClass = ORIENTATION_UNDEFINED;
    const sPictureIFD* largest = nullptr;
    for (const auto& p : Pictures) {
        if (p->Width == 0 || p->Height == 0)
            continue;
        uint8_t pictureClass = ORIENTATION_UNDEFINED;
        if (const uint32_t own = p->Orientation; own != 0) {
            pictureClass = classOf(*p, own);
            // The first code 3, 6 or 8 becomes the agreed turn; from then on any code but 1 and
            // that one fails the check, leaving the outputs untouched.
            if (agreed == 0 && (own == 3 || own == 6 || own == 8))
                agreed = own;
            if (agreed != 0 && own != 1 && own != agreed)
                return false;
        } else {
            // Without a code, a picture is classed under the turn agreed so far, or 1 before one
            // is met.
            pictureClass = classOf(*p, agreed != 0 ? agreed : 1);
        }
        if (agreedClass == ORIENTATION_UNDEFINED)
            agreedClass = pictureClass;
        else if (pictureClass != agreedClass)
            return false;
        if (largest == nullptr || area(*p) > area(*largest))
            largest = p.get();
    }
    if (agreed == 0)
        agreed = 1;

    uint32_t w = largest ? largest->Width : 0;
    uint32_t h = largest ? largest->Height : 0;
    // The stored size is turned to the shape that, under the agreed
    // orientation, shows in the agreed class.
    const bool quarter = agreed == 6 || agreed == 8;
    const bool upright = agreed == 1 || agreed == 3;
    // Example: agreed 6, class landscape, largest 4000x3000: a quarter turn with w > h swaps,
    // giving 3000x4000. An undefined class never swaps.
    const bool swap = agreedClass == ORIENTATION_LANDSCAPE ? (quarter && w > h) || (upright && w < h)
                    : agreedClass == ORIENTATION_PORTRAIT  ? (quarter && w < h) || (upright && w > h)
                                                           : false;
    if (swap)
        std::swap(w, h);
    orientation = agreed;
    orientationClass = agreedClass;
    width = w;
    height = h;

    for (const auto& p : Pictures) {
        if (p->Orientation != 0 || p->Width == p->Height)
            continue;
        // The implied code is the agreed turn when it shows the picture in the agreed class, else
        // 1; square pictures get none.
        p->OrientationImplied = 1;
        p->Orientation = uint16_t(classOf(*p, agreed) == agreedClass ? agreed : 1);
    }
    return true;
}

const sPictureIFD* ExifData::ChoosePicture(uint32_t minWidth, uint32_t minHeight, int32_t type,
                                           int64_t areaLimit) const
{
    if (type < 0 || type > 2)
        return nullptr;
    const sPictureIFD* inRange = nullptr;
    const sPictureIFD* over = nullptr;
    const sPictureIFD* small = nullptr;
    for (const auto& p : Pictures) {
        // Type 0 takes every usable picture, 1 only those with their own code, 2 only implied
        // ones.
        if (!usable(*p) || (type == 1 && p->OrientationImplied) || (type == 2 && !p->OrientationImplied))
            continue;
        if (p->Width > minWidth && p->Height > minHeight)
            keep(areaLimit > 0 && area(*p) < uint64_t(areaLimit) ? inRange : over, *p, true);
        else
            keep(small, *p, true);
    }
    // Example: minimum 160x120, limit 1000000: 640x480 wins over 4000x3000 (over the limit) and
    // 160x120 (not above the minimum); with a limit of 0 or less, 160x120 would win.
    return inRange ? inRange : small ? small : over;
}

const sPictureIFD* ExifData::ChoosePictureInBox(uint32_t minWidth, uint32_t minHeight, bool largest,
                                                uint32_t maxWidth, uint32_t maxHeight) const
{
    if (!PicturesResolved)
        return nullptr;
    // Pictures with their own code are tried first; implied ones only when none fits the inclusive
    // box.
    for (const bool implied : {false, true}) {
        const sPictureIFD* kept = nullptr;
        for (const auto& p : Pictures)
            if (usable(*p) && bool(p->OrientationImplied) == implied && p->Width >= minWidth &&
                p->Width <= maxWidth && p->Height >= minHeight && p->Height <= maxHeight)
                keep(kept, *p, largest);
        if (kept)
            return kept;
    }
    return nullptr;
}
