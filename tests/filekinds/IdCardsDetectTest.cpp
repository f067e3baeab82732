/*
 * Tests the byte-signature detector DetectFileFormat and the image-format-to-codec mapping
 * GetImageCodecId. Crafted headers are built from string literals by small helpers and passed
 * through DetectExact, which copies exactly the requested number of bytes into their own heap
 * block so that an address sanitizer flags any read beyond them. One case table drives both the
 * expected-result test and the every-prefix read test. Raw camera results pack a kind above the
 * camera-raw format code and are unpacked by DetectedFormat and DetectedRawKind. A last test
 * encodes a small gradient with installed tools, then checks detection and what the `file` command
 * reports on the real files.
 */
#include "filekinds/IdCardsCard.h"
#include "filekinds/IdCardsCodecIds.h"
#include "filekinds/IdCardsDetect.h"
#include "support/TempHome.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Turns a string literal into its bytes without the terminating NUL. N counts the whole array, so
// embedded \0 bytes stay in: B("II*\0") gives four bytes, the last of them zero.
template <size_t N>
Bytes B(const char (&text)[N])
{
    return Bytes(text, text + N - 1);
}

// Keeps only the first `length` bytes. The tests call it only with a length below the size, to
// check that a header missing its last bytes is rejected.
Bytes Cut(Bytes bytes, size_t length)
{
    bytes.resize(length);
    return bytes;
}

// Zero-fills up to `length`, so a header built from a few leading bytes reaches the size the
// detector asks for. Every later field reads as zero unless it is set afterwards.
Bytes Padded(Bytes bytes, size_t length)
{
    bytes.resize(length, 0);
    return bytes;
}

// Detection on a heap block of exactly `length` bytes, so that any read past
// them is an address-sanitizer error.
uint32_t DetectExact(const Bytes& bytes, size_t length, bool wholeFile)
{
    // A zero length still allocates a valid empty block, so the detector gets a non-null pointer
    // with length 0. A length below bytes.size() copies only that prefix, which is how the
    // read-past test feeds every cut.
    std::unique_ptr<uint8_t[]> block(new uint8_t[length]);
    // An empty vector may return a null data(), and memcpy from a null source is undefined even
    // for zero bytes, so the copy is skipped.
    if (length != 0)
        std::memcpy(block.get(), bytes.data(), length);
    return DetectFileFormat(block.get(), length, wholeFile);
}

uint32_t Detect(const Bytes& bytes, bool wholeFile = false)
{
    return DetectExact(bytes, bytes.size(), wholeFile);
}

// Builds a raw-camera result: the kind goes in bits 16 and up, and the camera-raw format code goes
// in the low bits. RawResultsCarryTheContainerAboveTheFormat checks this layout against fixed
// numbers.
constexpr uint32_t Raw(uint8_t kind)
{
    return uint32_t(kind) << 16 | FF_CAMERA_RAW;
}

// Builds a 128-byte header with its first four bytes set, plus planes and palette type. The "PCX
// of 127 bytes" case shows the detector needs all 128 bytes. The variants in CraftedCases show it
// also checks the byte at offset 1 and the palette type.
Bytes PcxHeader()
{
    Bytes pcx = Padded(B("\x0A\x05\x01\x08"), 128);
    pcx[65] = 3; // planes
    pcx[68] = 1; // palette type
    return pcx;
}

// The "SGI of 511 bytes" case shows the detector accepts this header only when all 512 bytes are
// present.
Bytes SgiHeader()
{
    Bytes sgi = Padded(B("\x01\xDA\x01\x01\x00\x03\x00\x10\x00\x10\x00\x03"), 512);
    sgi[19] = 255; // the largest pixel value, big-endian 32 bits at 16
    return sgi;
}

struct Case {
    const char* name;
    Bytes bytes;
    // Passed as the whole-file flag: the bytes are meant to be the entire file, not just its
    // start.
    bool wholeFile;
    // The detector's result; 0 means that no format was recognised.
    uint32_t expected;
};

