#include "metadata/MetadataImageExif.h"

#include "metadata/MetadataImageDispatch.h"
#include "metadata/MetadataImageJpegMarkers.h"

#include "decode/MediaInfoRecord.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "foundation/MemoryMappedFile.h"

#include "filekinds/IdCardsCard.h"
#include "filekinds/IdCardsDetect.h"

namespace {

// 256 KiB: what the first read brings in. A JPEG's metadata all lies in the
// segments before its scan, which nearly always end well inside it, so a
// camera picture of several megabytes is not read whole for its header.
constexpr int32_t kHeadUnits = 4;

// Whether `head` is a JPEG whose segments up to the start of scan lie wholly
// inside it: then nothing the reader looks at lies beyond.
bool JpegHeaderWithin(const uint8_t* head, uint64_t length)
{
    if (DetectedFormat(DetectFileFormat(head, length, false)) != FF_JPEG)
        return false;
    sJpegMarkers markers;
    markers.Data = head;
    markers.Length = length;
    try {
        return ParseJpegMarkers(markers, false) == 0;
    } catch (const ExceptionEx&) {
        return false;
    }
}

} // namespace

TExif::TExif() = default;

TExif::~TExif()
{
    Exif.reset();
    Data = nullptr;
    Length = 0;
}

int32_t TExif::Open(const QString& path)
{
    Path = path;
    file_ = std::make_unique<TMemoryMappedFile>();
    try {
        file_->Open(path, TMappedAccess::ReadOnly, 0, kHeadUnits);
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
        file_.reset();
        return 1;
    }
    TMappedWindow window = file_->Map(0);
    if (window.pData != nullptr && window.Available < file_->MapSize() &&
        !JpegHeaderWithin(window.pData, window.Available)) {
        // One window over the whole file: the TIFF block of a RAW or TIFF
        // file may lie anywhere in it, and its pictures point into it.
        try {
            file_->Open(path, TMappedAccess::ReadOnly, 0, 0);
        } catch (const ExceptionEx& e) {
            ZT_LOG_EXCEPTION(e);
            file_.reset();
            return 1;
        }
        window = file_->Map(0);
    }
    Data = window.pData;
    Length = Data ? window.Available : 0;
    return 0;
}

int32_t TExif::Read()
{
    if (Data == nullptr)
        return 1;
    return AnalyseStep1(*this, Data, Length);
}

void TExif::GetSize(int32_t& width, int32_t& height) const
{
    if (Width != 0 && Height != 0) {
        width = Width;
        height = Height;
    } else if (Exif) {
        width = int32_t(Exif->Width);
        height = int32_t(Exif->Height);
    } else {
        width = 0;
        height = 0;
    }
}

int32_t TExif::GetBitsPerPixel() const
{
    if (BitsPerPixel != 0)
        return BitsPerPixel;
    if (!Exif)
        return 32;
    return int32_t(Exif->BitsPerSample * Exif->SamplesPerPixel);
}

int32_t TExif::GetOrientation() const
{
    return Exif && Exif->Orientation != 0 ? int32_t(Exif->Orientation) : 1;
}

int32_t TExif::GetRotation() const
{
    // A code outside 1..8 is no orientation, whatever its low byte says.
    const int32_t orientation = GetOrientation();
    return orientation >= 1 && orientation <= 8 ? OrientationToAngle(uint8_t(orientation), false) : 0;
}

bool TExif::PicturesConsistent() const
{
    return Exif && Exif->PicturesResolved != 0;
}

QByteArray TExif::GetDeviceName() const
{
    return Exif ? Exif->GetDeviceName() : QByteArray();
}

const sPictureIFD* TExif::GetSmallestPicture(int32_t type) const
{
    if (!Exif || type < 0 || type > 2)
        return nullptr;
    const sPictureIFD* smallest = nullptr;
    int64_t smallestArea = 0;
    for (const auto& picture : Exif->Pictures) {
        if (picture->Status != 1 || picture->Orientation == 0)
            continue;
        if ((type == 1 && picture->OrientationImplied) || (type == 2 && !picture->OrientationImplied))
            continue;
        const int64_t area = int64_t(picture->Width) * int64_t(picture->Height);
        if (smallest == nullptr || area < smallestArea) {
            smallest = picture.get();
            smallestArea = area;
        }
    }
    return smallest;
}

const sPictureIFD* TExif::ChoosePicture(uint32_t minWidth, uint32_t minHeight, int32_t type, int64_t areaLimit) const
{
    return Exif ? Exif->ChoosePicture(minWidth, minHeight, type, areaLimit) : nullptr;
}

const sPictureIFD* TExif::ChoosePictureInBox(uint32_t minWidth, uint32_t minHeight, bool largest, uint32_t maxWidth,
                                             uint32_t maxHeight) const
{
    return Exif ? Exif->ChoosePictureInBox(minWidth, minHeight, largest, maxWidth, maxHeight) : nullptr;
}

int32_t GetFileRotation(const QString& path)
{
    TExif exif;
    if (exif.Open(path) != 0 || exif.Data == nullptr)
        return 0;
    if (AnalyseStep1(exif, exif.Data, exif.Length) != 0)
        return 0;
    return exif.GetRotation();
}
