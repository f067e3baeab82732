#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// A growable byte buffer whose capacity can be reserved ahead of writing,
// so that equal strips joined one after another need no reallocation.
class TMemoryStreamEx {
public:
    TMemoryStreamEx() = default;

    // Changes the capacity only; size and position stay.
    void SetCapacity(uint64_t capacity);
    uint64_t GetCapacity() const { return m_bytes.capacity(); }
    uint64_t GetSize() const { return m_bytes.size(); }
    // Appends at the end (the position is always the end).
    void WriteBuffer(const uint8_t* bytes, uint64_t count);
    const uint8_t* Memory() const { return m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;
};

// One entry of a TIFF directory as the reader stores it: tag, type and
// count in host order; the value field converted to host order element by
// element when the value fits in it, else the offset of the value from the
// TIFF header (whose bytes stay in the block's order).
struct sIfdEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint32_t Value = 0;
};

// One picture a TIFF or EXIF directory describes. JpegData and RawData
// point into the analysed block (which must outlive the record) or into
// OwnedStream.
struct sPictureIFD {
    uint32_t ParentTag = 0; // pointer tag through which the directory was reached; 0 on the main chain
    uint32_t IfdIndex = 0;
    uint32_t JpegOffset = 0;
    uint32_t JpegLength = 0;
    uint16_t BitsPerSample = 0;
    uint16_t SamplesPerPixel = 0;
    uint16_t Compression = 0;
    uint16_t PhotometricInterpretation = 0;
    uint16_t PlanarConfiguration = 0;
    uint16_t Orientation = 0;
    uint8_t OrientationImplied = 0;
    sIfdEntry JpegTablesEntry;
    sIfdEntry StripOffsetsEntry;
    sIfdEntry StripByteCountsEntry;
    // 0 nothing of interest, 1 usable picture, 2 unusable picture, 3 size or orientation only.
    uint32_t Status = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t BitsPerPixel = 0;
    const uint8_t* JpegData = nullptr;
    const uint8_t* RawData = nullptr;
    uint32_t DataLength = 0;
    std::unique_ptr<TMemoryStreamEx> OwnedStream;
};

// What the directories of one TIFF structure say: every tag's first value
// in one of four maps, the main picture's fields, the camera, the GPS
// position being assembled and the embedded pictures. Filled by one walk on
// one thread.
class ExifData {
public:
    struct Rational {
        uint32_t Numerator = 0;
        uint32_t Denominator = 0;
        bool operator==(const Rational&) const = default;
    };

    QString FileName; // for messages only
    const uint8_t* DataStart = nullptr; // the byte-order mark
    uint64_t DataLength = 0;
    bool LittleEndian = false;

    std::map<uint16_t, QString> TextMap;
    std::map<uint16_t, int64_t> IntegerMap;
    std::map<uint16_t, Rational> RationalMap;
    std::map<uint16_t, float> RealMap;

    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Orientation = 0;
    uint32_t BitsPerSample = 0;
    uint32_t SamplesPerPixel = 0;

    QByteArray Make;
    QByteArray Model;

    // The GPS position is assembled here across directories, so a reference
    // read after its coordinate (even in a later directory) still applies.
    uint8_t LatitudeSeen = 0;
    uint8_t LongitudeSeen = 0;
    uint8_t AltitudeSeen = 0;
    uint8_t LatitudeRef = 0;
    uint8_t LongitudeRef = 0;
    float LatitudeDegrees = 0, LatitudeMinutes = 0, LatitudeSeconds = 0;
    float LongitudeDegrees = 0, LongitudeMinutes = 0, LongitudeSeconds = 0;
    uint32_t AltitudeRef = 0;
    int32_t Altitude = 0;

    std::vector<std::unique_ptr<sPictureIFD>> Pictures;

    // Set by Analyse when the picture and its previews agree on one
    // orientation: Width, Height and Orientation then hold the agreed ones.
    uint8_t OrientationClass = 255;
    uint8_t PicturesResolved = 0;

    // A store creates the tag's slot when missing and overwrites it.
    void SetText(uint16_t tag, const QString& value) { TextMap[tag] = value; }
    void SetInteger(uint16_t tag, int64_t value) { IntegerMap[tag] = value; }
    void SetRational(uint16_t tag, Rational value) { RationalMap[tag] = value; }
    void SetReal(uint16_t tag, float value) { RealMap[tag] = value; }

    // The stored value, or an empty one with found = false.
    QString GetText(uint16_t tag, bool* found = nullptr) const;
    int64_t GetInteger(uint16_t tag, bool* found = nullptr) const;
    Rational GetRational(uint16_t tag, bool* found = nullptr) const;
    double GetReal(uint16_t tag, bool* found = nullptr) const;

    // Make and model joined by ":".
    QByteArray GetDeviceName() const;

    // Reads the TIFF block at `data` (its byte-order mark, the `magic` its
    // container expects, the chain of directories) into this object, then
    // agrees on the orientation and size. 0 when the block was read (also
    // when it holds no directory), 1 for a header that is not the expected
    // TIFF header or a walk that failed; the failure is logged, nothing is
    // raised, and what was read before it stays. The chain ends at a
    // directory met twice or after 256 directories. `formatCode` is the
    // container's kind; every kind is walked alike.
    int32_t Analyse(const uint8_t* data, uint64_t length, uint16_t magic, const QString& fileName,
                    int32_t formatCode);

    // Agrees on one orientation, one orientation class and one size for all
    // pictures that have a size, and gives the pictures without an
    // orientation of their own the agreed one (OrientationImplied). False,
    // with nothing written, when two pictures disagree.
    bool ResolvePictureOrientation(uint32_t& orientation, uint8_t& orientationClass, uint32_t& width,
                                   uint32_t& height);

    // The largest usable picture with an orientation whose size passes
    // the minimum in both directions with an area below `areaLimit`; else
    // the largest of those not larger than the minimum; else the largest
    // at or above the limit. `type` 0 takes every picture, 1 only those
    // with an orientation of their own, 2 only those given the agreed one;
    // any other type none.
    const sPictureIFD* ChoosePicture(uint32_t minWidth, uint32_t minHeight, int32_t type, int64_t areaLimit) const;

    // The largest (or, with `largest` clear, the smallest) usable picture
    // whose size lies in the box, bounds included: pictures with an
    // orientation of their own first, then those given the agreed one.
    // Null unless the pictures agreed.
    const sPictureIFD* ChoosePictureInBox(uint32_t minWidth, uint32_t minHeight, bool largest, uint32_t maxWidth,
                                          uint32_t maxHeight) const;

    // Records a JPEG preview found outside the directories (a CR3 file's
    // THMB box) with its frame size; null when its header walk fails. The
    // bytes must outlive this object. The record keeps status 0 and no
    // orientation, so no choice takes it.
    sPictureIFD* AddJpegThumbnail(const uint8_t* data, uint64_t length);

    // Raises ExceptionEx "Exif Out of data!" (Warning, "Filename=<name>")
    // unless the `count` bytes at `offset` from DataStart lie wholly inside
    // the data; reads before the start are refused as well as those past
    // the end.
    void CheckOutOfData(int64_t offset, uint64_t count) const;
};
