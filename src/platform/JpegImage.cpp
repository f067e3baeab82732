/*
 * Decodes and encodes JPEG through libjpeg and turns every libjpeg error into a PlatformError.
 * Each public method sets up a struct with an ErrorManager whose callbacks replace libjpeg's, then
 * calls a helper that runs setjmp before any libjpeg call. An error longjmps back into that
 * helper, which returns 1, and the caller destroys the struct and throws the message. Warnings
 * that data ran out set dataMissing, which fails an otherwise finished decode. CMYK and YCCK are
 * decoded as CMYK and converted to blue, green, red.
 */
#include "platform/JpegImage.h"

#include "platform/ImageFileBytes.h"
#include "platform/PictureMemory.h"
#include "platform/PictureShrink.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <jpeglib.h>
#include <jerror.h>

namespace platform {

namespace {

// Larger pictures are refused before their rows are allocated: a damaged
// header must not ask for gigabytes.
constexpr uint64_t kLargestPicturePixels = uint64_t(1) << 28;

// libjpeg reports errors through a callback that must not return; it jumps
// back to the call, which throws once no libjpeg frame is left between.
struct ErrorManager {
    // First member, so the jpeg_error_mgr pointer the callbacks receive can be cast back to the
    // whole ErrorManager.
    jpeg_error_mgr base;
    // Set by the running helper's setjmp, and valid only until that helper returns.
    jmp_buf back;
    // Filled by format_message in onError or by snprintf for the program's own refusals, and read
    // by the caller after a return of 1.
    char message[JMSG_LENGTH_MAX];
    // False through the callers' value-initialisation; only onMessage sets it.
    bool dataMissing;
};

void onError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    // Never returns: control resumes at the helper's setjmp, which then returns 1.
    std::longjmp(manager->back, 1);
}

// Warnings (a truncated file among them) are collected and decided on by
// the caller instead of printed.
void onMessage(j_common_ptr info, int level)
{
    // Non-negative levels are trace messages and are dropped; negative ones are warnings.
    if (level >= 0)
        return;
    ++info->err->num_warnings;
    // The file ends, or a marker cuts a scan short: libjpeg pads the rest of
    // the picture grey, and a picture with made-up rows is not the file's.
    if (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)
        reinterpret_cast<ErrorManager*>(info->err)->dataMissing = true;
}

void cmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        // Adobe writes CMYK inverted; the others store ink amounts.
        const unsigned c = inverted ? cmyk[0] : 255u - cmyk[0];
        const unsigned m = inverted ? cmyk[1] : 255u - cmyk[1];
        const unsigned y = inverted ? cmyk[2] : 255u - cmyk[2];
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        // c, m, y and k hold 255 minus the ink, so each channel is scaled by k and rounded. No ink
        // gives (255*255+127)/255 = 255; black ink 128 alone (k = 127) gives (255*127+127)/255 =
        // 127.
        bgr[0] = uint8_t((y * k + 127) / 255);
        bgr[1] = uint8_t((m * k + 127) / 255);
        bgr[2] = uint8_t((c * k + 127) / 255);
    }
}

// Inside a decode's setjmp: the output's scale, colour space (`rgbSpace`
// unless the picture is CMYK) and decoding method, and the refusal of a
// picture larger than the program handles.
void setUpOutput(jpeg_decompress_struct& info, ErrorManager& manager, int scaleDenom, JpegPerformance performance,
                 J_COLOR_SPACE rgbSpace)
{
    // YCCK is requested as CMYK as well, so libjpeg converts it and only CMYK reaches the row
    // converters.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : rgbSpace;
    info.scale_num = 1;
    // The output size is the header's size divided by scale_denom and rounded up: 4000x3000 at 8
    // gives 500x375.
    info.scale_denom = unsigned(scaleDenom);
    if (performance == JpegPerformance::Speed) {
        info.dct_method = JDCT_IFAST;
        // Chroma samples are replicated instead of interpolated.
        info.do_fancy_upsampling = FALSE;
    } else {
        info.dct_method = JDCT_ISLOW;
    }
    // Computes output_width and output_height for the scale, so the limit is checked before
    // jpeg_start_decompress allocates.
    jpeg_calc_output_dimensions(&info);
    // The 64-bit product cannot overflow; 16384x16384 equals 1 << 28 exactly and still passes.
    if (uint64_t(info.output_width) * info.output_height > kLargestPicturePixels) {
        std::snprintf(manager.message, sizeof manager.message, "picture too large");
        std::longjmp(manager.back, 1);
    }
}

