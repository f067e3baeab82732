/*
 * Tests TPsd, which reads a Photoshop document's header, walks its image resources, hands any EXIF
 * block to a callback and keeps a JPEG thumbnail it can decode on request. Small helpers assemble
 * big-endian documents byte by byte: header, resource and thumbnailData build the pieces, document
 * joins them, and analyse runs AnalyseBuffer and copies out what was found. The tests cover
 * refused headers, padding between resources, which thumbnails are kept, lengths that would wrap
 * or overrun, every truncation, a tool-written fixture, a thumbnail whose JPEG frame claims a huge
 * size, and randomly damaged copies.
 */
#include "DecodeTestSupport.h"

#include "decode/Psd.h"
#include "platform/JpegImage.h"
#include "support/HeapPeak.h"
#include "support/MutationDriver.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

void put32(QByteArray& b, uint32_t v)
{
    // Most significant byte first: 0x00000090 becomes 00 00 00 90.
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xFF));
}

void put16(QByteArray& b, uint16_t v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

QByteArray header(uint16_t version, uint32_t width, uint32_t height, uint16_t depth, uint32_t colourModeLength)
{
    // The fixed part takes 26 bytes: signature, version, six zero bytes, channels, height, width,
    // depth and colour mode; the colour-mode length therefore sits at byte 26, with its data after
    // it.
    QByteArray b("8BPS");
    put16(b, version);
    b.append(6, '\0');
    put16(b, 3); // channels
    put32(b, height);
    put32(b, width);
    put16(b, depth);
    put16(b, 3); // RGB
    put32(b, colourModeLength);
    // The colour-mode data is filler, only there to be skipped.
    b.append(int(colourModeLength), '\x55');
    return b;
}

QByteArray resource(uint16_t id, const std::string& name, const QByteArray& data)
{
    QByteArray b("8BIM");
    put16(b, id);
    b.append(char(name.size()));
    b.append(name.data(), qsizetype(name.size()));
    // The name is a length byte plus its characters, padded to an even total: "abc" takes 4 bytes
    // as it is, "abcd" takes 5 plus one pad byte.
    if ((name.size() + 1) % 2 != 0)
        b.append('\0');
    put32(b, uint32_t(data.size()));
    b.append(data);
    // Odd data gets one pad byte that the stated length does not count.
    if (data.size() % 2 != 0)
        b.append('\0');
    return b;
}

QByteArray thumbnailData(const QByteArray& jpeg, uint32_t format = 1, uint16_t bitsPerPixel = 24)
{
    QByteArray b;
    put32(b, format);
    put32(b, 8);
    put32(b, 6);
    put32(b, 24);
    put32(b, 144);
    put32(b, uint32_t(jpeg.size()));
    put16(b, bitsPerPixel);
    put16(b, 1);
    b.append(jpeg);
    return b;
}

QByteArray document(const QByteArray& resources, uint32_t colourModeLength = 0)
{
    // Every document states 640 x 480 at depth 16 and ends after its resource section.
    QByteArray b = header(1, 640, 480, 16, colourModeLength);
    put32(b, uint32_t(resources.size()));
    b.append(resources);
    return b;
}

const QByteArray kJpeg = QByteArray::fromHex("ffd8 0102 0304 ffd9");

struct Found {
    // -1 marks an analysis that never ran; the other fields stay empty or 0 when nothing is found.
    int32_t answer = -1;
    QByteArray exif;
    QByteArray thumbnail;
    int32_t width = 0, height = 0;
    uint16_t depth = 0;
};

Found analyse(const QByteArray& bytes)
{
    Found f;
    // The callback gets only a pointer and a length, so it copies the EXIF block at once.
    TPsd psd([&f](const uint8_t* data, uint64_t length, const QString&) {
        f.exif = QByteArray(reinterpret_cast<const char*>(data), qsizetype(length));
    });
    f.answer = psd.AnalyseBuffer(decodetest::bytesOf(bytes), uint64_t(bytes.size()), QStringLiteral("t.psd"));
    // Thumbnail() is null when no thumbnail was kept, which leaves f.thumbnail empty.
    if (psd.Thumbnail() != nullptr)
        f.thumbnail = QByteArray(reinterpret_cast<const char*>(psd.Thumbnail()), psd.ThumbnailLength());
    f.width = psd.Width();
    f.height = psd.Height();
    f.depth = psd.Depth();
    return f;
}

} // namespace

