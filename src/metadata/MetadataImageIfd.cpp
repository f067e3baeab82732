/*
 * Reads one TIFF directory out of the block held by ExifData, and through recursion the
 * directories its SubIFD, Exif and GPS pointers lead to. DirectoryReader reads each 12-byte entry
 * raw and gives it an effective type. It then decodes the entry into ExifData's maps, or into the
 * GPS position inside a GPS directory, and applies it to that directory's picture record. Pointer
 * entries recurse instead of being decoded. BlockReader checks every read against the block, so a
 * bad offset ends the walk with an ExceptionEx. The shared path vector holds the offsets of the
 * directories being read, for loop detection.
 */
#include "metadata/MetadataImageIfd.h"

#include "metadata/MetadataImageExifData.h"
#include "metadata/MetadataImagePictures.h"
#include "metadata/MetadataImageTagNames.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "foundation/TextDecode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

// Inline value fields are built as host-order integers, and inline text is then read straight from
// their bytes. Those bytes keep file order only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "value fields are kept in little-endian host order");

namespace {

const QString kModule = QStringLiteral("MetadataImage");
const QString kFunction = QStringLiteral("ReadIFD");

// A directory with more entries is skipped whole: it is logged and gets no record.
constexpr uint32_t kMaxEntries = 1000;
// A damaged block can point from a directory back into its own path or
// nest pointers without end; nothing real nests this deep.
constexpr int kMaxNesting = 8;

// These three pointer tags are followed by followPointer and never stored as values.
constexpr uint16_t kExifPointer = 0x8769;
constexpr uint16_t kSubIfdPointer = 0x014A;
constexpr uint16_t kGpsPointer = 0x8825;

enum FieldType : uint16_t {
    BYTE = 1, ASCII = 2, SHORT = 3, LONG = 4, RATIONAL = 5, SBYTE = 6, UNDEFINED = 7,
    SSHORT = 8, SLONG = 9, SRATIONAL = 10, FLOAT = 11, DOUBLE = 12,
};

// Size of one element in bytes; an unknown type gives 0, so its entry is never inline.
uint32_t typeSize(uint16_t type)
{
    switch (type) {
    case BYTE: case ASCII: case SBYTE: case UNDEFINED: return 1;
    case SHORT: case SSHORT: return 2;
    case LONG: case SLONG: case FLOAT: return 4;
    case RATIONAL: case SRATIONAL: case DOUBLE: return 8;
    default: return 0;
    }
}

bool isInline(uint16_t type, uint32_t count)
{
    const uint32_t size = typeSize(type);
    // A value sits in the 4-byte field itself when count x size is at most 4. SHORT x 2 fits, but
    // SHORT x 3 (6 bytes) lies at an offset. 8-byte types never fit, and a count of 0 of a small
    // type counts as inline.
    return (size == 1 || size == 2 || size == 4) && uint64_t(count) * size <= 4;
}

class BlockReader {
public:
    explicit BlockReader(const ExifData& data) : m_data(data) {}

