/*
 * Maps one audio file through a window sized by its format, then reads its tags with the reader
 * that the stored format id selects. OpenFile must come first, because Read checks the mapping and
 * dispatches on the id that OpenFile saved.
 */
#include "metadata/MetadataAudio.h"

#include "foundation/Logs.h"

namespace {

// 65,536-byte units: 1 MiB, and 1.3 MiB for Ogg, whose comment packet may
// follow a large identification page.
constexpr int32_t kWindowUnits = 16;
constexpr int32_t kOggWindowUnits = 21;

} // namespace

int32_t TMetadataAudio::OpenFile(const QString& path, uint16_t formatId)
{
    formatId_ = formatId;
    const bool ogg = formatId == FF_OGG || formatId == FF_OPUS;
    try {
        // Any exception while opening is logged and reported as 1, and the file stays unopened, so
        // a later Read returns 1.
        file_.Open(path, TMappedAccess::ReadOnly, 0, ogg ? kOggWindowUnits : kWindowUnits);
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
        return 1;
    } catch (const std::exception&) {
        LogCaughtException(QStringLiteral("MetadataAudio"), __LINE__, QStringLiteral("OpenFile"), QString());
        return 1;
    }
    return 0;
}

int32_t TMetadataAudio::Read(uint64_t mask, MediaInfoRecord& record)
{
    if (!file_.bOpened())
        return 1;
    int32_t result = 1;
    switch (formatId_) {
    case FF_MP3:
        result = id3_.GetMetadata(mask & 0xFFFFFFFFu, record);
        break;
    case FF_FLAC:
        result = flac_.GetMetadata(mask & 0xFFFFFFFFu, record);
        break;
    case FF_OGG:
    case FF_OPUS:
        result = ogg_.GetMetadata(mask & 0xFFFFFFFFu, record);
        break;
    case FF_APE:
    case FF_MPC:
    case FF_WAVPACK:
        result = ape_.ReadApeTag(mask & 0xFFFFFFFFu, record);
        break;
    default:
        break;
    }
    // A cover in any other pixel format is converted to 24 bits and its cache rebuilt, whichever
    // reader set it.
    if (record.Cover && record.Cover->PixelFormat() != pf24bit && record.Cover->PixelFormat() != pf32bit) {
        record.Cover->SetPixelFormat(pf24bit);
        record.Cover->UpdateCache();
    }
    return result;
}