TEST(Psd, RefusesWhatIsNoVersionOnePsd)
{
    // Null data answers 1, while a header that is there but wrong answers 2: version 2, a wrong
    // signature, or too few bytes.
    EXPECT_EQ(TPsd().AnalyseBuffer(nullptr, 0, {}), 1);
    QByteArray large = header(2, 10, 10, 8, 0);
    put32(large, 0);
    EXPECT_EQ(analyse(large).answer, 2);
    EXPECT_EQ(analyse(QByteArray("8BPX\0\1", 6)).answer, 2);
    EXPECT_EQ(analyse(QByteArray("8BP")).answer, 2);
}

TEST(Psd, SizeAndDepthWithoutResources)
{
    // A colour-mode length of 6 checks that this section is skipped before the resource length is
    // read.
    const Found f = analyse(document({}, 6));
    EXPECT_EQ(f.answer, 0);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    EXPECT_EQ(f.depth, 16);
    EXPECT_TRUE(f.thumbnail.isEmpty());
    EXPECT_TRUE(f.exif.isEmpty());
}

// Names and odd sizes shift every later resource: the EXIF block after them
// is found only when each padding rule is kept.
TEST(Psd, WalksNamesAndPaddingToLaterResources)
{
    const QByteArray exif("II*\0\x08\0\0\0\0\0", 10);
    // The empty name and "abcd" need a pad byte, "abc" and "a" do not; data sizes of 5 (padded),
    // 2, 36 and 10 test the same rule for data.
    const std::string names[] = {"", "abc", "abcd", "a"};
    for (const std::string& name : names) {
        // Resources 0x03ED and 0x0400 are there only to be stepped over before the thumbnail and
        // the EXIF block.
        const QByteArray resources = resource(0x03ED, name, QByteArray(5, '\1')) +
                                     resource(0x0400, name, QByteArray(2, '\2')) +
                                     resource(0x040C, name, thumbnailData(kJpeg)) + resource(0x0422, name, exif);
        const Found f = analyse(document(resources, 3));
        EXPECT_EQ(f.answer, 0) << name;
        EXPECT_EQ(f.exif, exif) << name;
        EXPECT_EQ(f.thumbnail, kJpeg) << name;
    }
}

TEST(Psd, KeepsOnlyWholeTwentyFourBitJpegThumbnails)
{
    struct Case {
        const char* what;
        QByteArray resources;
        bool kept;
    };
    // A thumbnail is kept only with format 1, 24 bits per pixel and data that starts with ffd8 and
    // ends with ffd9; the last two cases show that the last thumbnail resource decides.
    const Case cases[] = {
        {"jpeg", resource(0x040C, "", thumbnailData(kJpeg)), true},
        {"raw pixels", resource(0x040C, "", thumbnailData(kJpeg, 0)), false},
        {"32 bits", resource(0x040C, "", thumbnailData(kJpeg, 1, 32)), false},
        {"no start marker", resource(0x040C, "", thumbnailData(QByteArray::fromHex("fed8 0102 ffd9"))), false},
        {"no end marker", resource(0x040C, "", thumbnailData(QByteArray::fromHex("ffd8 0102 ffd8"))), false},
        {"later bad one clears", resource(0x040C, "", thumbnailData(kJpeg)) +
                                     resource(0x040C, "", thumbnailData(QByteArray::fromHex("ffd8 00"))),
         false},
        {"later good one replaces", resource(0x040C, "", thumbnailData(QByteArray::fromHex("ffd8 ffd9"))) +
                                        resource(0x040C, "", thumbnailData(kJpeg)),
         true},
    };
    for (const Case& c : cases) {
        const Found f = analyse(document(c.resources));
        EXPECT_EQ(f.answer, 0) << c.what;
        EXPECT_EQ(f.thumbnail, c.kept ? kJpeg : QByteArray()) << c.what;
    }
}

