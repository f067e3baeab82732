#include "platform/PictureShrink.h"

#include "platform/PictureMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Down the columns the weights are 1/256ths, so that a byte times a
// weight, and their sum, fit in 16 bits; the sums are halved to 1/128ths,
// which fit in 16 signed bits, for the weights across, 1/4096ths.
constexpr int kDownWeightBits = 8;
constexpr int kAcrossWeightBits = 12;
constexpr int kFractionBits = kDownWeightBits - 1;
constexpr int kAcrossDrop = kAcrossWeightBits + kFractionBits;
constexpr int kTile = 32;

bool fourBytes(const QImage& picture)
{
    return !picture.isNull() && picture.depth() == 32;
}

} // namespace

void PictureShrinker::plan(int in, int out, int weightBits, std::vector<Span>& spans, std::vector<uint16_t>& weights)
{
    const uint32_t one = 1u << weightBits;
    const double step = double(in) / double(out);
    spans.resize(size_t(out));
    weights.clear();
    for (int o = 0; o < out; ++o) {
        const double from = o * step;
        const double to = std::min(double(in), (o + 1) * step);
        const int first = std::min(in - 1, int(std::floor(from)));
        const int end = std::max(first + 1, std::min(in, int(std::ceil(to - 1e-9))));
        Span& span = spans[size_t(o)];
        span.First = first;
        span.Count = end - first;
        span.Offset = int(weights.size());
        uint32_t total = 0;
        size_t largest = weights.size();
        for (int i = first; i < end; ++i) {
            const double covered = std::min(to, double(i + 1)) - std::max(from, double(i));
            const auto weight = uint16_t(std::lround(std::max(0.0, covered) / step * one));
            if (largest == weights.size() || weight > weights[largest])
                largest = weights.size();
            weights.push_back(weight);
            total += weight;
        }
        // Rounding may leave the sum off by a little: the largest takes it.
        weights[largest] = uint16_t(int(weights[largest]) + int(one) - int(total));
    }
}

PictureShrinker::PictureShrinker(QImage& target, int inWidth, int inHeight)
    : m_target(target)
    , m_inWidth(inWidth)
    , m_inHeight(inHeight)
{
    plan(inWidth, target.width(), kAcrossWeightBits, m_columns, m_columnWeights);
    plan(inHeight, target.height(), kDownWeightBits, m_rows, m_rowWeights);
    const size_t values = size_t(inWidth) * 4;
    m_down.resize(values);
    m_sum.assign(values, 0);
    m_nextSum.assign(values, 0);
}

void PictureShrinker::AddRow(const uint8_t* row)
{
    if (m_nextRow >= m_inHeight || m_outRow >= m_target.height())
        return;
    const int y = m_nextRow++;
    const size_t values = size_t(m_inWidth) * 4;
    auto add = [&](std::vector<uint16_t>& sum, const Span& span) {
        const uint16_t w = m_rowWeights[size_t(span.Offset + y - span.First)];
        uint16_t* target = sum.data();
        // All in 16 bits, eight values a vector instruction.
        for (size_t i = 0; i < values; ++i)
            target[i] = uint16_t(target[i] + uint16_t(w * row[i]));
    };
    const Span& current = m_rows[size_t(m_outRow)];
    add(m_sum, current);
    const bool hasNext = m_outRow + 1 < m_target.height();
    if (hasNext && y >= m_rows[size_t(m_outRow + 1)].First)
        add(m_nextSum, m_rows[size_t(m_outRow + 1)]);
    if (y == current.First + current.Count - 1) {
        emitRow(m_outRow);
        m_sum.swap(m_nextSum);
        std::fill(m_nextSum.begin(), m_nextSum.end(), uint16_t(0));
        ++m_outRow;
    }
}

