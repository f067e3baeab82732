#pragma once

#include "metadata/MetadataImageExifData.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class TMemoryMappedFile;

// The image metadata reader of one file: opened once, read once, then asked.
// The file's bytes stay in memory until the reader goes, since the picture
// records of its ExifData point into them. One thread from creation to
// destruction.
class TExif {
public:
    TExif();
    ~TExif();
    TExif(const TExif&) = delete;
    TExif& operator=(const TExif&) = delete;

    // Keeps the path and brings into memory every byte the reader may look
    // at: a JPEG's segments up to its scan, any other file whole. 0 done; 1
    // the file cannot be opened (an empty one included), logged. A failure
    // while reading the bytes raises the mapped file's ExceptionEx.
    int32_t Open(const QString& path);

    // Finds the file's metadata by its content (AnalyseStep1): 0 done, also
    // for a format without EXIF (no ExifData then); 1 nothing opened or a
    // failure, logged. After a failure an ExifData read part-way may stay;
    // callers ask nothing then.
    int32_t Read();

    // The frame header's size when it gave one, else the ExifData's; (0, 0)
    // without ExifData.
    void GetSize(int32_t& width, int32_t& height) const;
    // The frame header's depth when it gave one, else bits per sample times
    // samples per pixel of the ExifData; 32 without ExifData.
    int32_t GetBitsPerPixel() const;
    // The EXIF orientation code; 1 when there is none.
    int32_t GetOrientation() const;
    // The clockwise turn of the stored picture: 90, 180, 270 or 0 (mirrored
    // codes included).
    int32_t GetRotation() const;
    bool PicturesConsistent() const;
    // "make:model"; empty without ExifData.
    QByteArray GetDeviceName() const;
    // The usable picture of smallest area that passes the type filter of
    // ExifData::ChoosePicture; the first of equal areas.
    const sPictureIFD* GetSmallestPicture(int32_t type) const;
    const sPictureIFD* ChoosePicture(uint32_t minWidth, uint32_t minHeight, int32_t type, int64_t areaLimit) const;
    const sPictureIFD* ChoosePictureInBox(uint32_t minWidth, uint32_t minHeight, bool largest, uint32_t maxWidth,
                                          uint32_t maxHeight) const;

    // What the container dispatch found; kept by the reader.
    QString Path;
    const uint8_t* Data = nullptr;
    uint64_t Length = 0;
    uint32_t FormatCode = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    std::unique_ptr<ExifData> Exif;

private:
    std::unique_ptr<TMemoryMappedFile> file_;
};

// The rotation of an image file (TExif::GetRotation) read in one call; 0
// whenever it cannot be read. A failure while reading the bytes raises.
int32_t GetFileRotation(const QString& path);
