// The bitmap's pixel operations on a 4000 x 3000 picture (MPix/s of the
// target), JPEG decoding of that picture at full size and at 1/8 with both
// performance settings beside djpeg with the matching options (ms per
// decode; djpeg's time includes starting the process and writing its PPM
// to /dev/null; its start alone is timed on an 8 x 8 picture), and the border detection on a 1920 x 1080 frame (us).

#include "decode/BitmapEx.h"
#include "decode/BitmapExBorders.h"
#include "platform/JpegImage.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstring>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth gradients with a little noise: a picture that compresses like a
// photograph rather than like a flat test card.
void paint(TBitmapEx& b, TPixelFormat format, int width, int height)
{
    // The bitmap is emptied before the pixel format is set, and only then sized to the requested
    // width and height in that format.
    b.SetSize(0, 0);
    b.SetPixelFormat(format);
    b.SetSize(width, height);
    // The fixed seed gives the same picture on every run and in every call. Each pixel advances a
    // linear congruential generator once.
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* p = b.ScanLine(y);
        for (int x = 0; x < width; ++x, p += b.BytesPerPixel) {
            noise = noise * 1103515245u + 12345u;
            // n takes four bits of the generator's top byte, so it lies between 0 and 15.
            const int n = int((noise >> 24) & 15);
            // The sine term spans 28 to 228, and adding n keeps it at most 243. The cosine channel
            // below spans 13 to 228. Neither leaves the byte range.
            p[0] = uint8_t(128 + 100 * std::sin(x / 97.0) + n);
            p[1] = uint8_t((x + y) * 255 / (width + height) + n);
            p[2] = uint8_t(128 + 100 * std::cos(y / 61.0) - n);
            // Only 32-bit pixels get a fourth byte. Its value x % 256 makes alpha ramp across
            // every 256 columns, so ResampleAlphaFrom meets varying alpha.
            if (b.BytesPerPixel == 4)
                p[3] = uint8_t(x % 256);
        }
    }
}

// Each format is painted once on first use and then shared by every benchmark. pf32bit selects the
// four-byte bitmap and every other format shares the three-byte one. Calls come before each timed
// loop, so painting is never timed.
const TBitmapEx& Picture(TPixelFormat format)
{
    static TBitmapEx rgb, rgba;
    TBitmapEx& b = format == pf32bit ? rgba : rgb;
    if (b.Empty())
        paint(b, format, kWidth, kHeight);
    return b;
}

