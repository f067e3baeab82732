/*
 * Checks how ClassifyPicture, JoinPictureStrips and ExifData::AddJpegThumbnail turn one picture
 * directory into picture data, using TIFF blocks built in memory with TiffBlock. Each case fills
 * an sPictureIFD. It writes any strips or JPEG streams into the block and turns the builder's
 * entries into reader-form entries with entryOf. It then classifies against the block's bytes and
 * compares the status, data length, bits per pixel, size and which data pointers were set. Every
 * case runs in both byte orders, so offsets and inline values are checked in II and in MM.
 */
#include "TiffBlockBuilder.h"

#include "metadata/MetadataImageExifData.h"
#include "metadata/MetadataImagePictures.h"

#include "support/LogCapture.h"
#include "support/MutationDriver.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

using metadatatest::TiffBlock;

// A JPEG header with one frame segment, up to its scan.
QByteArray jpegStream(uint8_t frameCode, int width, int height)
{
    // Start-of-image marker. The stream is 35 bytes in all: 2 here, 19 for the frame segment, 10
    // for the scan header and 4 for the scan data and end marker. That is the DataLength the JPEG
    // cases expect.
    QByteArray j("\xFF\xD8", 2);
    // Frame marker with the given code, then a big-endian segment length of 17 (2 length bytes,
    // precision, 4 size bytes, component count and 3 components of 3 bytes each), then 8-bit
    // precision.
    j.append(char(0xFF)).append(char(frameCode)).append('\0').append(char(17)).append(char(8));
    // Height comes before width, each big-endian, and only the low 16 bits of each argument are
    // kept. Three components of 8 bits give the 24 bits per pixel the JPEG cases expect.
    j.append(char(height >> 8)).append(char(height)).append(char(width >> 8)).append(char(width)).append(char(3));
    for (int i = 1; i <= 3; ++i)
        j.append(char(i)).append(char(0x11)).append('\0');
    // Start-of-scan segment of length 8 for one component, with spectral range 0 to 63 and no
    // successive approximation.
    j.append("\xFF\xDA\0\x08\x01\x01\0\0\x3F\0", 10);
    // Two arbitrary bytes of scan data, then the end-of-image marker.
    j.append("\x12\x34\xFF\xD9", 4);
    return j;
}

sIfdEntry entryOf(const TiffBlock& b, const TiffBlock::Entry& e)
{
    // As the directory reader keeps it: a value that fits in the field in
    // host order element by element, else the offset.
    sIfdEntry out{e.tag, e.type, e.count, 0};
    // Bytes per element: 2 for types 3 and 8, 4 for types 4, 9 and 11, and 1 for every other type.
    const int size = e.type == 3 || e.type == 8 ? 2 : (e.type == 4 || e.type == 9 || e.type == 11) ? 4 : 1;
    const auto byteAt = [&](int i) { return uint32_t(uint8_t(e.field[i])); };
    // The product is taken in 64 bits, so a huge count cannot wrap into the inline branch.
    if (uint64_t(e.count) * size <= 4) {
        // Each element is built from its bytes in the block's order and then placed in its own
        // slot of Value. For example, two SHORTs 0x0102 and 0x0304 stored MM as 01 02 03 04 give
        // 0x03040102.
        for (uint32_t i = 0; i < e.count; ++i) {
            uint32_t v = 0;
            for (int k = 0; k < size; ++k)
                v |= byteAt(int(i) * size + k) << (8 * (b.little() ? k : size - 1 - k));
            out.Value |= v << (8 * size * i);
        }
    } else {
        // For values stored out of line, the field holds the offset, read as one 32-bit number in
        // the block's order.
        for (int k = 0; k < 4; ++k)
            out.Value |= byteAt(k) << (8 * (b.little() ? k : 3 - k));
    }
    return out;
}

