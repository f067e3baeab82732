/*
 * Checks the JPEG marker walker sJpegMarkers, and the picture-header depth reads, against
 * hand-built streams, fixture files, pictures made by convert, and mutated copies. JpegStream
 * assembles a stream segment by segment and returns each segment's offset. A test can then compare
 * the pointers AnalyseData records, each aimed at a marker's 0xFF byte, with at(bytes, offset).
 * Intact streams must return 0 and fill the frame fields; damaged ones return 1 with a single
 * CheckOutOfData warning naming the file. Mutant runs only require a result of 0 or 1 and pointers
 * that stay inside the buffer.
 */
#include "MetadataTestSupport.h"

#include "metadata/MediaInfoPictureHeader.h"
#include "metadata/MetadataImageJpegMarkers.h"
#include "support/LogCapture.h"
#include "support/MutationDriver.h"

#include <QTemporaryDir>

#include <vector>

namespace {

using metadatatest::mediaBytes;
using metadatatest::mediaPath;

// A JPEG header put together segment by segment.
class JpegStream {
public:
    // Every stream starts with the two SOI bytes, so offset 0 is what a walker records as Soi.
    JpegStream() { bytes_.append("\xFF\xD8", 2); }

    // A segment with its length; returns its offset.
    qsizetype segment(uint8_t code, const QByteArray& payload)
    {
        const qsizetype at = bytes_.size();
        // The big-endian length counts its own two bytes but not the marker: a 65-byte DQT payload
        // gives 67, written as 0x00 0x43.
        const int length = int(payload.size()) + 2;
        bytes_.append(char(0xFF)).append(char(code)).append(char(length >> 8)).append(char(length & 0xFF));
        bytes_.append(payload);
        return at;
    }
    qsizetype frame(uint8_t code, int precision, int width, int height, int components)
    {
        QByteArray p;
        // Precision comes first, then height before width, each big-endian, then the component
        // count; with 3 components the payload is 6 + 9 = 15 bytes and the whole segment 19.
        p.append(char(precision)).append(char(height >> 8)).append(char(height)).append(char(width >> 8));
        p.append(char(width)).append(char(components));
        // Each component gets an id counting from 1, a sampling byte 0x11 and table 0.
        for (int i = 0; i < components; ++i)
            p.append(char(i + 1)).append(char(0x11)).append(char(0));
        return segment(code, p);
    }
    // Always 18 bytes: marker, length and a fixed 14-byte payload.
    qsizetype app0() { return segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14)); }
    qsizetype exif(const QByteArray& tail = QByteArray("\0\0", 2))
    {
        // The tail sits between "Exif" and a fixed 8-byte block, so the default gives the six-byte
        // prefix the walker looks for, and any other tail makes a segment it must not take as
        // EXIF.
        return segment(0xE1, QByteArray("Exif") + tail + QByteArray("II*\0\10\0\0\0", 8));
    }
    qsizetype tables()
    {
        // Adds DQT then DHT; only the DHT offset is returned.
        segment(0xDB, QByteArray(65, '\1'));
        return segment(0xC4, QByteArray(29, '\0'));
    }
    qsizetype scan()
    {
        // Entropy data with a stuffed 0xFF 0x00 pair and then EOI follow the SOS, so a walker that
        // stops at SOS never reaches EOI.
        const qsizetype at = segment(0xDA, QByteArray("\1\1\0\0\77\0", 6));
        bytes_.append("\x12\x34\xFF\x00\x56", 5); // entropy-coded data
        bytes_.append("\xFF\xD9", 2);
        return at;
    }
    QByteArray& bytes() { return bytes_; }

private:
    QByteArray bytes_;
};

// Turns a byte offset into the pointer form sJpegMarkers stores, so recorded markers are compared
// by address.
const uint8_t* at(const QByteArray& bytes, qsizetype offset)
{
    return reinterpret_cast<const uint8_t*>(bytes.constData()) + offset;
}

// Runs AnalyseData over the whole buffer under a fixed name; frame size reading is on unless asked
// otherwise.
int32_t walk(sJpegMarkers& m, const QByteArray& bytes, bool bReadFrameSize = true)
{
    return m.AnalyseData(at(bytes, 0), uint64_t(bytes.size()), QStringLiteral("test.jpg"), bReadFrameSize);
}