std::vector<Case> CraftedCases()
{
    // Each variant changes one field of an otherwise valid header, so a 0 result pins down exactly
    // that check.
    Bytes pcxVersion1 = PcxHeader();
    pcxVersion1[1] = 1;
    Bytes pcxPalette3 = PcxHeader();
    pcxPalette3[68] = 3;
    // Kept whole so that "CR2 in 9 bytes" can cut it. Nine bytes hold the TIFF header but only the
    // first letter of the marker at offset 8, so the detector falls back to FF_TIFF.
    const Bytes cr2 = B("II*\0\x10\0\0\0CR\x02\0\0\0\0\0");
    // Adjacent literals such as "\x18" "ftyp" stop a hex escape from swallowing the next letters,
    // since f and c are hex digits. With the whole-file flag, JPEG and PNG pass only when the
    // bytes end in their closing marker; a bare start or one trailing byte gives 0. Formats the
    // detector leaves unclaimed (PPM, PGM, lossless or extended WebP, WAV, MP4, TGA, MP3, FLAC,
    // IFF PBM) expect 0.
    return {
        {"nothing", {}, false, 0},
        {"lone 0A", B("\x0A"), false, 0},
        {"PCX", PcxHeader(), false, FF_PCX},
        {"PCX of 127 bytes", Cut(PcxHeader(), 127), false, 0},
        {"PCX version 1", pcxVersion1, false, 0},
        {"PCX palette type 3", pcxPalette3, false, 0},
        {"JPEG start", B("\xFF\xD8\xFF\xE0\0\x10JFIF"), false, FF_JPEG},
        {"JPEG start, whole", B("\xFF\xD8\xFF\xE0\0\x10JFIF"), true, 0},
        {"JPEG ended, whole", B("\xFF\xD8\xFF\xE0\0\x10JFIF\xFF\xD9"), true, FF_JPEG},
        {"JPEG with a trailer, whole", B("\xFF\xD8\xFF\xD9\0"), true, 0},
        {"PNG signature", B("\x89PNG\r\n\x1A\n"), false, FF_PNG},
        {"PNG signature, whole", B("\x89PNG\r\n\x1A\n"), true, 0},
        {"PNG ended, whole", B("\x89PNG\r\n\x1A\n\0\0\0\0IEND\xAE\x42\x60\x82"), true, FF_PNG},
        {"PNG cut", B("\x89PNG\r\n\x1A"), false, 0},
        {"BM", B("BM"), false, FF_BMP},
        {"GIF", B("GIF"), false, 0},
        {"GIF89a", B("GIF89a"), false, FF_GIF},
        {"PSD", B("8BPS\0\x01"), false, FF_PSD},
        {"PBM plain", B("P1\n16 16\n"), false, FF_PBM},
        {"PBM raw", B("P4\n"), false, FF_PBM},
        {"PBM without newline", B("P4 16"), false, 0},
        {"PPM", B("P6\n16 16\n255\n"), false, 0},
        {"PGM", B("P5\n16 16\n255\n"), false, 0},
        {"WebP lossy", B("RIFF\x4A\0\0\0WEBPVP8 "), false, FF_WEBP},
        {"WebP lossless", B("RIFF\x4A\0\0\0WEBPVP8L"), false, 0},
        {"WebP extended", B("RIFF\x4A\0\0\0WEBPVP8X"), false, 0},
        {"WebP cut", B("RIFF\x4A\0\0\0WEBPVP8"), false, 0},
        {"WAV", B("RIFF\x4A\0\0\0WAVEfmt "), false, 0},
        {"QOI", B("qoif"), false, FF_QOI},
        {"Monkey's Audio", B("MAC \x96\x0F"), false, FF_APE},
        {"Monkey's Audio cut", B("MAC"), false, 0},
        {"Musepack", B("MPCKSH"), false, FF_MPC},
        {"WavPack", B("wvpk"), false, FF_WAVPACK},
        {"SGI", SgiHeader(), false, FF_SGI},
        {"SGI of 511 bytes", Cut(SgiHeader(), 511), false, 0},
        {"CR3", B("\0\0\0\x18" "ftypcrx \0\0\0\x01"), false, Raw(RawCanonCr3)},
        {"JPEG 2000", B("\0\0\0\x0CjP  \r\n\x87\n"), false, FF_JPEG2000},
        {"HEIC", B("\0\0\0\x1C" "ftypheic"), false, FF_HEIF},
        {"HEIC cut", B("\0\0\0\x1C" "ftyphei"), false, 0},
        {"HEIF still", B("\0\0\0\x1C" "ftypmif1"), false, FF_HEIF},
        {"HEIF sequence", B("\0\0\0\x1C" "ftypheis"), false, FF_HEIF},
        {"HEVC sequence", B("\0\0\0\x1C" "ftyphevc"), false, FF_HEIF},
        {"AVIF", B("\0\0\0\x1C" "ftypavif"), false, FF_AVIF},
        {"MP4", B("\0\0\0\x1C" "ftypisom"), false, 0},
        {"ICO", B("\0\0\x01\0\x01\0"), false, FF_ICO},
        {"TIFF, Intel", B("II*\0"), false, FF_TIFF},
        {"DNG or NEF, Intel", B("II*\0\x08\0\0\0"), false, FF_TIFF},
        {"TIFF, Motorola", B("MM\0*\0\0\0\x08"), false, FF_TIFF},
        {"CR2", cr2, false, Raw(RawCanonCr2)},
        {"CR2 in 9 bytes", Cut(cr2, 9), false, FF_TIFF},
        {"RW2", B("IIU\0"), false, Raw(RawPanasonicRw2)},
        {"ORF IIRO", B("IIRO"), false, Raw(RawOlympusOrfLittleEndian)},
        {"ORF MMOR", B("MMOR"), false, Raw(RawOlympusOrfBigEndian)},
        {"ORF IIRS", B("IIRS"), false, Raw(RawOlympusOrfIirs)},
        {"CRW", B("II\x1A\0\0\0HEAPCCDR\x02\0"), false, Raw(RawCanonCrw)},
        {"MRW", B("\0MRM\0\0"), false, Raw(RawMinoltaMrw)},
        {"X3F", B("FOVb"), false, Raw(RawSigmaX3f)},
        {"IFF ILBM", B("FORM\0\0\0\x40ILBM"), false, FF_IFF},
        {"IFF PBM", B("FORM\0\0\0\x40PBM "), false, 0},
        {"RAF", B("FUJIFILMCCD-RAW 0201"), false, Raw(RawFujifilmRaf)},
        {"TGA", B("\0\x01\x01\0\0\x11\0\x18"), false, 0},
        {"MP3", B("ID3\x04\0\0"), false, 0},
        {"FLAC", B("fLaC"), false, 0},
    };
}

} // namespace

