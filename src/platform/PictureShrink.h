#pragma once

// Shrinking and turning 32-bit pictures (4 bytes a pixel: Format_RGB32,
// ARGB32 or ARGB32_Premultiplied; each byte averaged on its own) into
// pictures of PictureMemory. Shrinking averages the area each new pixel
// covers, as Qt's smooth scaling does, and takes the rows one after the
// other: a decoder can hand its rows over as it makes them and never keep
// the picture at its decoded size.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace platform {

class PictureShrinker {
public:
    // Rows of `inWidth` pixels, `inHeight` of them, shrunk into `target`
    // (32-bit, at most as wide and as high as the input, not empty).
    PictureShrinker(QImage& target, int inWidth, int inHeight);

    // The next input row, top first. Rows beyond `inHeight` are ignored.
    void AddRow(const uint8_t* row);

private:
    // For each new column or row: the first old one it covers, how many,
    // and where its weights (summing to 2 to the `weightBits`) start in
    // `weights`.
    struct Span {
        int First;
        int Count;
        int Offset;
    };
    static void plan(int in, int out, int weightBits, std::vector<Span>& spans, std::vector<uint16_t>& weights);
    void emitRow(int y);

    QImage& m_target;
    int m_inWidth;
    int m_inHeight;
    int m_nextRow = 0;
    int m_outRow = 0;
    std::vector<Span> m_columns;
    std::vector<uint16_t> m_columnWeights;
    std::vector<Span> m_rows;
    std::vector<uint16_t> m_rowWeights;
    // Over the input's width: the weighted sums of the input rows of the
    // output row being made and of the next, which may share an input row
    // with it, in 1/256ths; the finished sum in 1/128ths, to be shrunk
    // across.
    std::vector<uint16_t> m_sum;
    std::vector<uint16_t> m_nextSum;
    std::vector<uint16_t> m_down;
};

// `source` (32-bit) shrunk to `size`, in the same format; a null picture
// for a size larger than the source on either side, or empty.
QImage shrunkPicture(const QImage& source, QSize size);

// `source` (32-bit) turned clockwise by 90, 180 or 270 degrees.
QImage turnedPicture(const QImage& source, int clockwiseDegrees);

} // namespace platform
