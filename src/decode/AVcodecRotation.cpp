#include "decode/AVcodecDict.h"
#include "decode/AVcodecFrames.h"
#include "decode/MediaInfoRecord.h"

#include <cmath>

using platform::gFfmpeg;

namespace {

// The display matrix's clockwise angle; 0 without one.
double DisplayMatrixAngle(const AVStream* stream)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    size_t size = 0;
    const uint8_t* matrix = gFfmpeg.av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
#pragma GCC diagnostic pop
    if (matrix == nullptr || size < 9 * sizeof(int32_t))
        return 0.0;
    const double angle = -gFfmpeg.av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // A degenerate matrix gives no angle.
    return std::isfinite(angle) ? angle : 0.0;
}

} // namespace

int32_t GetStreamRotation(const AVStream* stream, const AVDictionary* metadata)
{
    if (metadata != nullptr) {
        bool found = false;
        const int32_t orientation = GetDictInt(metadata, "Orientation", found);
        if (found)
            return OrientationToAngle(uint8_t(orientation), false);
        // "rotate" is written in degrees by the muxers, never as an EXIF
        // code: read through the orientation table it turned every angle
        // into 0. A value that is no quarter turn says nothing usable, and
        // the display matrix decides.
        const int32_t degrees = GetDictInt(metadata, "rotate", found);
        if (found && degrees % 90 == 0)
            return ((degrees % 360) + 360) % 360;
    }
    if (stream == nullptr)
        return 0;
    double angle = DisplayMatrixAngle(stream);
    // Angles a hair under a full turn are upright.
    angle -= 360.0 * std::floor(angle / 360.0 + 0.0025);
    return int32_t(angle);
}