// The outcome one case expects: Status, DataLength and BitsPerPixel as the classifier leaves them,
// the final size, and whether RawData, JpegData and OwnedStream are non-null.
struct Classified {
    uint32_t status;
    uint32_t length;
    uint32_t bitsPerPixel;
    uint32_t width, height;
    bool raw, jpeg, owned;
};

TEST(ClassifyPictureTest, StatusAndDataByTheDirectorysTags)
{
    struct Case {
        const char* name;
        std::function<void(TiffBlock&, sPictureIFD&)> build;
        Classified expected;
    };
    // Writes one blob per strip, filled with 0x10, 0x20 and so on so that strips differ, and
    // points the strip offset (273) and byte count (279) entries at them. The SHORT form (type 3)
    // writes only the first two strips and cuts each offset to 16 bits, so it needs at least two
    // sizes.
    auto strips = [](TiffBlock& b, sPictureIFD& p, std::vector<uint32_t> sizes, uint16_t type = 4) {
        std::vector<uint32_t> offsets;
        for (size_t i = 0; i < sizes.size(); ++i)
            offsets.push_back(b.blob(QByteArray(int(sizes[i]), char(0x10 * (i + 1)))));
        if (type == 3) {
            p.StripOffsetsEntry = entryOf(b, b.shorts(273, {uint16_t(offsets[0]), uint16_t(offsets[1])}));
            p.StripByteCountsEntry = entryOf(b, b.shorts(279, {uint16_t(sizes[0]), uint16_t(sizes[1])}));
            return;
        }
        p.StripOffsetsEntry = entryOf(b, b.longs(273, offsets, type));
        p.StripByteCountsEntry = entryOf(b, b.longs(279, sizes, type));
    };
    // Uncompressed RGB with 3 samples of 8 bits. At 160×120 a full picture is 160*120*3 = 57600
    // bytes. The cases expect four 14400-byte strips to give 24 bits per pixel, and a 9600-byte
    // last strip (52800 bytes in all) to give 52800*8 / (160*120) = 22.
    auto rgb = [](sPictureIFD& p, uint32_t w, uint32_t h) {
        p.Compression = 1;
        p.PhotometricInterpretation = 2;
        p.BitsPerSample = 8;
        p.SamplesPerPixel = 3;
        p.Width = w;
        p.Height = h;
    };
    // The expected statuses are: 0 with nothing to go on, 3 with only a size or an orientation, 1
    // when data is found and accepted, and 2 when the tags describe data that is not taken
    // (planar, 16-bit, two samples, LZW, separate JPEG tables, data past the block). A 70000×70000
    // picture is still expected to get status 1, with BitsPerPixel left at 0.
    const Case cases[] = {
        {"size only", [](TiffBlock&, sPictureIFD& p) { p.Width = 4000; p.Height = 3000; }, {3, 0, 0, 4000, 3000, false, false, false}},
        {"orientation only", [](TiffBlock&, sPictureIFD& p) { p.Orientation = 6; }, {3, 0, 0, 0, 0, false, false, false}},
        {"nothing", [](TiffBlock&, sPictureIFD&) {}, {0, 0, 0, 0, 0, false, false, false}},
        {"planar wins", [&](TiffBlock& b, sPictureIFD& p) { rgb(p, 160, 120); strips(b, p, {100, 100}); p.PlanarConfiguration = 2; },
         {2, 0, 0, 160, 120, false, false, false}},
        {"thumbnail tags without compression", [](TiffBlock& b, sPictureIFD& p) {
             const QByteArray j = jpegStream(0xC0, 160, 120);
             // Without a compression tag, the JPEG offset and length still yield a thumbnail. Its
             // size comes from the frame, so 160×120 replaces the 9×9 set in the tags.
             p.JpegOffset = b.blob(j); p.JpegLength = uint32_t(j.size()); p.Width = 9; p.Height = 9; },
         {1, 35, 24, 160, 120, false, true, false}},
        {"progressive thumbnail", [](TiffBlock& b, sPictureIFD& p) {
             const QByteArray j = jpegStream(0xC2, 64, 48);
             // A progressive frame (0xC2) is expected to be read like a baseline one.
             p.Compression = 6; p.JpegOffset = b.blob(j); p.JpegLength = uint32_t(j.size()); },
         {1, 35, 24, 64, 48, false, true, false}},
        {"SOF1 thumbnail", [](TiffBlock& b, sPictureIFD& p) {
             const QByteArray j = jpegStream(0xC1, 64, 48);
             // An extended sequential frame (0xC1) keeps the stream and its length but gives
             // status 2 with no size or bits.
             p.Compression = 6; p.JpegOffset = b.blob(j); p.JpegLength = uint32_t(j.size()); },
         {2, 35, 0, 0, 0, false, true, false}},
        {"thumbnail past the data", [](TiffBlock& b, sPictureIFD& p) {
             // A length of 4000 runs past the end of the block, so nothing is kept.
             p.Compression = 6; p.JpegOffset = b.blob(jpegStream(0xC0, 64, 48)); p.JpegLength = 4000; },
         {2, 0, 0, 0, 0, false, false, false}},
        {"four equal strips", [&](TiffBlock& b, sPictureIFD& p) { rgb(p, 160, 120); strips(b, p, {14400, 14400, 14400, 14400}); },
         {1, 57600, 24, 160, 120, true, false, true}},
        {"short last strip", [&](TiffBlock& b, sPictureIFD& p) { rgb(p, 160, 120); strips(b, p, {14400, 14400, 14400, 9600}); },
         {1, 52800, 22, 160, 120, true, false, true}},
        {"SHORT strip arrays", [&](TiffBlock& b, sPictureIFD& p) { rgb(p, 4, 4); strips(b, p, {24, 24}, 3); },
         {1, 48, 24, 4, 4, true, false, true}},
        {"single strip in place", [&](TiffBlock& b, sPictureIFD& p) { rgb(p, 4, 4); strips(b, p, {48}); },
         {1, 48, 24, 4, 4, true, false, false}},
        {"single strip past the data", [&](TiffBlock& b, sPictureIFD& p) {
             // A byte count of 2^31 cannot fit in the block, so the single strip is refused with
             // status 2.
             rgb(p, 4, 4); strips(b, p, {48}); p.StripByteCountsEntry.Value = 1u << 31; },
         {2, 0, 0, 4, 4, false, false, false}},
        {"a strip past the data is left out", [&](TiffBlock& b, sPictureIFD& p) {
             // The middle offset lies beyond the block. That strip is dropped and the other two
             // are joined into 48 bytes.
             rgb(p, 4, 4); p.StripOffsetsEntry = entryOf(b, b.longs(273, {b.blob(QByteArray(24, 'a')), 0xFFFFFF00, b.blob(QByteArray(24, 'b'))}));
             p.StripByteCountsEntry = entryOf(b, b.longs(279, {24, 24, 24})); },
         {1, 48, 24, 4, 4, true, false, true}},
        {"byte counts shorter than offsets", [&](TiffBlock& b, sPictureIFD& p) {
             rgb(p, 4, 4); p.StripOffsetsEntry = entryOf(b, b.longs(273, {b.blob(QByteArray(24, 'a')), b.blob(QByteArray(24, 'b')), 8}));
             // Only offsets that have a byte count are used, so the third offset is ignored.
             p.StripByteCountsEntry = entryOf(b, b.longs(279, {24, 24})); },
         {1, 48, 24, 4, 4, true, false, true}},
        {"offset array past the data", [&](TiffBlock&, sPictureIFD& p) {
             // Both arrays are out of line at offset 8 and hold 0x40000000 LONGs, far more than
             // the block holds. No data is found, and the picture keeps its 4×4 size.
             rgb(p, 4, 4); p.StripOffsetsEntry = {273, 4, 0x40000000, 8}; p.StripByteCountsEntry = {279, 4, 0x40000000, 8}; },
         {2, 0, 0, 4, 4, false, false, true}},
        {"huge picture: bits in 64 bits", [&](TiffBlock& b, sPictureIFD& p) { rgb(p, 70000, 70000); strips(b, p, {48}); },
         {1, 48, 0, 70000, 70000, true, false, false}},
        {"no size", [&](TiffBlock& b, sPictureIFD& p) { rgb(p, 0, 4); strips(b, p, {48}); },
         {2, 48, 0, 0, 4, true, false, false}},
        {"16 bits per sample", [&](TiffBlock& b, sPictureIFD& p) { rgb(p, 4, 4); p.BitsPerSample = 16; strips(b, p, {96}); },
         {2, 0, 0, 4, 4, false, false, false}},
        {"two samples", [&](TiffBlock& b, sPictureIFD& p) { rgb(p, 4, 4); p.SamplesPerPixel = 2; strips(b, p, {32}); },
         {2, 0, 0, 4, 4, false, false, false}},
        {"RGB without data", [&](TiffBlock&, sPictureIFD& p) { rgb(p, 4, 4); }, {0, 0, 0, 4, 4, false, false, false}},
        {"JPEG in strips", [&](TiffBlock& b, sPictureIFD& p) {
             const QByteArray j = jpegStream(0xC0, 32, 16);
             p.Compression = 7; p.PhotometricInterpretation = 6;
             // A JPEG split over two strips under compression 7 with YCbCr (6) is joined into an
             // owned stream of the full 35 bytes. Its size comes from the frame.
             p.StripOffsetsEntry = entryOf(b, b.longs(273, {b.blob(j.left(20)), b.blob(j.mid(20))}));
             p.StripByteCountsEntry = entryOf(b, b.longs(279, {20, uint32_t(j.size() - 20)})); },
         {1, 35, 24, 32, 16, false, true, true}},
        {"JPEG in one strip is copied", [&](TiffBlock& b, sPictureIFD& p) {
             const QByteArray j = jpegStream(0xC0, 32, 16);
             p.Compression = 7; p.PhotometricInterpretation = 6;
             // Unlike a single raw strip, a single JPEG strip is still copied into an owned
             // stream.
             p.StripOffsetsEntry = entryOf(b, b.longs(273, {b.blob(j)}));
             p.StripByteCountsEntry = entryOf(b, b.longs(279, {uint32_t(j.size())})); },
         {1, 35, 24, 32, 16, false, true, true}},
        {"JPEG with separate tables", [&](TiffBlock& b, sPictureIFD& p) {
             p.Compression = 7; p.PhotometricInterpretation = 6; strips(b, p, {37});
             // A JPEGTables entry (347) makes the strips unusable, giving status 2.
             p.JpegTablesEntry = {347, 7, 100, 8}; },
         {2, 0, 0, 0, 0, false, false, false}},
        {"JPEG that is not YCbCr", [&](TiffBlock& b, sPictureIFD& p) { p.Compression = 7; p.PhotometricInterpretation = 2; strips(b, p, {37}); },
         {2, 0, 0, 0, 0, false, false, false}},
        {"LZW", [&](TiffBlock& b, sPictureIFD& p) { rgb(p, 4, 4); p.Compression = 5; strips(b, p, {48}); },
         {2, 0, 0, 4, 4, false, false, false}},
    };
    zt::test::LogCapture log;
    // Each case runs little-endian (II) and then big-endian (MM).
    for (bool little : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (little ? " II" : " MM"));
            // Each run gets a fresh block, so blobs written by one case never show up in the next.
            TiffBlock b(little);
            sPictureIFD p;
            c.build(b, p);
            ClassifyPicture(p, reinterpret_cast<const uint8_t*>(b.bytes().constData()), b.size(), little);
            const Classified& e = c.expected;
            EXPECT_EQ(p.Status, e.status);
            EXPECT_EQ(p.DataLength, e.length);
            EXPECT_EQ(p.BitsPerPixel, e.bitsPerPixel);
            EXPECT_EQ(p.Width, e.width);
            EXPECT_EQ(p.Height, e.height);
            EXPECT_EQ(p.RawData != nullptr, e.raw);
            EXPECT_EQ(p.JpegData != nullptr, e.jpeg);
            EXPECT_EQ(p.OwnedStream != nullptr, e.owned);
            const uint8_t* start = reinterpret_cast<const uint8_t*>(b.bytes().constData());
            // Data left in place must lie wholly inside the block. The end is summed in 64 bits so
            // it cannot wrap.
            if (const uint8_t* d = p.RawData ? p.RawData : p.JpegData; d && !p.OwnedStream) {
                EXPECT_GE(d, start) << "in place";
                EXPECT_LE(uint64_t(d - start) + p.DataLength, uint64_t(b.size()));
            }
        }
}