TEST(JpegMarkers, MinimalStreamGivesItsSegmentsAndFrameSize)
{
    JpegStream s;
    const qsizetype app0 = s.app0();
    s.segment(0xDB, QByteArray(65, '\1'));
    const qsizetype sof0 = s.frame(0xC0, 8, 640, 480, 3);
    s.segment(0xC4, QByteArray(29, '\0'));
    s.scan();

    sJpegMarkers m;
    ASSERT_EQ(walk(m, s.bytes()), 0);
    EXPECT_EQ(m.Soi, at(s.bytes(), 0));
    EXPECT_EQ(m.App0, at(s.bytes(), app0));
    EXPECT_EQ(m.Sof0, at(s.bytes(), sof0));
    EXPECT_EQ(m.Sof1, nullptr);
    EXPECT_EQ(m.Sof2, nullptr);
    EXPECT_EQ(m.App1Exif, nullptr);
    EXPECT_EQ(m.Sos, nullptr); // SOS ends the walk unless it comes first
    EXPECT_EQ(m.Eoi, nullptr);
    EXPECT_EQ(m.Width, 640);
    EXPECT_EQ(m.Height, 480);
    EXPECT_EQ(m.Precision, 8u);
    EXPECT_EQ(m.Components, 3u);

    // With frame size reading off, the SOF0 pointer is still recorded but Width, Height and
    // Precision stay 0.
    sJpegMarkers noSize;
    ASSERT_EQ(walk(noSize, s.bytes(), false), 0);
    EXPECT_EQ(noSize.Sof0, at(s.bytes(), sof0));
    EXPECT_EQ(noSize.Width, 0);
    EXPECT_EQ(noSize.Height, 0);
    EXPECT_EQ(noSize.Precision, 0u);
}

TEST(JpegMarkers, ProgressiveFramesGiveTheirSizeExtendedOnesDoNot)
{
    JpegStream progressive;
    // Width 0xFFFF is the largest two bytes hold, and height 0x0102 has distinct bytes, so a
    // swapped byte order would read 0x0201.
    const qsizetype sof2 = progressive.frame(0xC2, 8, 0xFFFF, 0x0102, 1);
    progressive.tables();
    progressive.scan();
    sJpegMarkers m;
    ASSERT_EQ(walk(m, progressive.bytes()), 0);
    EXPECT_EQ(m.Sof2, at(progressive.bytes(), sof2));
    EXPECT_EQ(m.Width, 0xFFFF);
    EXPECT_EQ(m.Height, 0x0102);
    EXPECT_EQ(m.Components, 1u);

    JpegStream extended;
    // SOF1 with 12-bit precision is recorded, yet its size fields stay 0 even though
    // bReadFrameSize is true.
    const qsizetype sof1 = extended.frame(0xC1, 12, 300, 200, 3);
    extended.tables();
    extended.scan();
    sJpegMarkers e;
    ASSERT_EQ(walk(e, extended.bytes()), 0);
    EXPECT_EQ(e.Sof1, at(extended.bytes(), sof1));
    EXPECT_EQ(e.Width, 0);
    EXPECT_EQ(e.Height, 0);
    EXPECT_EQ(e.Precision, 0u);
}

TEST(JpegMarkers, TakesTheFirstExifSegmentOnly)
{
    JpegStream s;
    s.segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 34)); // XMP
    s.exif(QByteArray("\0\1", 2));                                        // not "Exif\0\0"
    // The first APP1 with the exact six-byte Exif prefix wins; the XMP segment and the one with
    // another tail before it are skipped, and the copy after it must not replace it.
    const qsizetype first = s.exif();
    s.exif();
    s.frame(0xC0, 8, 2, 2, 3);
    s.tables();
    s.scan();
    sJpegMarkers m;
    ASSERT_EQ(walk(m, s.bytes()), 0);
    EXPECT_EQ(m.App1Exif, at(s.bytes(), first));
}