// Each case streams its name on failure, so the message shows which entry broke.
TEST(DetectFileFormatTest, CraftedHeaders)
{
    for (const Case& c : CraftedCases())
        EXPECT_EQ(Detect(c.bytes, c.wholeFile), c.expected) << c.name;
}

// Every cut of every header, with and without the whole-file flag, in a
// block of exactly its length: the sanitizer reports any read past it.
TEST(DetectFileFormatTest, NeverReadsPastTheBytesGiven)
{
    // Lengths run from 0 through the full size inclusive, so both the empty block and the complete
    // header are covered. Results are ignored; only the sanitizer can fail this test.
    for (const Case& c : CraftedCases())
        for (size_t length = 0; length <= c.bytes.size(); ++length) {
            DetectExact(c.bytes, length, false);
            DetectExact(c.bytes, length, true);
        }
}

TEST(DetectFileFormatTest, RawResultsCarryTheContainerAboveTheFormat)
{
    // Fixed numbers catch any change to the shift in Raw or to the kind values. Each result must
    // also decode back to FF_CAMERA_RAW and to its own kind.
    const std::pair<uint8_t, uint32_t> results[] = {{RawCanonCr2, 69652},
                                                    {RawCanonCr3, 135188},
                                                    {RawCanonCrw, 200724},
                                                    {RawSigmaX3f, 331796},
                                                    {RawFujifilmRaf, 397332},
                                                    {RawPanasonicRw2, 462868},
                                                    {RawMinoltaMrw, 528404},
                                                    {RawOlympusOrfLittleEndian, 659476},
                                                    {RawOlympusOrfBigEndian, 725012},
                                                    {RawOlympusOrfIirs, 790548}};
    for (const auto& [kind, result] : results) {
        EXPECT_EQ(Raw(kind), result);
        EXPECT_EQ(DetectedFormat(result), FF_CAMERA_RAW);
        EXPECT_EQ(DetectedRawKind(result), kind);
    }
}

