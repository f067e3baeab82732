/*
 * Checks ReadBmpStatedSize on BMP headers written by the external convert tool and on hand-built
 * ones. The hand-built ones cover top-down rows, the most negative height, a header cut inside the
 * height field, an unknown header size and a wrong signature. little32 gives the four
 * little-endian bytes of a 32-bit value.
 */
#include "DecodeTestSupport.h"

#include "decode/BmpHeader.h"

namespace {

QByteArray little32(int32_t value)
{
    QByteArray bytes;
    // The cast to uint32_t keeps the two's-complement bytes of negative values such as -480.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((uint32_t(value) >> shift) & 0xFF));
    return bytes;
}

} // namespace

// Each header the tools write keeps the size in its own place and width:
// the oldest in 16 bits, the later ones in 32.
TEST(BmpHeader, ReadsTheSizeFromEveryHeaderTheToolsWrite)
{
    // Each prefix selects one BMP header version, and "-" sends the file to standard output, which
    // runTool returns.
    for (const char* format : {"BMP2:-", "BMP3:-", "BMP:-"}) {
        SCOPED_TRACE(format);
        bool found = false;
        const QByteArray bmp = decodetest::runTool(
            QStringLiteral("convert"),
            {QStringLiteral("-size"), QStringLiteral("37x21"), QStringLiteral("xc:red"), QLatin1String(format)}, &found);
        if (!found)
            GTEST_SKIP() << "convert missing";
        // Only the first kBmpStatedSizeBytes bytes are passed, so the size must be readable from
        // that prefix alone.
        const BmpStatedSize stated = ReadBmpStatedSize(bmp.left(kBmpStatedSizeBytes));
        EXPECT_TRUE(stated.bValid);
        EXPECT_EQ(stated.Width, 37);
        EXPECT_EQ(stated.Height, 21);
    }
}

TEST(BmpHeader, TopDownAndDamagedHeaders)
{
    // "BM" and 12 zero bytes fill the 14-byte file header, so the info-header size starts at
    // offset 14.
    const QByteArray start = QByteArray("BM") + QByteArray(12, '\0');
    struct Case {
        const char* what;
        QByteArray head;
        bool valid;
        int64_t width, height;
    };
    // A negative height comes back positive. INT32_MIN gives 2^31, which fits only because the
    // expected values are 64-bit. A height of 3 bytes, a header size of 13 and a leading "MB" must
    // each make the header invalid.
    const Case cases[] = {
        {"top-down", start + little32(40) + little32(640) + little32(-480), true, 640, 480},
        {"most negative", start + little32(124) + little32(3) + little32(INT32_MIN), true, 3, int64_t(1) << 31},
        {"cut in the height", start + little32(40) + little32(640) + little32(480).left(3), false, 0, 0},
        {"no known header", start + little32(13) + little32(640) + little32(480), false, 0, 0},
        {"no BMP", QByteArray("MB") + QByteArray(12, '\0') + little32(40) + little32(640) + little32(480), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BmpStatedSize stated = ReadBmpStatedSize(c.head);
        EXPECT_EQ(stated.bValid, c.valid);
        if (c.valid) {
            EXPECT_EQ(stated.Width, c.width);
            EXPECT_EQ(stated.Height, c.height);
        }
    }
}