// Returns 0, or 1 with the message in `manager` after a libjpeg error. No
// object with a destructor is created between setjmp and the jump.
int decode(jpeg_decompress_struct& info, ErrorManager& manager, const uint8_t* data, size_t size, int scaleDenom,
           JpegPerformance performance, JpegImage& out, std::vector<uint8_t>& cmykRow)
{
    // Reached a second time through onError's longjmp.
    if (setjmp(manager.back) != 0)
        return 1;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    setUpOutput(info, manager, scaleDenom, performance, JCS_EXT_BGR);
    const bool cmyk = info.out_color_space == JCS_CMYK;
    jpeg_start_decompress(&info);
    out.Width = int(info.output_width);
    out.Height = int(info.output_height);
    // Rows are packed with no padding: 500 pixels take 1500 bytes, so row 2 starts at byte 3000.
    const size_t rowBytes = size_t(out.Width) * 3;
    out.Bgr.resize(rowBytes * size_t(out.Height));
    if (cmyk)
        cmykRow.resize(size_t(out.Width) * 4);
    const bool inverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        uint8_t* row = out.Bgr.data() + rowBytes * info.output_scanline;
        // CMYK needs 4 bytes a pixel, so its rows land in cmykRow and are converted into the
        // 3-byte row; other pictures are written straight into Bgr.
        JSAMPROW target = cmyk ? cmykRow.data() : row;
        jpeg_read_scanlines(&info, &target, 1);
        if (cmyk)
            cmykToBgr(cmykRow.data(), row, out.Width, inverted);
    }
    jpeg_finish_decompress(&info);
    return 0;
}

// Adobe's inverted or plain ink amounts of each 4-byte pixel turned into
// blue, green, red and an opaque fourth byte, in place.
void cmykToBgrxInPlace(uint8_t* pixels, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, pixels += 4) {
        const unsigned c = inverted ? pixels[0] : 255u - pixels[0];
        const unsigned m = inverted ? pixels[1] : 255u - pixels[1];
        const unsigned y = inverted ? pixels[2] : 255u - pixels[2];
        const unsigned k = inverted ? pixels[3] : 255u - pixels[3];
        // Uses the same rounding as cmykToBgr. Each pixel keeps its 4 bytes, which is why CMYK
        // output can be converted where libjpeg wrote it.
        pixels[0] = uint8_t((y * k + 127) / 255);
        pixels[1] = uint8_t((m * k + 127) / 255);
        pixels[2] = uint8_t((c * k + 127) / 255);
        // Format_RGB32 expects 0xFF in the fourth byte.
        pixels[3] = 255;
    }
}

