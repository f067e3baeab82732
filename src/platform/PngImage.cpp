#include "platform/PngImage.h"

#include "platform/ImageFileBytes.h"
#include "platform/PictureMemory.h"
#include "platform/PlatformError.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace platform {

namespace {

// Larger pictures are refused before their rows are allocated: a damaged
// header must not ask for gigabytes.
constexpr uint64_t kLargestPicturePixels = uint64_t(1) << 28;

struct ErrorState {
    char message[200] = "";
};

void onError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep target, size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->position)
        png_error(png, "unexpected end of data");
    std::memcpy(target, reader->data + reader->position, length);
    reader->position += length;
}

void writeToMemory(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

void flushNothing(png_structp) {}

// Fills `image` from the PNG; 0, or 1 after a libpng error. No object with a
// destructor is created between setjmp and the jump.
int decode(png_structp png, png_infop info, PngImage& image, std::vector<uint8_t>& pixels, std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return 1;
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (uint64_t(width) * height > kLargestPicturePixels)
        png_error(png, "picture too large");
    image.ColorType = png_get_color_type(png, info);
    image.BitDepth = png_get_bit_depth(png, info);
    const bool transparent = (image.ColorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_scale_16(png);
    png_set_expand(png); // palette to RGB, grey below 8 bits to 8 bits, tRNS to alpha
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!transparent)
        png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4)
        png_error(png, "unexpected channel count");
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + rowBytes * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);

    image.Width = int(width);
    image.Height = int(height);
    image.Bgr.resize(size_t(width) * height * 3);
    if (channels == 3) {
        for (png_uint_32 y = 0; y < height; ++y)
            std::memcpy(image.Bgr.data() + size_t(width) * 3 * y, rows[y], size_t(width) * 3);
        return 0;
    }
    image.Alpha.resize(size_t(width) * height);
    for (png_uint_32 y = 0; y < height; ++y) {
        const uint8_t* source = rows[y];
        uint8_t* colour = image.Bgr.data() + size_t(width) * 3 * y;
        uint8_t* alpha = image.Alpha.data() + size_t(width) * y;
        for (png_uint_32 x = 0; x < width; ++x, source += 4, colour += 3) {
            colour[0] = source[0];
            colour[1] = source[1];
            colour[2] = source[2];
            alpha[x] = source[3];
        }
    }
    return 0;
}

// As decode, into `out`'s rows: libpng's transforms give blue, green, red
// and alpha (or an opaque filler) bytes, Qt's 32-bit layout.
int decodeToImage(png_structp png, png_infop info, QImage& out, std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return 1;
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (uint64_t(width) * height > kLargestPicturePixels)
        png_error(png, "picture too large");
    const int colorType = png_get_color_type(png, info);
    const bool transparent = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_scale_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!transparent)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 4 || png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected channel count");
    out = newPicture(int(width), int(height), transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        png_error(png, "out of memory");
    uint8_t* const first = out.bits();
    const qsizetype stride = out.bytesPerLine();
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = first + stride * qsizetype(y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return 0;
}

int encode(png_structp png, png_infop info, const PngImage& image, std::vector<uint8_t>& row)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return 1;
    const bool alpha = image.HasAlpha();
    png_set_IHDR(png, info, png_uint_32(image.Width), png_uint_32(image.Height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    const size_t width = size_t(image.Width);
    row.resize(width * (alpha ? 4 : 3));
    for (int y = 0; y < image.Height; ++y) {
        const uint8_t* colour = image.Bgr.data() + width * 3 * size_t(y);
        if (alpha) {
            const uint8_t* a = image.Alpha.data() + width * size_t(y);
            for (size_t x = 0; x < width; ++x) {
                row[x * 4] = colour[x * 3];
                row[x * 4 + 1] = colour[x * 3 + 1];
                row[x * 4 + 2] = colour[x * 3 + 2];
                row[x * 4 + 3] = a[x];
            }
        } else {
            std::memcpy(row.data(), colour, width * 3);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return 0;
}

} // namespace

void PngImage::LoadFromMemory(const uint8_t* data, size_t size)
{
    Width = Height = 0;
    Bgr.clear();
    Alpha.clear();
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        throw PlatformError("PNG: no PNG signature");
    ErrorState state;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw PlatformError("PNG: out of memory");
    }
    png_set_user_limits(png, 1u << 24, 1u << 24);
    MemoryReader reader {data, size, 0};
    png_set_read_fn(png, &reader, readFromMemory);
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    const int failed = decode(png, info, *this, pixels, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (failed != 0) {
        Width = Height = 0;
        Bgr.clear();
        Alpha.clear();
        throw PlatformError(std::string("PNG: ") + state.message);
    }
}

QImage PngImage::DecodeToImage(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        throw PlatformError("PNG: no PNG signature");
    ErrorState state;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw PlatformError("PNG: out of memory");
    }
    png_set_user_limits(png, 1u << 24, 1u << 24);
    MemoryReader reader {data, size, 0};
    png_set_read_fn(png, &reader, readFromMemory);
    QImage picture;
    std::vector<png_bytep> rows;
    const int failed = decodeToImage(png, info, picture, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (failed != 0)
        throw PlatformError(std::string("PNG: ") + state.message);
    return picture;
}

void PngImage::LoadFromFile(const QString& path)
{
    const QByteArray bytes = readImageFileBytes(path);
    LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

void PngImage::Create(int width, int height)
{
    Width = width > 0 ? width : 0;
    Height = height > 0 ? height : 0;
    ColorType = 2;
    BitDepth = 8;
    Bgr.assign(size_t(Width) * size_t(Height) * 3, 0);
    Alpha.clear();
}

void PngImage::CreateAlpha()
{
    if (!HasAlpha())
        Alpha.assign(size_t(Width) * size_t(Height), 255);
    ColorType = 6;
}

void PngImage::RemoveTransparency()
{
    Alpha.clear();
    ColorType = 2;
}

QByteArray PngImage::Encode() const
{
    if (Width <= 0 || Height <= 0)
        throw PlatformError("PNG: empty picture");
    QByteArray out;
    ErrorState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw PlatformError("PNG: out of memory");
    }
    png_set_write_fn(png, &out, writeToMemory, flushNothing);
    std::vector<uint8_t> row;
    const int failed = encode(png, info, *this, row);
    png_destroy_write_struct(&png, &info);
    if (failed != 0)
        throw PlatformError(std::string("PNG: ") + state.message);
    return out;
}

} // namespace platform
