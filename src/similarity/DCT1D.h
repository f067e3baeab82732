#pragma once

#include <cstdint>
#include <span>
#include <vector>

// e when size is 2^e (size > 0), else -1.
int32_t IntLog2(int32_t size);

// The unnormalised one-dimensional DCT-II of a power-of-two length N >= 2:
// Output()[k] = sum over n of x[n] * cos(pi * k * (2n + 1) / 2N). The fast
// algorithm folds the input in halves: each stage multiplies only the odd
// outputs of its length and hands the even half on, about a third of the
// products of the plain sum. Built once, used by one thread at a time.
class DCT1D {
public:
    // A length that is not a power of two, or below 2, raises ExceptionEx
    // "Dimension is not power of two!": no object of such a length exists.
    explicit DCT1D(int32_t length);

    int32_t Length() const { return n_; }
    // Transforms `input` (Length() floats, left unchanged) into Output().
    void FastDCT(const float* input);
    // The last result; overwritten by the next FastDCT.
    std::span<const float> Output() const { return output_; }

private:
    // Stage b works on l = N >> b values. Its odd outputs j (output
    // position (2j + 1) * 2^b) come from l / 2 rows of l / 2 cosines,
    // cos(pi * (2j + 1) * (2n + 1) / 2l); its even half is the next stage's
    // input.
    struct Stage {
        int32_t Length = 0;
        std::vector<float> OddRows;
        std::vector<float> In;
        std::vector<float> Out;
        const float* OddRow(int32_t j) const { return OddRows.data() + size_t(j) * size_t(Length / 2); }
        int32_t OutputIndex(int32_t j, int32_t stage) const { return (2 * j + 1) << stage; }
    };

    int32_t n_;
    int32_t stageCount_;
    std::vector<Stage> stages_;
    std::vector<float> output_;
};