// As decode, into `out`'s rows, or through `band` into `shrinker` when the
// target asks for a smaller size; `choose` answers once the header is read.
int decodeToImage(jpeg_decompress_struct& info, ErrorManager& manager, const uint8_t* data, size_t size,
                  const std::function<JpegDecodeTarget(int, int)>& choose, JpegPerformance performance, QImage& out,
                  std::vector<uint8_t>& band, std::unique_ptr<PictureShrinker>& shrinker)
{
    if (setjmp(manager.back) != 0)
        return 1;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // choose sees the header's unscaled size, and its answer is checked here before libjpeg uses
    // it.
    const JpegDecodeTarget target = choose(int(info.image_width), int(info.image_height));
    const int scale = target.ScaleDenom;
    if (scale != 1 && scale != 2 && scale != 4 && scale != 8) {
        std::snprintf(manager.message, sizeof manager.message, "scale must be 1/1, 1/2, 1/4 or 1/8");
        std::longjmp(manager.back, 1);
    }
    setUpOutput(info, manager, scale, performance, JCS_EXT_BGRX);
    const bool cmyk = info.out_color_space == JCS_CMYK;
    const int decodedWidth = int(info.output_width);
    const int decodedHeight = int(info.output_height);
    // An empty Shrunk keeps the decoded size, so nothing is shrunk.
    const QSize shrunk = target.Shrunk.isEmpty() ? QSize(decodedWidth, decodedHeight) : target.Shrunk;
    const bool shrinking = shrunk != QSize(decodedWidth, decodedHeight);
    // Shrinking only goes down: a 500x375 decode refuses a 600x300 target because the width is
    // larger.
    if (shrunk.width() > decodedWidth || shrunk.height() > decodedHeight) {
        std::snprintf(manager.message, sizeof manager.message, "cannot shrink to a larger size");
        std::longjmp(manager.back, 1);
    }
    constexpr JDIMENSION kRowsACall = 16;
    // Allocations that fail throw out of the jump's reach: the caller's
    // guard answers them.
    out = newPicture(shrunk.width(), shrunk.height(), QImage::Format_RGB32);
    // A null picture takes the same error path as libjpeg's own errors.
    if (out.isNull()) {
        std::snprintf(manager.message, sizeof manager.message, "out of memory");
        std::longjmp(manager.back, 1);
    }
    // BGRX rows take 4 bytes a pixel, so 16 rows of 500 pixels need a 32000-byte band.
    const qsizetype bandStride = qsizetype(decodedWidth) * 4;
    if (shrinking) {
        band.resize(size_t(bandStride) * kRowsACall);
        shrinker = std::make_unique<PictureShrinker>(out, decodedWidth, decodedHeight);
    }
    jpeg_start_decompress(&info);
    // Without shrinking, rows go straight into the picture at its bytesPerLine; with shrinking,
    // every call reuses the band from its first row.
    uint8_t* const first = shrinking ? band.data() : out.bits();
    const qsizetype stride = shrinking ? bandStride : out.bytesPerLine();
    const bool inverted = info.saw_Adobe_marker;
    JSAMPROW rows[kRowsACall];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION top = info.output_scanline;
        // The last call takes what is left: 375 rows are read as 23 calls of 16 and one call of 7.
        const JDIMENSION count = std::min(kRowsACall, info.output_height - top);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = first + stride * qsizetype(shrinking ? i : top + i);
        // Only the rows actually returned are converted and passed on.
        const JDIMENSION read = jpeg_read_scanlines(&info, rows, count);
        for (JDIMENSION i = 0; i < read; ++i) {
            if (cmyk)
                cmykToBgrxInPlace(rows[i], decodedWidth, inverted);
            if (shrinking)
                shrinker->AddRow(rows[i]);
        }
        // Stops instead of asking again without end when a call yields no rows.
        if (read == 0)
            break;
    }
    jpeg_finish_decompress(&info);
    return 0;
}

// Returns 0 with the frame's size in `size`, or 1 after a libjpeg error.
int readFrameSize(jpeg_decompress_struct& info, ErrorManager& manager, const uint8_t* data, size_t length,
                  QSize& size)
{
    if (setjmp(manager.back) != 0)
        return 1;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    size = QSize(int(info.image_width), int(info.image_height));
    return 0;
}

int encode(jpeg_compress_struct& info, ErrorManager& manager, const uint8_t* topRow, ptrdiff_t rowStep, int width,
           int height, int bytesPerPixel, int quality, unsigned char** buffer, unsigned long* length)
{
    if (setjmp(manager.back) != 0)
        return 1;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, length);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = bytesPerPixel;
    // in_color_space must be set before jpeg_set_defaults, which derives the JPEG colour space
    // from it.
    info.in_color_space = bytesPerPixel == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Keeps the standard Huffman tables instead of running an extra pass to optimise them.
    info.optimize_coding = FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // rowStep may be negative: with minus the stride, row 1 lies one stride before topRow.
        JSAMPROW row = const_cast<uint8_t*>(topRow + rowStep * ptrdiff_t(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return 0;
}

} // namespace