    const uint8_t* at(uint64_t offset, uint64_t count) const
    {
        // Offsets above INT64_MAX become -1, so CheckOutOfData refuses them instead of the value
        // wrapping.
        m_data.CheckOutOfData(offset > uint64_t(INT64_MAX) ? -1 : int64_t(offset), count);
        return m_data.DataStart + offset;
    }
    uint16_t u16(const uint8_t* p) const
    {
        return m_data.LittleEndian ? uint16_t(p[0] | (p[1] << 8)) : uint16_t((p[0] << 8) | p[1]);
    }
    uint32_t u32(const uint8_t* p) const
    {
        return m_data.LittleEndian ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                                   : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }
    uint64_t u64(const uint8_t* p) const
    {
        const uint64_t a = u32(p), b = u32(p + 4);
        return m_data.LittleEndian ? (b << 32 | a) : (a << 32 | b);
    }
    uint16_t u16At(uint64_t offset) const { return u16(at(offset, 2)); }
    uint32_t u32At(uint64_t offset) const { return u32(at(offset, 4)); }

private:
    const ExifData& m_data;
};

// Lets five tags stored as UNDEFINED be decoded as text or as an integer; every other type passes
// unchanged.
uint16_t effectiveType(uint16_t tag, uint16_t type)
{
    if (type != UNDEFINED)
        return type;
    switch (tag) {
    case 0x9000: case 0xA000: case 0x9286: return ASCII;
    case 0x9101: case 0xA300: return LONG;
    default: return UNDEFINED;
    }
}

// Element i of an inline value field kept in host order.
uint32_t inlineElement(uint32_t field, uint32_t size, uint32_t index)
{
    // Example with size 2: field 0x00030002 gives 2 for index 0 and 3 for index 1. decode only
    // ever asks for index 0.
    if (size == 1)
        return (field >> (8 * index)) & 0xFF;
    if (size == 2)
        return (field >> (16 * index)) & 0xFFFF;
    return field;
}

// Holds one entry while the directory loop handles it: the raw fields, the type it is decoded as,
// and the decoded forms that applyPictureTag reads.
struct ReadEntry {
    sIfdEntry entry;
    uint16_t effective = 0;
    std::optional<uint32_t> integer; // set only by the integer decodings
    QByteArray text;                 // set only by the ASCII decoding
};

sIfdEntry readRawEntry(const BlockReader& block, uint64_t offset, bool littleEndian)
{
    const uint8_t* p = block.at(offset, 12);
    sIfdEntry e;
    e.Tag = block.u16(p);
    e.Type = block.u16(p + 2);
    e.Count = block.u32(p + 4);
    const uint8_t* v = p + 8;
    // In a little-endian block, and for inline bytes, the four bytes are taken in file order as a
    // little-endian word. Inline shorts of a big-endian block are swapped one by one, with the
    // first in the low half. Anything else is one 32-bit number, either a value or an offset.
    // Example: a big-endian SHORT of count 1 with bytes 00 05 00 00 gives Value 5.
    if (littleEndian || (isInline(e.Type, e.Count) && typeSize(e.Type) == 1))
        e.Value = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
    else if (isInline(e.Type, e.Count) && typeSize(e.Type) == 2)
        e.Value = uint32_t(block.u16(v)) | uint32_t(block.u16(v + 2)) << 16;
    else
        e.Value = block.u32(v);
    return e;
}

// The entry's first value as a number of the given size, wherever it lies.
// A value at an offset is checked whole (count x size) against the data.
const uint8_t* valueBytes(const BlockReader& block, const sIfdEntry& e, uint64_t bytes)
{
    return block.at(e.Value, bytes);
}

// A TIFF text is whole, so a UTF-8 sequence left open at its end makes it
// Windows-1252 rather than a cut text: a closing NUL turns the open
// sequence into an error.
QString tiffText(const QByteArray& bytes)
{
    QString text = DecodeFileText(bytes + QByteArray(1, '\0'), false);
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

double quotient(uint32_t numerator, uint32_t denominator)
{
    // A zero denominator yields 0 rather than infinity, so 10/0 seconds adds nothing to a
    // coordinate.
    return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
}

// One reader is made per ReadIFD call. read recurses through followPointer, and every directory it
// reaches writes into the same ExifData.
class DirectoryReader {
public:
    DirectoryReader(ExifData& data) : m_data(data), m_block(data) {}

    uint32_t read(uint64_t offset, uint32_t parentTag, uint16_t inheritedOrientation, uint32_t position,
                  std::vector<uint64_t>& path);

private:
    void decode(ReadEntry& r);
    void applyGps(const ReadEntry& r);
    void applyPictureTag(const ReadEntry& r, sPictureIFD& picture, bool& secondary);
    void followPointer(const ReadEntry& r, const sPictureIFD& picture, std::vector<uint64_t>& path);
    [[noreturn]] void raise(int32_t line, const QString& message) const
    {
        throw ExceptionEx(kModule, line, kFunction, message, LOG_WARNING,
                          QStringLiteral("Filename=") + m_data.FileName, -1);
    }

    ExifData& m_data;
    BlockReader m_block;
};

// Stores only the entry's first value, in the map that matches its effective type.
void DirectoryReader::decode(ReadEntry& r)
{
    const sIfdEntry& e = r.entry;
    const uint32_t size = typeSize(e.Type);
    const bool inl = isInline(e.Type, e.Count);
    const uint64_t whole = uint64_t(e.Count) * size;
    // The first value's bytes, from the field or from the checked offset.
    auto first = [&](uint32_t bytes) -> std::optional<uint32_t> {
        if (e.Count == 0 && !inl)
            return std::nullopt;
        if (inl)
            return inlineElement(e.Value, size, 0);
        // The whole array (count x size) is bounds-checked even though only one element is read,
        // so a SHORT x 3 at an offset needs all 6 bytes inside the data.
        const uint8_t* p = valueBytes(m_block, e, whole);
        return bytes == 1 ? uint32_t(p[0]) : bytes == 2 ? uint32_t(m_block.u16(p)) : m_block.u32(p);
    };
    switch (r.effective) {
    case BYTE:
    case SBYTE:
    case SHORT:
    case SSHORT:
    case LONG:
    case SLONG: {
        // UNDEFINED decoded as LONG takes its first byte.
        const uint32_t bytes = e.Type == UNDEFINED ? 1 : size;
        if (e.Count == 0)
            return;
        if (const auto value = first(bytes)) {
            r.integer = *value;
            m_data.SetInteger(e.Tag, int64_t(*value));
        }
        return;
    }
    case ASCII: {
        QByteArray bytes;
        if (e.Count > 0) {
            // Inline text is read from Value's bytes, which hold file order. The text ends at the
            // first NUL within count, so count 4 holding a, b, NUL, NUL gives ab. A count of 0
            // still stores an empty text.
            const char* p = inl ? reinterpret_cast<const char*>(&r.entry.Value)
                                : reinterpret_cast<const char*>(valueBytes(m_block, e, whole));
            const void* zero = std::memchr(p, 0, e.Count);
            bytes = QByteArray(p, zero ? static_cast<const char*>(zero) - p : qsizetype(e.Count));
        }
        r.text = bytes;
        m_data.SetText(e.Tag, tiffText(bytes));
        return;
    }
    case RATIONAL:
    case SRATIONAL: {
        if (e.Count == 0)
            return;
        // Rationals are never inline, so Value is always an offset. Numerator and denominator are
        // stored apart, without dividing.
        const uint8_t* p = valueBytes(m_block, e, whole);
        m_data.SetRational(e.Tag, {m_block.u32(p), m_block.u32(p + 4)});
        return;
    }
    case FLOAT: {
        if (e.Count == 0)
            return;
        // A FLOAT of count 1 is inline, and its host-order field is the bit pattern itself.
        const uint32_t bits = inl ? e.Value : m_block.u32(valueBytes(m_block, e, whole));
        m_data.SetReal(e.Tag, std::bit_cast<float>(bits));
        return;
    }
    case DOUBLE: {
        if (e.Count == 0)
            return;
        const uint64_t bits = m_block.u64(valueBytes(m_block, e, whole));
        // The double is narrowed because RealMap holds floats.
        m_data.SetReal(e.Tag, float(std::bit_cast<double>(bits)));
        return;
    }
    case UNDEFINED:
        return;
    default:
        raise(__LINE__, QStringLiteral("Undefined EXIF type!"));
    }
}

// Turns GPS entries 1 to 6 into a signed latitude and longitude in degrees (reals under 0x5002 and
// 0x5001) and a signed altitude in whole metres (an integer under 0x5003). Each coordinate or
// reference recomputes its result from what ExifData holds, so they may come in either order.
// Example: 48/1, 30/1, 0/1 with reference S gives -48.5.
void DirectoryReader::applyGps(const ReadEntry& r)
{
    const sIfdEntry& e = r.entry;
    auto rationals = [&](int n, double* out) {
        for (int i = 0; i < n; ++i)
            out[i] = 0.0;
        // A coordinate of a non-rational type yields zeros. The rationals are read whatever the
        // count says, and every one is bounds-checked.
        if (e.Type != RATIONAL && e.Type != SRATIONAL)
            return;
        const uint8_t* p = m_block.at(e.Value, uint64_t(n) * 8);
        for (int i = 0; i < n; ++i)
            out[i] = quotient(m_block.u32(p + 8 * i), m_block.u32(p + 8 * i + 4));
    };
    auto latitude = [&](double value) { m_data.SetReal(0x5002, float(m_data.LatitudeRef == 'S' ? -value : value)); };
    auto longitude = [&](double value) { m_data.SetReal(0x5001, float(m_data.LongitudeRef == 'W' ? -value : value)); };
    auto altitude = [&] {
        // A nonzero reference makes the altitude negative: 123.7 metres with reference 1 is stored
        // as -123.
        const int64_t metres = m_data.AltitudeRef != 0 ? -int64_t(m_data.Altitude) : int64_t(m_data.Altitude);
        m_data.SetInteger(0x5003, metres);
    };
    switch (e.Tag) {
    case 1:
        // The reference letter is the first byte of an inline ASCII value, which stays in file
        // order in Value's low byte.
        m_data.LatitudeRef = uint8_t(e.Value & 0xFF);
        latitude(double(m_data.LatitudeDegrees) + double(m_data.LatitudeMinutes) / 60 +
                 double(m_data.LatitudeSeconds) / 3600);
        break;
    case 2: {
        double dms[3];
        rationals(3, dms);
        m_data.LatitudeSeen = 1;
        m_data.LatitudeDegrees = float(dms[0]);
        m_data.LatitudeMinutes = float(dms[1]);
        m_data.LatitudeSeconds = float(dms[2]);
        latitude(dms[0] + dms[1] / 60 + dms[2] / 3600);
        break;
    }
    case 3:
        m_data.LongitudeRef = uint8_t(e.Value & 0xFF);
        longitude(double(m_data.LongitudeDegrees) + double(m_data.LongitudeMinutes) / 60 +
                  double(m_data.LongitudeSeconds) / 3600);
        break;
    case 4: {
        double dms[3];
        rationals(3, dms);
        m_data.LongitudeSeen = 1;
        m_data.LongitudeDegrees = float(dms[0]);
        m_data.LongitudeMinutes = float(dms[1]);
        m_data.LongitudeSeconds = float(dms[2]);
        longitude(dms[0] + dms[1] / 60 + dms[2] / 3600);
        break;
    }
    case 5:
        m_data.AltitudeRef = e.Value;
        altitude();
        break;
    case 6: {
        double metres = 0.0;
        rationals(1, &metres);
        m_data.AltitudeSeen = 1;
        // Saturate rather than let a hostile rational overflow the conversion.
        m_data.Altitude = std::isfinite(metres) && std::fabs(metres) < 2147483647.0 ? int32_t(std::trunc(metres))
                                                                                   : int32_t(metres < 0 ? INT32_MIN : INT32_MAX);
        altitude();
        break;
    }
    default:
        break;
    }
}

// Records picture entries on the directory's record. While the directory still counts as the main
// picture, it also records them on ExifData. Make and model take the raw bytes of an ASCII value.
void DirectoryReader::applyPictureTag(const ReadEntry& r, sPictureIFD& picture, bool& secondary)
{
    const sIfdEntry& e = r.entry;
    switch (e.Tag) {
    case 271:
        m_data.Make = r.text;
        return;
    case 272:
        m_data.Model = r.text;
        return;
    case 273:
        picture.StripOffsetsEntry = e;
        return;
    case 279:
        picture.StripByteCountsEntry = e;
        return;
    case 347:
        picture.JpegTablesEntry = e;
        return;
    default:
        break;
    }
    // A picture tag of a non-integer type has no value to give.
    if (!r.integer)
        return;
    const uint32_t value = *r.integer;
    // main is fixed before tag 254 is applied, so only entries after a nonzero tag 254 stop
    // updating ExifData. A later main directory overwrites an earlier one's values.
    const bool main = !secondary;
    switch (e.Tag) {
    case 254:
        secondary = value != 0;
        break;
    case 256:
    case 0xA002:
        picture.Width = value;
        if (main)
            m_data.Width = value;
        break;
    case 257:
    case 0xA003:
        picture.Height = value;
        if (main)
            m_data.Height = value;
        break;
    case 258:
        picture.BitsPerSample = uint16_t(value);
        if (main)
            m_data.BitsPerSample = uint16_t(value);
        break;
    case 259:
        picture.Compression = uint16_t(value);
        break;
    case 262:
        picture.PhotometricInterpretation = uint16_t(value);
        break;
    case 274:
        picture.Orientation = uint16_t(value);
        if (main)
            m_data.Orientation = uint16_t(value);
        break;
    case 277:
        picture.SamplesPerPixel = uint16_t(value);
        if (main)
            m_data.SamplesPerPixel = uint16_t(value);
        break;
    case 284:
        picture.PlanarConfiguration = uint16_t(value);
        break;
    case 513:
        // The JPEG offset and length are kept only when given as a single value.
        if (e.Count == 1)
            picture.JpegOffset = value;
        break;
    case 514:
        if (e.Count == 1)
            picture.JpegLength = value;
        break;
    default:
        break;
    }
}

// Follows only pointers typed LONG with at least one element. With several elements, each
// directory offset comes from an array. Each nested directory gets the element's index as its
// position, so among several only index 0 starts as main, unless reached through the Exif pointer.
// A nested directory inherits the orientation read so far, which comes only from entries before
// the pointer.
void DirectoryReader::followPointer(const ReadEntry& r, const sPictureIFD& picture, std::vector<uint64_t>& path)
{
    const sIfdEntry& e = r.entry;
    if (r.effective != LONG || e.Type != LONG || e.Count == 0)
        return;
    const uint8_t* array = e.Count == 1 ? nullptr : m_block.at(e.Value, uint64_t(e.Count) * 4);
    for (uint32_t j = 0; j < e.Count; ++j) {
        const uint64_t nested = array ? m_block.u32(array + 4 * uint64_t(j)) : e.Value;
        // path holds the offsets of the directories being read, this one included. A target
        // already on it, or a path longer than kMaxNesting, raises.
        if (path.size() > size_t(kMaxNesting) || std::find(path.begin(), path.end(), nested) != path.end())
            raise(__LINE__, QStringLiteral("Exif Dead loop!"));
        read(nested, e.Tag, picture.Orientation, j, path);
    }
}

uint32_t DirectoryReader::read(uint64_t offset, uint32_t parentTag, uint16_t inheritedOrientation, uint32_t position,
                               std::vector<uint64_t>& path)
{
    // A directory offset outside the data raises here, before any state changes.
    const uint32_t count = m_block.u16At(offset);
    auto picture = std::make_unique<sPictureIFD>();
    picture->Orientation = inheritedOrientation;
    // A directory starts as main when reached through the Exif pointer or at position 0.
    bool secondary = !(parentTag == kExifPointer || position == 0);
    if (count > kMaxEntries) {
        ZT_LOG_AT(kModule, kFunction, QStringLiteral("Exif"), LOG_WARNING,
                  QStringLiteral("EXIF TAG 0x%1 \"%2\" SKIPPED: Too much entries. #=%3 entries! Filename=%4\r\n") .arg(QString::number(parentTag, 16).toUpper().rightJustified(4, QLatin1Char('0')), ExifTagName(parentTag), QString::number(count), m_data.FileName));
        return count;
    }
    picture->ParentTag = parentTag;
    picture->IfdIndex = position;
    // Pushed for the loop check and popped on every exit, so the caller's path is unchanged after
    // a return or a throw.
    path.push_back(offset);
    try {
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t entryOffset = offset + 2 + 12 * uint64_t(i);
            ReadEntry r;
            r.entry = readRawEntry(m_block, entryOffset, m_data.LittleEndian);
            r.effective = effectiveType(r.entry.Tag, r.entry.Type);
            const uint16_t tag = r.entry.Tag;
            if (tag == kExifPointer || tag == kSubIfdPointer || tag == kGpsPointer) {
                followPointer(r, *picture, path);
                continue;
            }
            // GPS entries feed only the position, not the maps.
            if (parentTag == kGpsPointer)
                applyGps(r);
            else
                decode(r);
            applyPictureTag(r, *picture, secondary);
        }
        ClassifyPicture(*picture, m_data.DataStart, m_data.DataLength, m_data.LittleEndian);
    } catch (const ExceptionEx& e) {
        path.pop_back();
        ZT_LOG_EXCEPTION(e);
        throw;
    } catch (const std::exception& e) {
        path.pop_back();
        ZT_LOG_AT(kModule, kFunction, QString::fromLocal8Bit(e.what()), LOG_ERROR);
        // Any other standard exception is logged as an error and rethrown as ExceptionEx, so
        // callers catch one type.
        throw ExceptionEx(kModule, __LINE__, kFunction, e, LOG_ERROR, QString(), -1);
    }
    path.pop_back();
    // Records left at Status 0 are dropped. A record is pushed after the records of the
    // directories its pointers led to, so nested pictures come first in Pictures.
    if (picture->Status != 0)
        m_data.Pictures.push_back(std::move(picture));
    return count;
}

} // namespace

// Each call starts with an empty path, so the loop check covers only the pointers followed within
// this call.
uint32_t ReadIFD(ExifData& data, uint64_t offset, uint32_t parentTag, uint16_t inheritedOrientation,
                 uint32_t position)
{
    std::vector<uint64_t> path;
    return DirectoryReader(data).read(offset, parentTag, inheritedOrientation, position, path);
}
