/*
 * Walks a JPEG header from SOI up to the first SOS, noting where chosen markers stand and, on
 * request, the frame size from SOF0 or SOF2. ParseJpegMarkers does the walk and raises through
 * CheckOutOfData when a segment runs past the data. AnalyseData sets the stream fields, then turns
 * anything raised into a logged return of 1.
 */
#include "metadata/MetadataImageJpegMarkers.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

#include <exception>

namespace {

// A damaged header can read as an endless chain of short segments.
constexpr int32_t kMaxMarkers = 1002;

uint16_t BigEndian16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

} // namespace

void sJpegMarkers::CheckOutOfData(int64_t offset, uint64_t count) const
{
    // offset is checked against Length before Length - offset is taken, so nothing wraps. With
    // Length 10, offset 8 passes for count 2 and throws for count 3.
    if (offset >= 0 && uint64_t(offset) <= Length && count <= Length - uint64_t(offset))
        return;
    throw ExceptionEx(QStringLiteral("MetadataImage"), __LINE__, QStringLiteral("CheckOutOfData"),
                      QStringLiteral("Exif Out of data!"), LOG_WARNING, QStringLiteral("Filename=") + FileName, -1);
}

int32_t ParseJpegMarkers(sJpegMarkers& markers, bool bReadFrameSize)
{
    const uint8_t* data = markers.Data;
    markers.Soi = data;
    markers.CheckOutOfData(0, 2);
    if (data[0] != 0xFF || data[1] != 0xD8)
        return 1;
    uint64_t offset = 2;
    markers.CheckOutOfData(int64_t(offset), 2);
    uint16_t code = BigEndian16(data + offset);
    // counted is checked after each advance, so at most kMaxMarkers segments are walked.
    for (int32_t counted = 1;; ++counted) {
        markers.CheckOutOfData(int64_t(offset + 2), 2);
        // The length includes its own two bytes, so the next marker lies at offset + length + 2:
        // offset 2 with length 16 leads to 20.
        const uint16_t length = BigEndian16(data + offset + 2);
        const uint8_t* segment = data + offset;
        switch (code) {
        case 0xFFC0:
        case 0xFFC2:
            (code == 0xFFC0 ? markers.Sof0 : markers.Sof2) = segment;
            if (bReadFrameSize) {
                markers.CheckOutOfData(int64_t(offset + 4), 6);
                markers.Precision = segment[4];
                markers.Height = BigEndian16(segment + 5);
                markers.Width = BigEndian16(segment + 7);
                markers.Components = segment[9];
            }
            break;
        case 0xFFC1:
            markers.Sof1 = segment;
            break;
        case 0xFFE0:
            markers.App0 = segment;
            break;
        case 0xFFE1:
            if (markers.App1Exif == nullptr) {
                markers.CheckOutOfData(int64_t(offset + 4), 6);
                if (segment[4] == 'E' && segment[5] == 'x' && segment[6] == 'i' && segment[7] == 'f' &&
                    segment[8] == 0 && segment[9] == 0)
                    markers.App1Exif = segment;
            }
            break;
        case 0xFFD9:
            markers.Eoi = segment;
            break;
        case 0xFFDA:
            markers.Sos = segment;
            break;
        default:
            break;
        }
        // Every marker is taken to carry a length, EOI included.
        offset += uint64_t(length) + 2;
        markers.CheckOutOfData(int64_t(offset), 2);
        if (counted == kMaxMarkers)
            return 1;
        code = BigEndian16(data + offset);
        // The walk stops on meeting SOS as the next code, before the switch sees it. This is why
        // Sos is set only when SOS is the very first marker.
        if (code == 0xFFDA)
            return 0;
    }
}

int32_t sJpegMarkers::AnalyseData(const uint8_t* data, uint64_t length, const QString& fileName,
                                  bool bReadFrameSize)
{
    Data = data;
    Length = length;
    FileName = fileName;
    try {
        return ParseJpegMarkers(*this, bReadFrameSize);
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception& e) {
        ZT_LOG_EXCEPTION_AT(QStringLiteral("MetadataImage"), QStringLiteral("AnalyseData"), e, LOG_ERROR,
                            QStringLiteral("Filename=") + fileName);
    }
    return 1;
}