// Lengths near 4 GiB would wrap in 32-bit arithmetic and point back into
// the file; every cut keeps the values read before it.
TEST(Psd, DamagedLengthsAndCutsStayInsideTheData)
{
    QByteArray wrapping = header(1, 7, 5, 8, 0);
    // Wrapped, the section length would be read back at 26 and the walk
    // would start at 30, where this thumbnail lies.
    wrapping.replace(26, 4, QByteArray::fromHex("fffffffc"));
    wrapping.append(resource(0x040C, "", thumbnailData(kJpeg)));
    Found f = analyse(wrapping);
    // The header's values stay, answer 0 and width 7, while no resource is read.
    EXPECT_EQ(f.answer, 0);
    EXPECT_EQ(f.width, 7);
    EXPECT_TRUE(f.thumbnail.isEmpty());

    QByteArray hugeResource = document(resource(0x0422, "", QByteArray(8, '\0')));
    // The last 12 bytes are the EXIF resource's length and its 8 data bytes; the length becomes
    // 0xfffffff8, far beyond the file.
    hugeResource.replace(hugeResource.size() - 12, 4, QByteArray::fromHex("fffffff8"));
    EXPECT_EQ(analyse(hugeResource).answer, 0);
    EXPECT_TRUE(analyse(hugeResource).exif.isEmpty());

    QByteArray hugeJpeg = document(resource(0x040C, "", thumbnailData(kJpeg)));
    // The thumbnail's JPEG length field lies 16 bytes before the end, ahead of bits per pixel, the
    // final 1 and the 8 JPEG bytes; 0xffffffff overruns the file.
    hugeJpeg.replace(hugeJpeg.size() - int(kJpeg.size()) - 8, 4, QByteArray::fromHex("ffffffff"));
    EXPECT_TRUE(analyse(hugeJpeg).thumbnail.isEmpty());

    const QByteArray whole = document(resource(0x0422, "ab", QByteArray(6, '\3')) +
                                      resource(0x040C, "", thumbnailData(kJpeg)));
    for (qsizetype cut = 1; cut < whole.size(); ++cut) {
        // A heap copy of exactly the cut bytes, so a read past them is caught.
        const QByteArray part(whole.constData(), cut);
        const Found partial = analyse(part);
        // Six bytes, signature and version, already give answer 0; the sections that a cut removes
        // are read as absent.
        EXPECT_EQ(partial.answer, cut < 6 ? 2 : 0) << cut;
        // The thumbnail is the last resource, so every cut shortens it and none may keep it.
        EXPECT_TRUE(partial.thumbnail.isEmpty() || cut == whole.size()) << cut;
    }
}

TEST(Psd, ReadsWhatTheToolsWrote)
{
    const QString path = zt::test::testDataPath(QStringLiteral("decode/exif-thumb.psd"));
    QByteArray exif;
    TPsd psd([&exif](const uint8_t* data, uint64_t length, const QString&) {
        exif = QByteArray(reinterpret_cast<const char*>(data), qsizetype(length));
    });
    ASSERT_EQ(psd.Open(path), 0);
    // Analyse works on what Open read, so Open comes first; both answer 0 on success.
    ASSERT_EQ(psd.Analyse(), 0);
    EXPECT_EQ(psd.Width(), 12);
    EXPECT_EQ(psd.Height(), 8);
    EXPECT_EQ(psd.Depth(), 8);
    // The EXIF block begins with a TIFF byte-order mark, in either byte order.
    EXPECT_TRUE(exif.startsWith("MM\0*") || exif.startsWith("II*\0"));

    bool found = false;
    // exiftool -b prints the thumbnail's raw bytes, which must equal what TPsd kept.
    const QByteArray expected =
        decodetest::runTool(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-PhotoshopThumbnail"), path}, &found);
    if (found) {
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(psd.Thumbnail()), psd.ThumbnailLength()), expected);
    }
    platform::JpegImage jpeg;
    // LoadThumbnail decodes the kept JPEG, which in this fixture is 8 x 6.
    EXPECT_EQ(psd.LoadThumbnail(jpeg), 0);
    EXPECT_EQ(jpeg.Width, 8);
    EXPECT_EQ(jpeg.Height, 6);

    QTemporaryDir dir;
    // A missing file makes Open answer 1.
    EXPECT_EQ(TPsd().Open(dir.path() + QStringLiteral("/missing.psd")), 1);
}