TEST(JpegMarkers, SosAsFirstMarkerIsRecordedAndTheWalkGoesOn)
{
    JpegStream s;
    // An SOS straight after SOI is recorded and passed over, so the frame after it is still read;
    // the later SOS from scan() does not replace m.Sos.
    const qsizetype sos = s.segment(0xDA, QByteArray("\1\1\0\0\77\0", 6));
    s.frame(0xC0, 8, 16, 8, 3);
    s.tables();
    s.scan();
    sJpegMarkers m;
    ASSERT_EQ(walk(m, s.bytes()), 0);
    EXPECT_EQ(m.Sos, at(s.bytes(), sos));
    EXPECT_EQ(m.Width, 16);
}

TEST(JpegMarkers, SosMayStandAtMostAtTheThousandAndSecondMarker)
{
    // sosIndex counts markers after SOI, SOS included: 1002 means 1001 empty comments then SOS and
    // still gives 0, while 1003 and 1500 give 1.
    for (const int sosIndex : {2, 1002, 1003, 1500}) {
        JpegStream s;
        for (int i = 1; i < sosIndex; ++i)
            s.segment(0xFE, QByteArray()); // empty comments
        s.scan();
        sJpegMarkers m;
        EXPECT_EQ(walk(m, s.bytes()), sosIndex <= 1002 ? 0 : 1) << sosIndex;
    }
}