TEST(ClassifyPictureTest, JoinedStripsKeepTheirOrderAndTheReservationIsCapped)
{
    TiffBlock b(false);
    const uint32_t a = b.blob(QByteArray(6, 'a')), c = b.blob(QByteArray(6, 'c'));
    sPictureIFD p;
    p.StripOffsetsEntry = entryOf(b, b.longs(273, {c, a, c}));
    // A first byte count far beyond the data must not reserve that much.
    p.StripByteCountsEntry = entryOf(b, b.longs(279, {0x7FFFFFFF, 6, 2}));
    const uint8_t* start = reinterpret_cast<const uint8_t*>(b.bytes().constData());
    // The first strip's count runs past the block, so that strip is left out. The joined data is
    // the 6 bytes at a, then the first 2 bytes at c, in the order of the entries.
    const uint8_t* joined = JoinPictureStrips(p, start, b.size(), false);
    ASSERT_NE(p.OwnedStream, nullptr);
    // Reserving by the raw counts would ask for about 2 GiB. The capacity must stay within the
    // block size plus a small margin.
    EXPECT_LE(p.OwnedStream->GetCapacity(), uint64_t(b.size()) + 64);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(joined), int(p.DataLength)), QByteArray("aaaaaacc"));
}

TEST(AddJpegThumbnailTest, APreviewWithAFrameIsRecordedButNeverChosen)
{
    const QByteArray jpeg = jpegStream(0xC0, 64, 48);
    const auto* bytes = reinterpret_cast<const uint8_t*>(jpeg.constData());
    ExifData data;
    // Ten bytes end inside the frame segment, so nothing is added.
    EXPECT_EQ(data.AddJpegThumbnail(bytes, 10), nullptr) << "a header cut before its scan";
    EXPECT_TRUE(data.Pictures.empty());

    const sPictureIFD* preview = data.AddJpegThumbnail(bytes, uint64_t(jpeg.size()));
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(data.Pictures.size(), 1u);
    EXPECT_EQ(data.Pictures.front().get(), preview);
    // The preview points at the caller's bytes rather than at a copy.
    EXPECT_EQ(preview->JpegData, bytes);
    EXPECT_EQ(preview->DataLength, uint32_t(jpeg.size()));
    EXPECT_EQ(preview->Width, 64u);
    EXPECT_EQ(preview->Height, 48u);
    EXPECT_EQ(preview->Status, 0u);
    EXPECT_EQ(preview->Orientation, 0);
    // The preview has status 0, and neither chooser returns it for these limits.
    data.PicturesResolved = 1;
    EXPECT_EQ(data.ChoosePicture(0, 0, 0, INT32_MAX), nullptr);
    EXPECT_EQ(data.ChoosePictureInBox(0, 0, true, 1000, 1000), nullptr);
}

} // namespace