TEST(Psd, UndecodableThumbnailAnswers2)
{
    const QByteArray bytes = document(resource(0x040C, "", thumbnailData(kJpeg)));
    TPsd psd;
    // kJpeg passes the marker checks and is kept, yet the bytes between its markers are no JPEG.
    ASSERT_EQ(psd.AnalyseBuffer(decodetest::bytesOf(bytes), uint64_t(bytes.size()), {}), 0);
    platform::JpegImage jpeg;
    // 2 for a kept thumbnail that fails to decode, 1 when there is none.
    EXPECT_EQ(psd.LoadThumbnail(jpeg), 2);
    EXPECT_EQ(TPsd().LoadThumbnail(jpeg), 1);
}

// A file of a few hundred bytes: the resource states a thumbnail of 8 x 6
// pixels, the JPEG's frame 18765 x 12354, 0.7 GB of rows.
TEST(Psd, AThumbnailFrameLargerThanStatedIsRefusedBeforeItsMemoryIsTaken)
{
    if (!zt::test::heapPeakMeasurable())
        GTEST_SKIP() << "the heap's peak is counted only in a sanitized build";
    const std::vector<uint8_t> grey(8 * 6 * 3, 0x80);
    QByteArray jpeg = platform::JpegImage::Encode(grey.data(), 8 * 3, 8, 6, 3, 50);
    // After the marker come two length bytes and one precision byte, so frame + 5 starts the
    // frame's height and width, which are replaced.
    const qsizetype frame = jpeg.indexOf("\xff\xc0");
    ASSERT_GT(frame, 0);
    jpeg.replace(frame + 5, 4, QByteArray::fromHex("3042 494d"));
    const QByteArray bytes = document(resource(0x040C, "", thumbnailData(jpeg)));
    TPsd psd;
    ASSERT_EQ(psd.AnalyseBuffer(decodetest::bytesOf(bytes), uint64_t(bytes.size()), {}), 0);
    ASSERT_NE(psd.Thumbnail(), nullptr);
    platform::JpegImage picture;
    int32_t answer = -1;
    const int64_t peak = zt::test::heapPeakDuring([&] { answer = psd.LoadThumbnail(picture); });
    // The thumbnail is refused with 2, and the heap peak stays under 16 MiB, far below what the
    // frame's rows would take.
    EXPECT_EQ(answer, 2);
    EXPECT_LT(peak, 16 << 20);
}

TEST(PsdMutants, DamagedDocumentsNeverReadOutside)
{
    const QByteArray original = decodetest::fixture(QStringLiteral("exif-thumb.psd"));
    ASSERT_FALSE(original.isEmpty());
    zt::test::RunMutants(QStringLiteral("exif-thumb.psd"), original, 2000, 7000000, [](const uint8_t* data, size_t size) {
        TPsd psd([](const uint8_t* block, uint64_t length, const QString&) {
            // Summing every byte of each EXIF block reads it in full, so a length reaching past
            // the data makes the callback read past it.
            uint32_t sum = 0;
            for (uint64_t i = 0; i < length; ++i)
                sum += block[i];
            (void)sum;
        });
        psd.AnalyseBuffer(data, size, {});
        platform::JpegImage jpeg;
        // LoadThumbnail runs whatever the analysis answered, so a thumbnail left by a damaged walk
        // is decoded too.
        psd.LoadThumbnail(jpeg);
    });
}