// kIsIterationInvariantRate multiplies the value by the iteration count and divides by elapsed
// time. For example, 12 MPix per pass over 10 passes in 0.5 s reports 240 MPix/s.
void setRate(benchmark::State& state, int64_t pixels)
{
    state.counters["MPix/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void RotateRight(benchmark::State& state)
{
    const TBitmapEx& source = Picture(pf24bit);
    // The target outlives the loop, so each pass writes into the same bitmap.
    TBitmapEx target;
    for (auto _ : state)
        target.RotateRight(source);
    setRate(state, int64_t(kWidth) * kHeight);
}
BENCHMARK(RotateRight)->Unit(benchmark::kMillisecond);

void RotateLeft(benchmark::State& state)
{
    const TBitmapEx& source = Picture(pf24bit);
    TBitmapEx target;
    for (auto _ : state)
        target.RotateLeft(source);
    setRate(state, int64_t(kWidth) * kHeight);
}
BENCHMARK(RotateLeft)->Unit(benchmark::kMillisecond);

void Rotate180(benchmark::State& state)
{
    const TBitmapEx& source = Picture(pf24bit);
    TBitmapEx target;
    for (auto _ : state)
        target.Rotate180(source);
    setRate(state, int64_t(kWidth) * kHeight);
}
BENCHMARK(Rotate180)->Unit(benchmark::kMillisecond);

void CropFrom(benchmark::State& state)
{
    const TBitmapEx& source = Picture(pf24bit);
    TBitmapEx target;
    for (auto _ : state)
        target.CropFrom(source, 100, 100, kWidth - 101, kHeight - 101);
    // The rate counts 3800 x 2800 = 10.64 million pixels per pass.
    setRate(state, int64_t(kWidth - 200) * (kHeight - 200));
}
BENCHMARK(CropFrom)->Unit(benchmark::kMillisecond);

// Down to a 1920 x 1440 view, and up from a 1000 x 750 crop.
void StretchFrom(benchmark::State& state)
{
    const TBitmapEx& source = Picture(pf24bit);
    TBitmapEx target;
    target.SetPixelFormat(pf24bit);
    // StretchFrom fills the target at the size set here, so the size must be set before the loop.
    // The first argument pair shrinks the picture; the second keeps 4000 x 3000.
    target.SetSize(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        target.StretchFrom(source, true);
    // The rate counts target pixels, e.g. 1920 x 1440 = 2.76 million.
    setRate(state, state.range(0) * state.range(1));
}
BENCHMARK(StretchFrom)->Args({1920, 1440})->Args({kWidth, kHeight})->Unit(benchmark::kMillisecond);

void ResampleAlphaFrom(benchmark::State& state)
{
    const TBitmapEx& source = Picture(pf32bit);
    TBitmapEx target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        target.ResampleAlphaFrom(source);
    setRate(state, state.range(0) * state.range(1));
}
BENCHMARK(ResampleAlphaFrom)->Args({1920, 1440})->Args({kWidth, kHeight})->Unit(benchmark::kMillisecond);

// The JPEG of the picture, quality 90, 4:2:0, in a file for djpeg.
struct JpegFile {
    // Members are built in declaration order, so the folder exists before path is taken from it.
    // The folder and its files are removed when the static JpegFile is destroyed at exit.
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    JpegFile()
    {
        const TBitmapEx& b = Picture(pf24bit);
        bytes = platform::JpegImage::Encode(b.ScanLine(0), -ptrdiff_t(b.Stride()), b.Width(), b.Height(), 3, 90);
        path = dir.filePath(QStringLiteral("picture.jpg"));
        QFile file(path);
        // If the write fails, JpegDecode still works from bytes; only Djpeg would find no file.
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

const JpegFile& Jpeg()
{
    // A function-local static is built on first call, once even if several threads call.
    static const JpegFile file;
    return file;
}

QString TinyJpeg()
{
    // Calling Jpeg() here also builds the large JPEG, and the tiny file shares its temporary
    // folder.
    static const QString path = [] {
        TBitmapEx b;
        paint(b, pf24bit, 8, 8);
        const QByteArray bytes =
            platform::JpegImage::Encode(b.ScanLine(0), -ptrdiff_t(b.Stride()), b.Width(), b.Height(), 3, 90);
        const QString name = Jpeg().dir.filePath(QStringLiteral("tiny.jpg"));
        QFile file(name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return name;
    }();
    return path;
}

void JpegDecode(benchmark::State& state)
{
    const JpegFile& file = Jpeg();
    // range(0) is the scale denominator passed to LoadFromMemory. A nonzero range(1) picks Speed.
    const auto performance = state.range(1) != 0 ? platform::JpegPerformance::Speed : platform::JpegPerformance::Quality;
    platform::JpegImage jpeg;
    for (auto _ : state)
        jpeg.LoadFromMemory(reinterpret_cast<const uint8_t*>(file.bytes.constData()), size_t(file.bytes.size()),
                            int(state.range(0)), performance);
    // Labels read, for example, "1/8 speed".
    state.SetLabel(QStringLiteral("1/%1 %2").arg(state.range(0)).arg(state.range(1) != 0 ? "speed" : "quality").toStdString());
}
BENCHMARK(JpegDecode)->Args({1, 0})->Args({1, 1})->Args({8, 0})->Args({8, 1})->Unit(benchmark::kMillisecond);

void Djpeg(benchmark::State& state)
{
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg is not installed");
        return;
    }
    QStringList arguments {QStringLiteral("-scale"), QStringLiteral("1/%1").arg(state.range(0)), QStringLiteral("-pnm")};
    // The speed setting adds djpeg's fast DCT and no fancy upsampling.
    if (state.range(1) != 0)
        arguments << QStringLiteral("-dct") << QStringLiteral("fast") << QStringLiteral("-nosmooth");
    // Argument 2 set: an 8 x 8 picture, the cost of starting djpeg alone.
    arguments << QStringLiteral("-outfile") << QStringLiteral("/dev/null") << (state.range(2) != 0 ? TinyJpeg() : Jpeg().path);
    for (auto _ : state) {
        // The process is created and started inside the timed span, so its start-up cost is part
        // of each time. UseManualTime reports these times instead of the loop's own.
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.start(djpeg, arguments);
        // -1 waits with no time limit.
        process.waitForFinished(-1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetLabel(QStringLiteral("1/%1 %2").arg(state.range(0)).arg(state.range(1) != 0 ? "speed" : "quality").toStdString());
}
// The fifth set decodes the 8 x 8 file at full size with the quality options.
BENCHMARK(Djpeg)->Args({1, 0, 0})->Args({1, 1, 0})->Args({8, 0, 0})->Args({8, 1, 0})->Args({1, 0, 1})->UseManualTime()->Unit(benchmark::kMillisecond);

// A letter-boxed frame: black bars of 140 rows above and below.
void DetectContentRect(benchmark::State& state)
{
    TBitmapEx frame;
    paint(frame, pf24bit, 1920, 1080);
    // Rows 0 to 139 and 940 to 1079 are zeroed, which leaves 800 picture rows. 1920 * 3 is the
    // pixel bytes of one 24-bit row.
    for (int y = 0; y < 1080; ++y)
        if (y < 140 || y >= 940)
            std::memset(frame.ScanLine(y), 0, 1920 * 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(frame.DetectContentRect(0, 8, 2, false, 5, 40));
}
BENCHMARK(DetectContentRect)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