TEST(JpegMarkers, DamagedStreamsEndWithOneWarning)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        int warnings;
    };
    JpegStream past;
    past.app0();
    past.segment(0xDB, QByteArray(65, '\1'));
    // Index size - 66 is the low length byte of the DQT starting at offset 20; 67 becomes 0x7F =
    // 127, so 60 bytes more are claimed than follow.
    past.bytes()[past.bytes().size() - 66] = char(0x7F); // the DQT length runs past the end
    JpegStream eoi;
    eoi.app0();
    const qsizetype eoiAt = eoi.bytes().size();
    // At offset 20, after APP0; the two bytes after EOI read as a length of 16 with nothing behind
    // them, and Eoi must still be recorded.
    eoi.bytes().append("\xFF\xD9\0\x10", 4); // read as EOI with a length
    JpegStream cutFrame;
    cutFrame.frame(0xC0, 8, 16, 8, 3);
    // Of the 21 bytes, 9 remain: SOI, the SOF0 marker and length, precision and height, so the
    // width is missing.
    cutFrame.bytes().truncate(cutFrame.bytes().size() - 12); // the frame header itself is cut
    // Every case returns 1 and records Soi as the buffer start, even the empty one; only the case
    // without the SOI bytes logs nothing.
    const Case cases[] = {
        {"length past the end", past.bytes(), 1},
        {"EOI before SOS", eoi.bytes(), 1},
        {"frame header cut", cutFrame.bytes(), 1},
        {"SOI alone", QByteArray("\xFF\xD8", 2), 1},
        {"one byte", QByteArray("\xFF", 1), 1},
        {"no JPEG", QByteArray("\x89PNG\r\n\x1A\n", 8), 0},
        {"nothing", QByteArray(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt::test::LogCapture log;
        sJpegMarkers m;
        // The non-ASCII file name checks that the warning carries the name intact.
        EXPECT_EQ(m.AnalyseData(at(c.bytes, 0), uint64_t(c.bytes.size()), QStringLiteral("/p/ä.jpg"), true), 1);
        EXPECT_EQ(m.Soi, at(c.bytes, 0));
        EXPECT_EQ(log.count(QStringLiteral("Exif Out of data!")), c.warnings);
        EXPECT_EQ(log.count(QStringLiteral("Filename=/p/ä.jpg")), c.warnings);
        if (c.warnings != 0) {
            // The MetadataImage category must hold exactly this one record, so a damaged stream
            // warns once, not once per failed read.
            EXPECT_EQ(log.records(QStringLiteral("MetadataImage")),
                      QStringList{QStringLiteral("CheckOutOfData: Exif Out of data!")});
        }
        if (QByteArray(c.what) == "EOI before SOS") {
            EXPECT_EQ(m.Eoi, at(c.bytes, eoiAt));
        }
    }
}

TEST(JpegMarkers, BoundsCheckTakesTheWholeLengthAndRefusesReadsBeforeTheData)
{
    const QByteArray bytes(16, '\0');
    sJpegMarkers m;
    // CheckOutOfData works on Data and Length alone, so they are set by hand without a walk.
    m.Data = at(bytes, 0);
    m.Length = uint64_t(1) << 32 | 4; // a low 32-bit half of 4 must not cut it
    EXPECT_NO_THROW(m.CheckOutOfData(10, 6));
    m.Length = 16;
    EXPECT_NO_THROW(m.CheckOutOfData(14, 2));
    EXPECT_NO_THROW(m.CheckOutOfData(16, 0));
    // Offset plus size may reach Length but not pass it (15 + 2 = 17 > 16). A negative offset
    // fails, a size near UINT64_MAX must not wrap the sum back under Length, and an offset past
    // the end fails even with size 0.
    EXPECT_THROW(m.CheckOutOfData(15, 2), ExceptionEx);
    EXPECT_THROW(m.CheckOutOfData(-1, 2), ExceptionEx);
    EXPECT_THROW(m.CheckOutOfData(2, UINT64_MAX), ExceptionEx);
    EXPECT_THROW(m.CheckOutOfData(17, 0), ExceptionEx);
}

// The reference tools' view of a JPEG: width, height, precision and
// components as exiftool reads them, width, height and depth as identify.
void expectAgreesWithTools(const QString& path, const QByteArray& bytes)
{
    sJpegMarkers m;
    // The walk must succeed before its fields are compared with the tools' text output.
    ASSERT_EQ(m.AnalyseData(at(bytes, 0), uint64_t(bytes.size()), path, true), 0);
    const QByteArray exif = metadatatest::exiftool(
        path, {QStringLiteral("ImageWidth"), QStringLiteral("ImageHeight"), QStringLiteral("BitsPerSample"),
               QStringLiteral("ColorComponents"), QStringLiteral("EncodingProcess")});
    ASSERT_FALSE(exif.isEmpty()) << "exiftool failed";
    EXPECT_EQ(QString::number(m.Width), metadatatest::toolValue(exif, QStringLiteral("ImageWidth")));
    EXPECT_EQ(QString::number(m.Height), metadatatest::toolValue(exif, QStringLiteral("ImageHeight")));
    EXPECT_EQ(QString::number(m.Precision), metadatatest::toolValue(exif, QStringLiteral("BitsPerSample")));
    EXPECT_EQ(QString::number(m.Components), metadatatest::toolValue(exif, QStringLiteral("ColorComponents")));
    // 0 baseline, 2 progressive.
    const QString process = metadatatest::toolValue(exif, QStringLiteral("EncodingProcess"));
    // The Sof0 and Sof2 pointers must be set for process 0 and 2 respectively and null otherwise.
    EXPECT_EQ(m.Sof0 != nullptr, process == QStringLiteral("0"));
    EXPECT_EQ(m.Sof2 != nullptr, process == QStringLiteral("2"));

    const QByteArray identify =
        metadatatest::runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %z"), path});
    // identify's depth is compared with Precision.
    EXPECT_EQ(QString::fromLatin1(identify).trimmed(),
              QStringLiteral("%1 %2 %3").arg(m.Width).arg(m.Height).arg(m.Precision));
}

TEST(JpegMarkers, FixturesAgreeWithExiftoolAndIdentify)
{
    for (const char* name : {"photo.jpg", "photo-progressive.jpg", "photo-grey.jpg", "photo-cmyk.jpg"}) {
        SCOPED_TRACE(name);
        const QString file = QString::fromLatin1(name);
        expectAgreesWithTools(mediaPath(file), mediaBytes(file));
    }
    // exiftool wrote this one's EXIF block.
    const QByteArray photo = mediaBytes(QStringLiteral("photo.jpg"));
    sJpegMarkers m;
    ASSERT_EQ(walk(m, photo), 0);
    ASSERT_NE(m.App1Exif, nullptr);
    // Skipping the marker and length, 4 bytes, lands on the six-byte Exif prefix.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m.App1Exif) + 4, 6), QByteArray("Exif\0\0", 6));
}

TEST(JpegMarkers, GeneratedPicturesAgreeWithExiftoolAndIdentify)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Picture {
        const char* size;
        QStringList options;
    };
    // Sizes cover a single pixel, widths over 255 and into five digits, and a tall picture, with
    // progressive, 4:2:2, grey and CMYK variants.
    const Picture pictures[] = {
        {"1x1", {}},
        {"257x3", {QStringLiteral("-interlace"), QStringLiteral("JPEG")}},
        {"1200x700", {QStringLiteral("-sampling-factor"), QStringLiteral("4:2:2")}},
        {"16000x2", {QStringLiteral("-colorspace"), QStringLiteral("Gray")}},
        {"31x1999", {QStringLiteral("-colorspace"), QStringLiteral("CMYK"), QStringLiteral("-interlace"),
                     QStringLiteral("JPEG")}},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.size);
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(QString::fromLatin1(p.size)));
        QStringList arguments{QStringLiteral("-size"), QString::fromLatin1(p.size), QStringLiteral("gradient:red-blue")};
        // The comment option adds a comment segment the walker must step over.
        arguments << p.options << QStringLiteral("-comment") << QStringLiteral("made for the test") << path;
        // Its result is not checked; a failed convert shows up as the file not opening.
        metadatatest::runTool(QStringLiteral("convert"), arguments);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "convert failed";
        expectAgreesWithTools(path, file.readAll());
    }
}