void JpegImage::LoadFromMemory(const uint8_t* data, size_t size, int scaleDenom, JpegPerformance performance)
{
    // Cleared first, so every throw, including the argument checks, leaves an empty picture.
    Width = Height = 0;
    Bgr.clear();
    if (scaleDenom != 1 && scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8)
        throw PlatformError("JPEG scale must be 1/1, 1/2, 1/4 or 1/8");
    if (data == nullptr || size == 0)
        throw PlatformError("JPEG: no data");
    jpeg_decompress_struct info {};
    ErrorManager manager {};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    manager.base.emit_message = onMessage;
    std::vector<uint8_t> cmykRow;
    const int failed = decode(info, manager, data, size, scaleDenom, performance, *this, cmykRow);
    // A decode that reached its end after a missing-data warning still counts as failed.
    const bool truncated = failed == 0 && manager.dataMissing;
    // Runs on both paths, including after a jump, and releases what libjpeg allocated.
    jpeg_destroy_decompress(&info);
    if (failed != 0 || truncated) {
        Width = Height = 0;
        Bgr.clear();
        throw PlatformError(std::string("JPEG: ") + (failed != 0 ? manager.message : "premature end of data"));
    }
}

void JpegImage::LoadFromFile(const QString& path, int scaleDenom, JpegPerformance performance)
{
    const QByteArray bytes = readImageFileBytes(path);
    LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), scaleDenom, performance);
}

QSize JpegImage::FrameSize(const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    jpeg_decompress_struct info {};
    ErrorManager manager {};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    manager.base.emit_message = onMessage;
    QSize frame;
    const int failed = readFrameSize(info, manager, data, size, frame);
    jpeg_destroy_decompress(&info);
    // Any libjpeg error yields an invalid size instead of a throw.
    return failed != 0 ? QSize() : frame;
}

QImage JpegImage::DecodeToImage(const uint8_t* data, size_t size,
                                const std::function<JpegDecodeTarget(int, int)>& choose, JpegPerformance performance)
{
    if (data == nullptr || size == 0)
        throw PlatformError("JPEG: no data");
    jpeg_decompress_struct info {};
    ErrorManager manager {};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    manager.base.emit_message = onMessage;
    QImage picture;
    std::vector<uint8_t> band;
    std::unique_ptr<PictureShrinker> shrinker;
    const int failed = decodeToImage(info, manager, data, size, choose, performance, picture, band, shrinker);
    const bool truncated = failed == 0 && manager.dataMissing;
    jpeg_destroy_decompress(&info);
    if (failed != 0 || truncated)
        throw PlatformError(std::string("JPEG: ") + (failed != 0 ? manager.message : "premature end of data"));
    return picture;
}

QByteArray JpegImage::Encode(const uint8_t* topRow, ptrdiff_t rowStep, int width, int height, int bytesPerPixel,
                             int quality)
{
    // JPEG_MAX_DIMENSION is libjpeg's limit, checked before any libjpeg call.
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        throw PlatformError("JPEG: size out of range");
    if (bytesPerPixel != 3 && bytesPerPixel != 4)
        throw PlatformError("JPEG: pixels must be 24- or 32-bit");
    jpeg_compress_struct info {};
    ErrorManager manager {};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    manager.base.emit_message = onMessage;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    const int failed = encode(info, manager, topRow, rowStep, width, height, bytesPerPixel,
                              quality < 1 ? 1 : (quality > 100 ? 100 : quality), &buffer, &length);
    jpeg_destroy_compress(&info);
    QByteArray result;
    if (failed == 0)
        result = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(length));
    // jpeg_mem_dest allocates with malloc. The buffer is freed whether or not encoding finished,
    // and only after its bytes were copied into result.
    std::free(buffer);
    if (failed != 0)
        throw PlatformError(std::string("JPEG: ") + manager.message);
    return result;
}

} // namespace platform