void PictureShrinker::emitRow(int y)
{
    // Down first, over the whole input width; then across, once per output
    // row, which is the costlier way and so the rarer.
    const size_t values = size_t(m_inWidth) * 4;
    for (size_t i = 0; i < values; ++i)
        m_down[i] = uint16_t((uint32_t(m_sum[i]) + 1) >> 1);
    uint8_t* out = m_target.scanLine(y);
    const int outWidth = m_target.width();
    const uint16_t* down = m_down.data();
#ifdef __SSE2__
    // The four values of a pixel in one register, each as a 32-bit lane
    // whose upper half is 0, multiplied by the weight's lanes (w, 0).
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << (kAcrossDrop - 1));
    for (int x = 0; x < outWidth; ++x) {
        const Span& span = m_columns[size_t(x)];
        const uint16_t* pixel = down + size_t(span.First) * 4;
        const uint16_t* weight = m_columnWeights.data() + span.Offset;
        __m128i sum = half;
        for (int k = 0; k < span.Count; ++k, pixel += 4) {
            const __m128i lanes =
                _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel)), zero);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(lanes, _mm_set1_epi32(weight[k])));
        }
        sum = _mm_srli_epi32(sum, kAcrossDrop);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, sum), zero);
        const int packed = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + size_t(x) * 4, &packed, 4);
    }
#else
    constexpr uint32_t half = 1u << (kAcrossDrop - 1);
    for (int x = 0; x < outWidth; ++x) {
        const Span& span = m_columns[size_t(x)];
        const uint16_t* pixel = down + size_t(span.First) * 4;
        const uint16_t* weight = m_columnWeights.data() + span.Offset;
        uint32_t sum[4] = {half, half, half, half};
        for (int k = 0; k < span.Count; ++k, pixel += 4)
            for (int c = 0; c < 4; ++c)
                sum[c] += uint32_t(weight[k]) * pixel[c];
        for (int c = 0; c < 4; ++c)
            out[size_t(x) * 4 + size_t(c)] = uint8_t(std::min<uint32_t>(255u, sum[c] >> kAcrossDrop));
    }
#endif
}

QImage shrunkPicture(const QImage& source, QSize size)
{
    if (!fourBytes(source) || size.isEmpty() || size.width() > source.width() || size.height() > source.height())
        return QImage();
    QImage target = newPicture(size.width(), size.height(), source.format());
    if (target.isNull())
        return target;
    PictureShrinker shrinker(target, source.width(), source.height());
    for (int y = 0; y < source.height(); ++y)
        shrinker.AddRow(source.constScanLine(y));
    return target;
}

QImage turnedPicture(const QImage& source, int clockwiseDegrees)
{
    const int turn = ((clockwiseDegrees % 360) + 360) % 360;
    if (!fourBytes(source) || (turn != 90 && turn != 180 && turn != 270))
        return QImage();
    const int w = source.width();
    const int h = source.height();
    const bool quarter = turn != 180;
    QImage target = newPicture(quarter ? h : w, quarter ? w : h, source.format());
    if (target.isNull())
        return target;
    const auto* from = reinterpret_cast<const uint32_t*>(source.constBits());
    const qsizetype fromStep = source.bytesPerLine() / 4;
    auto* to = reinterpret_cast<uint32_t*>(target.bits());
    const qsizetype toStep = target.bytesPerLine() / 4;
    if (!quarter) {
        for (int y = 0; y < h; ++y) {
            const uint32_t* in = from + fromStep * y;
            uint32_t* out = to + toStep * (h - 1 - y) + (w - 1);
            for (int x = 0; x < w; ++x)
                *(out - x) = in[x];
        }
        return target;
    }
    // In tiles, so that the reads along a row and the writes down a column
    // both stay within the cache.
    for (int ty = 0; ty < h; ty += kTile) {
        const int yEnd = std::min(h, ty + kTile);
        for (int tx = 0; tx < w; tx += kTile) {
            const int xEnd = std::min(w, tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                const uint32_t* in = from + fromStep * y;
                if (turn == 90) {
                    // (x, y) goes to column h - 1 - y of row x.
                    for (int x = tx; x < xEnd; ++x)
                        to[toStep * x + (h - 1 - y)] = in[x];
                } else {
                    // (x, y) goes to column y of row w - 1 - x.
                    for (int x = tx; x < xEnd; ++x)
                        to[toStep * (w - 1 - x) + y] = in[x];
                }
            }
        }
    }
    return target;
}

} // namespace platform
