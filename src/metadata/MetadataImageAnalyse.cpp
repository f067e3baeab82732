#include "metadata/MetadataImageExifData.h"
#include "metadata/MetadataImageIfd.h"

#include "foundation/ExceptionEx.h"
#include "foundation/LibGenOrientation.h"
#include "foundation/Logs.h"

#include <unordered_set>

namespace {

const QString kModule = QStringLiteral("MetadataImage");

// A chain that leads back to itself, or runs on through a damaged block,
// would otherwise be read without end; no real file has this many.
constexpr uint32_t kMaxChainDirectories = 256;

uint16_t read16(const uint8_t* p, bool little)
{
    return little ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}

uint32_t read32(const uint8_t* p, bool little)
{
    return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                  : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The header check and the chain walk; 1 for a header that is not the
// expected one. Exceptions of the directory reader leave it.
int32_t AnalyseData(ExifData& data, const uint8_t* block, uint64_t length, uint16_t magic)
{
    data.DataStart = block;
    data.DataLength = length;
    if (block == nullptr || length < 8)
        return 1;
    bool little = false;
    if (block[0] == 'I' && block[1] == 'I')
        little = true;
    else if (!(block[0] == 'M' && block[1] == 'M'))
        return 1;
    data.LittleEndian = little;
    if (read16(block + 2, little) != magic)
        return 1;

    uint64_t offset = read32(block + 4, little);
    if (offset != 0 && offset < length) {
        std::unordered_set<uint64_t> visited;
        for (uint32_t position = 0; position < kMaxChainDirectories && visited.insert(offset).second; ++position) {
            const uint32_t count = ReadIFD(data, offset, 0, 0, position);
            if (count == 0)
                break;
            // After a skipped directory the count can place the link far past
            // the entries that were checked.
            const uint64_t link = offset + 2 + 12 * uint64_t(count);
            if (link > length || length - link < 4)
                break;
            offset = read32(block + link, little);
            if (offset == 0)
                break;
        }
    }

    uint32_t orientation = 0, width = 0, height = 0;
    uint8_t orientationClass = 255;
    data.PicturesResolved = data.ResolvePictureOrientation(orientation, orientationClass, width, height);
    // With no picture of known size nothing was agreed on: an orientation
    // the main directory gives stands.
    const bool ownOrientationStands =
        orientationClass == ORIENTATION_UNDEFINED && data.Orientation >= 1 && data.Orientation <= 8;
    if (data.PicturesResolved && !ownOrientationStands) {
        data.Orientation = orientation;
        data.OrientationClass = orientationClass;
        data.Width = width;
        data.Height = height;
    }
    return 0;
}

} // namespace

int32_t ExifData::Analyse(const uint8_t* data, uint64_t length, uint16_t magic, const QString& fileName,
                          [[maybe_unused]] int32_t formatCode)
{
    FileName = fileName;
    try {
        return AnalyseData(*this, data, length, magic);
    } catch (...) {
        LogCaughtException(kModule, __LINE__, QStringLiteral("AnalyseData"), QStringLiteral("Generic exception ...!"));
    }
    return 1;
}