TEST(GetImageCodecIdTest, ImageFormatsMapToTheirCodecs)
{
    // Format numbers the function does not map, including 0, 65535 and 8194, give 0. Both sides
    // are literals, so a change to either numbering fails here.
    const std::pair<uint16_t, int32_t> cases[] = {
        {4096, 0},      {4097, 7},      {4098, 61},     {4099, 78},  {4100, 96},  {4101, 97},  {4102, 196609},
        {4103, 88},     {4104, 259},    {4105, 136},    {4106, 62},  {4107, 109}, {4108, 93},  {4109, 63},
        {4110, 101},    {4111, 260},    {4112, 171},    {4113, 196611}, {4114, 226}, {4115, 219},
        {4116, 196610}, {4117, 0},      {8194, 0},      {0, 0},      {65535, 0},
    };
    for (const auto& [format, codec] : cases)
        EXPECT_EQ(GetImageCodecId(format), codec) << format;
}

namespace {

QString Tool(const char* name)
{
    // Empty when the program is not found on PATH; the encoder test uses this to skip.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Returns true only when the process exits normally with code 0 within 60 seconds. A process that
// fails to start also fails the wait. Standard output is trimmed so `file -b` output compares
// without its trailing newline.
bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput().trimmed();
    return true;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An unreadable file yields an empty array, which the caller then asserts against.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

uint32_t DetectBytes(const QByteArray& bytes, bool wholeFile)
{
    // Copies into Bytes so that real files also go through the exact-size heap block.
    return Detect(Bytes(bytes.begin(), bytes.end()), wholeFile);
}

} // namespace

// Files written by the real encoders: detection, and what `file` says of
// them (the MIME type, or its description where it knows no MIME type).
TEST(DetectFileFormatTest, FilesMadeByRealEncoders)
{
    const QString convert = Tool("convert");
    const QString ffmpeg = Tool("ffmpeg");
    const QString heifEnc = Tool("heif-enc");
    const QString file = Tool("file");
    // Only ImageMagick is required; entries whose encoder (ffmpeg or heif-enc) is missing are
    // skipped one by one in the loop.
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";

    zt::test::TempHome home;
    const QString dir = home.path() + u'/';
    const QString source = dir + QStringLiteral("source.png");
    // Every entry except the two audio ones encodes from this 16x16 gradient PNG.
    ASSERT_TRUE(RunTool(convert, {QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("gradient:red-blue"),
                              source}));

    struct Made {
        QString tool;
        QStringList arguments;
        QString name;
        uint32_t expected;
        const char* fileSays; // a MIME type, or words of the description
    };
    // Argument order is source, then options, then output path; convert picks the output format
    // from the output name's suffix.
    const auto viaConvert = [&](const QString& name, QStringList options = {}) {
        return QStringList{source} + options + QStringList{dir + name};
    };
    // "-v error" keeps ffmpeg quiet except for errors, and -y overwrites an existing output so
    // ffmpeg never waits at an overwrite prompt.
    const auto viaFfmpeg = [&](const QString& name, const QStringList& options) {
        return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                           source} + options + QStringList{dir + name};
    };
    // An expected value of 0 marks files the detector must leave unclaimed: PPM, TGA, lossless
    // WebP and FLAC. The WavPack and FLAC entries synthesise a 0.2-second sine tone instead of
    // reading the source.
    const std::vector<Made> made = {
        {convert, viaConvert(QStringLiteral("a.jpg")), QStringLiteral("a.jpg"), FF_JPEG, "image/jpeg"},
        {convert, viaConvert(QStringLiteral("a.png")), QStringLiteral("a.png"), FF_PNG, "image/png"},
        {convert, viaConvert(QStringLiteral("a.bmp")), QStringLiteral("a.bmp"), FF_BMP, "image/bmp"},
        {convert, viaConvert(QStringLiteral("a.gif")), QStringLiteral("a.gif"), FF_GIF, "image/gif"},
        {convert, viaConvert(QStringLiteral("a.tif")), QStringLiteral("a.tif"), FF_TIFF, "image/tiff"},
        {convert, viaConvert(QStringLiteral("a.psd")), QStringLiteral("a.psd"), FF_PSD, "image/vnd.adobe.photoshop"},
        {convert, viaConvert(QStringLiteral("a.pcx")), QStringLiteral("a.pcx"), FF_PCX, "image/x-pcx"},
        {convert, viaConvert(QStringLiteral("a.sgi")), QStringLiteral("a.sgi"), FF_SGI, "SGI image data"},
        {convert, viaConvert(QStringLiteral("a.pbm")), QStringLiteral("a.pbm"), FF_PBM, "image/x-portable-bitmap"},
        {convert, viaConvert(QStringLiteral("plain.pbm"), {QStringLiteral("-compress"), QStringLiteral("none")}),
         QStringLiteral("plain.pbm"), FF_PBM, "image/x-portable-bitmap"},
        {convert, viaConvert(QStringLiteral("a.ppm")), QStringLiteral("a.ppm"), 0, "image/x-portable-pixmap"},
        {convert, viaConvert(QStringLiteral("a.tga")), QStringLiteral("a.tga"), 0, "image/x-tga"},
        {convert, viaConvert(QStringLiteral("a.ico")), QStringLiteral("a.ico"), FF_ICO, "image/vnd.microsoft.icon"},
        {convert, viaConvert(QStringLiteral("a.jp2")), QStringLiteral("a.jp2"), FF_JPEG2000, "image/jp2"},
        {convert, viaConvert(QStringLiteral("lossy.webp")), QStringLiteral("lossy.webp"), FF_WEBP, "image/webp"},
        {convert,
         viaConvert(QStringLiteral("lossless.webp"), {QStringLiteral("-define"), QStringLiteral("webp:lossless=true")}),
         QStringLiteral("lossless.webp"), 0, "image/webp"},
        {ffmpeg, viaFfmpeg(QStringLiteral("a.qoi"), {QStringLiteral("-c:v"), QStringLiteral("qoi")}),
         QStringLiteral("a.qoi"), FF_QOI, "image/x-qoi"},
        {ffmpeg, viaFfmpeg(QStringLiteral("b.sgi"), {QStringLiteral("-c:v"), QStringLiteral("sgi")}),
         QStringLiteral("b.sgi"), FF_SGI, "SGI image data"},
        {ffmpeg,
         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
          QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=0.2"), QStringLiteral("-c:a"),
          QStringLiteral("wavpack"), dir + QStringLiteral("a.wv")},
         QStringLiteral("a.wv"), FF_WAVPACK, "WavPack"},
        {ffmpeg,
         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
          QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=0.2"), dir + QStringLiteral("a.flac")},
         QStringLiteral("a.flac"), 0, "audio/flac"},
        {heifEnc, {QStringLiteral("-o"), dir + QStringLiteral("a.heic"), source}, QStringLiteral("a.heic"), FF_HEIF,
         "image/heic"},
        {heifEnc, {QStringLiteral("-A"), QStringLiteral("-o"), dir + QStringLiteral("a.avif"), source},
         QStringLiteral("a.avif"), FF_AVIF, "image/avif"},
    };

    for (const Made& m : made) {
        SCOPED_TRACE(m.name.toStdString());
        if (m.tool.isEmpty())
            continue; // that encoder is not installed
        ASSERT_TRUE(RunTool(m.tool, m.arguments));
        const QByteArray bytes = ReadAll(dir + m.name);
        ASSERT_FALSE(bytes.isEmpty());
        // Checks that a 512-byte prefix already decides the format, and that the full file agrees
        // with it.
        EXPECT_EQ(DetectBytes(bytes.left(512), false), m.expected);
        EXPECT_EQ(DetectBytes(bytes, false), m.expected);
        // Only JPEG and PNG get whole-file checks. Dropping the last byte breaks the file's
        // closing marker, so whole-file detection must then return 0.
        if (m.expected == FF_JPEG || m.expected == FF_PNG) {
            EXPECT_EQ(DetectBytes(bytes, true), m.expected);
            EXPECT_EQ(DetectBytes(bytes.chopped(1), true), 0u);
        }
        if (!file.isEmpty()) {
            // A '/' in fileSays marks a MIME type, which is compared exactly. Otherwise fileSays
            // is a phrase that must occur in the plain description.
            const bool isMime = std::strchr(m.fileSays, '/') != nullptr;
            // -b leaves the file name out of the output.
            QStringList arguments{QStringLiteral("-b")};
            if (isMime)
                arguments << QStringLiteral("--mime-type");
            QByteArray says;
            ASSERT_TRUE(RunTool(file, arguments << dir + m.name, &says));
            if (isMime)
                EXPECT_EQ(says, QByteArray(m.fileSays));
            else
                EXPECT_TRUE(says.contains(m.fileSays)) << says.toStdString();
        }
    }
}