TEST(JpegMarkersMutants, WalkStaysInsideDamagedStreams)
{
    const struct {
        const char* name;
        uint64_t seed;
    } fixtures[] = {{"photo.jpg", 91000000}, {"photo-progressive.jpg", 92000000}, {"photo-cmyk.jpg", 93000000}};
    for (const auto& f : fixtures) {
        const QByteArray original = mediaBytes(QString::fromLatin1(f.name));
        ASSERT_FALSE(original.isEmpty());
        zt::test::RunMutants(QString::fromLatin1(f.name), original, 2000, f.seed,
                             [](const uint8_t* data, size_t size) {
                                 // An exact-size copy, so one byte too far is an over-read.
                                 std::vector<uint8_t> exact(data, data + size);
                                 sJpegMarkers m;
                                 const uint8_t* begin = exact.data();
                                 const uint8_t* end = begin + exact.size();
                                 const int32_t result = m.AnalyseData(begin, exact.size(), QString(), true);
                                 EXPECT_TRUE(result == 0 || result == 1);
                                 // Each recorded pointer must leave room for the two marker bytes
                                 // within the copy; null means that marker was not found.
                                 for (const uint8_t* p : {m.App0, m.App1Exif, m.Sof0, m.Sof1, m.Sof2, m.Sos, m.Eoi})
                                     EXPECT_TRUE(p == nullptr || (p >= begin && p + 2 <= end));
                             });
    }
}

// The property reader's own header reads (PNG, BMP and TIFF depth) over
// damaged pictures.
TEST(PictureHeaderMutants, DepthReadsStayInsideDamagedPictures)
{
    const struct {
        const char* name;
        uint64_t seed;
    } fixtures[] = {{"png-rgba.png", 94000000}, {"picture.bmp", 95000000}, {"picture.tif", 96000000},
                    {"photo.jpg", 97000000}};
    for (const auto& f : fixtures) {
        const QByteArray original = mediaBytes(QString::fromLatin1(f.name));
        ASSERT_FALSE(original.isEmpty());
        zt::test::RunMutants(QString::fromLatin1(f.name), original, 2000, f.seed, [](const uint8_t* data, size_t size) {
            // A copy of its own, so a read past the mutant is an over-read.
            QByteArray exact(reinterpret_cast<const char*>(data), qsizetype(size));
            // squeeze drops spare capacity so the buffer ends at the mutant's last byte.
            exact.squeeze();
            // The kind comes from at most the first 32 bytes, then the whole copy is read for
            // depth; a negative depth fails the mutant.
            const TPictureKind kind = PictureKindOf(exact.left(32));
            EXPECT_GE(PictureBitsPerPixel(kind, exact), 0);
        });
    }
}

} // namespace
